// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "rename/Journal.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kavio;
using namespace kavio::rename;

namespace {

TJournalStep Step(const QByteArray& AOld, const QByteArray& ANew, std::int64_t ASeconds, std::int32_t ANs) {
  TJournalStep step;
  step.OldName = AOld;
  step.NewName = ANew;
  step.OldTime = {ASeconds, ANs};
  step.NewTime = {1423037700, 0};
  step.ChangesTime = true;
  step.Device = 7;
  step.Inode = 1000 + static_cast<std::uint64_t>(ANs);
  step.Size = 4096;
  return step;
}

QByteArray Bytes(const QString& APath) {
  QFile file(APath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& APath, const QByteArray& ABytes) {
  QFile file(APath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(ABytes);
}

// CRC-32 (IEEE), written down once more here to forge records with a right checksum.
quint32 Crc(const QByteArray& AData) {
  quint32 c = 0xFFFFFFFFu;
  for (const char ch : AData) {
    c ^= static_cast<quint8>(ch);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

QByteArray Le32(quint32 AValue) {
  QByteArray out;
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((AValue >> (8 * i)) & 0xFF));
  return out;
}

QByteArray Framed(const QByteArray& ABody) {
  return Le32(static_cast<quint32>(ABody.size())) + Le32(Crc(ABody)) + ABody;
}

class JournalTest : public ::testing::Test {
 protected:
  // Writes a run of three changes; returns its journal's path.
  QString WriteRun() {
    TJournalWriter writer(Directory());
    writer.BeginRun(Mails.path());
    for (const auto& step : Steps) {
      writer.Record(step);
      writer.Outcome(true);
    }
    writer.EndRun();
    return QFile::decodeName(writer.File());
  }
  QByteArray Directory() const { return QFile::encodeName(State.path() + "/journal"); }
  TFolderIdentity Folder() const { return FolderIdentity(QFile::encodeName(Mails.path())); }

  QTemporaryDir State, Mails;
  const QList<TJournalStep> Steps{Step("a.eml", "20150203_a.eml", 1591005600, 123456789),
                                  Step("b\xff.eml", "b\xff.eml", 1591005601, 999999999),  // bytes, not UTF-8
                                  Step("c.eml", "Hans_c.eml", -5, 1)};
};

}  // namespace

TEST_F(JournalTest, WritesEveryStepAndReadsItBack) {
  const QString path = WriteRun();
  EXPECT_TRUE(path.startsWith(State.path() + "/journal/")) << path.toStdString();
  EXPECT_TRUE(path.endsWith(".journal"));
  EXPECT_EQ(QDir(Mails.path()).entryList(QDir::Files | QDir::Hidden), QStringList());  // nothing in the mail folder

  const TJournalRun run = ReadJournal(QFile::encodeName(path));
  EXPECT_EQ(run.Folder, Folder());
  EXPECT_TRUE(run.Ended);
  EXPECT_FALSE(run.Cut);
  EXPECT_FALSE(run.InProgress);
  ASSERT_EQ(run.Steps.size(), Steps.size());
  for (qsizetype i = 0; i < Steps.size(); ++i) {
    EXPECT_EQ(run.Steps[i].OldName, Steps[i].OldName);
    EXPECT_EQ(run.Steps[i].NewName, Steps[i].NewName);
    EXPECT_EQ(run.Steps[i].OldTime, Steps[i].OldTime);
    EXPECT_EQ(run.Steps[i].NewTime, Steps[i].NewTime);
    EXPECT_EQ(run.Steps[i].Inode, Steps[i].Inode);
    EXPECT_EQ(run.Steps[i].Size, Steps[i].Size);
  }
  const TJournalList list = ListJournals(Folder(), Directory());
  ASSERT_EQ(list.Runs.size(), 1);
  EXPECT_EQ(list.Runs[0].File, QFile::encodeName(path));
  // Another folder has none.
  QTemporaryDir other;
  EXPECT_TRUE(ListJournals(FolderIdentity(QFile::encodeName(other.path())), Directory()).Runs.isEmpty());

  {
    TJournalMarks marks(list.Runs[0]);
    for (const std::uint32_t number : list.Runs[0].StepNumbers) marks.MarkUndone(number);
    marks.Finish(true);
  }
  EXPECT_TRUE(ListJournals(Folder(), Directory()).Runs.isEmpty());
  EXPECT_TRUE(QFile::exists(path.chopped(8) + ".undone"));
}

TEST_F(JournalTest, RunThatChangesNothingLeavesNoJournal) {
  TJournalWriter writer(Directory());
  writer.BeginRun(Mails.path());
  TJournalStep same = Step("a.eml", "a.eml", 1423037700, 0);  // its time is the mail's already
  writer.Record(same);
  same.ChangesTime = false;  // a mail without a date
  writer.Record(same);
  writer.EndRun();
  EXPECT_TRUE(writer.File().isEmpty());
  EXPECT_TRUE(QDir(State.path() + "/journal").entryList(QDir::Files | QDir::Hidden).isEmpty());

  // Every step recorded, none taken (each rename refused): the journal goes at the run's end.
  writer.BeginRun(Mails.path());
  for (const auto& step : Steps) {
    writer.Record(step);
    writer.Outcome(false);
  }
  EXPECT_FALSE(writer.File().isEmpty());
  writer.EndRun();
  EXPECT_TRUE(writer.File().isEmpty());
  EXPECT_TRUE(QDir(State.path() + "/journal").entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Failed steps are not taken back, done and open ones are; marks of an undo take steps out.
TEST_F(JournalTest, OnlyDoneAndOpenStepsAreLeftToTakeBack) {
  TJournalWriter writer(Directory());
  writer.BeginRun(Mails.path());
  writer.Record(Steps[0]);
  writer.Outcome(true);
  writer.Record(Steps[1]);
  writer.Outcome(false);
  writer.Record(Steps[2]);  // its outcome never written: a killed run
  writer.EndRun();
  TJournalRun run = ReadJournal(writer.File());
  EXPECT_EQ(run.Version, 3u);
  EXPECT_EQ(run.StepCount, 3);
  ASSERT_EQ(run.Steps.size(), 2);
  EXPECT_EQ(run.Steps[0].OldName, "a.eml");
  EXPECT_EQ(run.Steps[1].OldName, "c.eml");
  EXPECT_EQ(run.StepNumbers, (QList<std::uint32_t>{0, 2}));
  {
    TJournalMarks marks(run);
    marks.MarkUndone(2);
    marks.Finish(false);
  }
  run = ReadJournal(writer.File());
  EXPECT_EQ(run.UndoneCount, 1);
  EXPECT_TRUE(run.PartlyUndone());
  ASSERT_EQ(run.Steps.size(), 1);
  EXPECT_EQ(run.Steps[0].OldName, "a.eml");
  EXPECT_EQ(ListJournals(Folder(), Directory()).Runs.size(), 1);
}

// A journal of the first format (steps without numbers, outcomes or marks) is read as before:
// every step is open.
TEST_F(JournalTest, FirstFormatJournalIsStillRead) {
  QByteArray head("\x01", 1);
  head += Le32(1);                                        // format 1
  head += QByteArray(8, '\x07') + QByteArray(8, '\x09');  // device, inode
  const QByteArray path = Folder().Path;
  head += Le32(static_cast<quint32>(path.size())) + path;
  head += QByteArray("\x10\0\0\0\0\0\0\0", 8) + Le32(5) + QByteArray(8, '\0');  // start time, pid
  QByteArray step("\x02", 1);
  step += Le32(5) + "a.eml" + Le32(10) + "b_a.eml___";
  step += QByteArray(12, '\0') + QByteArray(12, '\0') + QByteArray("\x01", 1);  // times, changes time
  step += QByteArray(8, '\x07') + QByteArray(8, '\x0b') + QByteArray(8, '\0');  // device, inode, size
  const QByteArray journal = QByteArray("KAVIOJNL") + Framed(head) + Framed(step) + Framed("\x03");
  const TJournalRun run = ParseJournal(journal, "old.journal");
  EXPECT_EQ(run.Version, 1u);
  EXPECT_TRUE(run.Ended);
  ASSERT_EQ(run.Steps.size(), 1);
  EXPECT_EQ(run.Steps[0].NewName, "b_a.eml___");
  EXPECT_EQ(run.Steps[0].Inode, 0x0b0b0b0b0b0b0b0bull);
  EXPECT_EQ(run.StepNumbers, QList<std::uint32_t>{0});
  // Format 1 knows no longer records; format 2 passes over the fields of a later version.
  try {
    ParseJournal(QByteArray("KAVIOJNL") + Framed(head) + Framed(step + "x"), "old.journal");
    ADD_FAILURE() << "read";
  } catch (const TJournalError& e) {
    EXPECT_TRUE(e.Text().contains("zu lang")) << e.Text().toStdString();
  }
}

// A journal cut at every length reads as its whole records, never more and never an error.
TEST_F(JournalTest, CutJournalReadsUpToItsLastWholeRecord) {
  const QString path = WriteRun();
  const QByteArray whole = Bytes(path);
  int lastSteps = -1;
  int wholeRecords = 0;  // lengths that end on a record boundary: after the head and each step
  for (qsizetype length = 0; length < whole.size(); ++length) {
    Write(path, whole.left(length));
    const TJournalRun run = ReadJournal(QFile::encodeName(path));
    EXPECT_FALSE(run.Ended) << length;
    wholeRecords += !run.Cut;
    EXPECT_TRUE(run.Warnings.isEmpty()) << length;
    ASSERT_LE(run.Steps.size(), Steps.size());
    EXPECT_GE(run.Steps.size(), lastSteps) << length;
    lastSteps = static_cast<int>(run.Steps.size());
    for (qsizetype i = 0; i < run.Steps.size(); ++i) EXPECT_EQ(run.Steps[i].NewName, Steps[i].NewName);
  }
  EXPECT_EQ(lastSteps, Steps.size());
  EXPECT_EQ(wholeRecords, 1 + 2 * Steps.size());  // the head, each step and its outcome

  // A byte of the second step's body changed: that record is passed over with a warning, the
  // records after it are read.
  QByteArray damaged = whole;
  const qsizetype second = damaged.indexOf("b\xff.eml");
  ASSERT_GT(second, 0);
  damaged[second] = 'x';
  Write(path, damaged);
  const TJournalRun run = ReadJournal(QFile::encodeName(path));
  EXPECT_FALSE(run.Cut);
  EXPECT_TRUE(run.Ended);
  ASSERT_EQ(run.Steps.size(), 2);
  EXPECT_EQ(run.Steps[0].OldName, "a.eml");
  EXPECT_EQ(run.Steps[1].OldName, "c.eml");
  ASSERT_EQ(run.Warnings.size(), 1);
  EXPECT_TRUE(run.Warnings[0].contains("ist Eintrag 3 beschädigt")) << run.Warnings[0].toStdString();
}

// Whatever is not a journal cut short is refused with a message.
TEST_F(JournalTest, RefusesWhatIsNotAWholeJournal) {
  const QString path = WriteRun();
  const QByteArray whole = Bytes(path);
  const qsizetype headLength = 8 + 8 + static_cast<qsizetype>(quint8(whole[8])) + (quint8(whole[9]) << 8);
  const QByteArray head = whole.left(headLength);
  QByteArray stepWithSlash = whole.mid(headLength + 8, quint8(whole[headLength]));
  stepWithSlash.replace("a.eml", "a/eml");
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    const char* Reason;
  };
  QByteArray damagedHead = whole;
  damagedHead[20] = static_cast<char>(damagedHead[20] ^ 0x40);
  const TCase cases[] = {
      {"other_file", "Date: Tue, 3 Feb 2015\r\n", "keine Journaldatei"},
      {"damaged_head", damagedHead, "Kopf ist beschädigt"},
      {"unknown_kind", head + Framed(QByteArray("\x09", 1)), "unbekannte Art 9"},
      {"step_without_head", whole.left(8) + whole.mid(headLength), "der Kopf fehlt"},
      {"name_with_slash", head + Framed(stepWithSlash), "Werte außerhalb des Bereichs"},
  };
  for (const TCase& c : cases) {
    Write(path, c.Bytes);
    try {
      ReadJournal(QFile::encodeName(path));
      ADD_FAILURE() << c.Name << ": read";
    } catch (const TJournalError& e) {
      EXPECT_TRUE(e.Text().contains(c.Reason)) << c.Name << ": " << e.Text().toStdString();
      EXPECT_TRUE(e.Text().contains(path)) << c.Name;
    }
    // The listing names it instead of taking it.
    const TJournalList list = ListJournals(Folder(), Directory());
    EXPECT_TRUE(list.Runs.isEmpty()) << c.Name;
    EXPECT_EQ(list.Problems.size(), 1) << c.Name;
  }
}

TEST_F(JournalTest, TwoRunsOnOneFolderAtOnceKeepSeparateJournals) {
  TJournalWriter first(Directory()), second(Directory());
  first.BeginRun(Mails.path());
  second.BeginRun(Mails.path());
  first.Record(Steps[0]);
  second.Record(Steps[2]);
  ASSERT_NE(first.File(), second.File());
  // While they run, each is seen as in progress.
  TJournalList list = ListJournals(Folder(), Directory());
  ASSERT_EQ(list.Runs.size(), 2);
  EXPECT_TRUE(list.Runs[0].InProgress && list.Runs[1].InProgress);
  // The unused rest of a file still being written (or left by a killed run) is no damage.
  EXPECT_FALSE(list.Runs[0].Cut || list.Runs[1].Cut);
  // The newer first.
  EXPECT_EQ(list.Runs[0].File, second.File());
  first.EndRun();
  list = ListJournals(Folder(), Directory());
  ASSERT_EQ(list.Runs.size(), 2);
  EXPECT_FALSE(list.Runs[1].InProgress);
  EXPECT_TRUE(list.Runs[1].Ended);
  EXPECT_EQ(list.Runs[1].Steps[0].OldName, "a.eml");
  EXPECT_EQ(list.Runs[0].Steps[0].OldName, "c.eml");
}
