// SPDX-License-Identifier: GPL-3.0-or-later
// Undo in the situations of everyday use: the folder renamed or moved, its file system mounted
// again under another device number, an undo that had to skip files finished by a second one, a
// run that changed nothing, a journal folder that is full, a damaged record. Each row ends with
// the folder exactly as it was before the apply run.

#include "TestSupport.h"
#include "platform/FileOps.h"
#include "platform/Folder.h"
#include "rename/ApplyRun.h"
#include "rename/JournalFormat.h"
#include "rename/UndoRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

using namespace kavio;
using namespace kavio::rename;

namespace {

using TState = QMap<QString, std::pair<QByteArray, TFileTimeNs>>;

TFileTimeNs TimeNs(const QString& APath) {
  struct stat st {};
  if (::stat(QFile::encodeName(APath).constData(), &st) != 0) return {-1, -1};
  return {static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
}

// Every file of the folder, hidden ones included: name, content, time to the nanosecond.
TState StateOf(const QString& AFolder) {
  TState state;
  for (const QString& name : QDir(AFolder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    QFile file(AFolder + '/' + name);
    state[name] = {file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"),
                   TimeNs(AFolder + '/' + name)};
  }
  return state;
}

// A small tmpfs for the journals, when this process may mount one (as root); unmounted at the end.
class TSmallDisk {
 public:
  TSmallDisk(const QString& APath, const char* ASize) : FPath(QFile::encodeName(APath)) {
    QDir().mkpath(APath);
    const QByteArray options = QByteArray("size=") + ASize + ",mode=0700";
    FMounted = ::mount("tmpfs", FPath.constData(), "tmpfs", 0, options.constData()) == 0;
  }
  ~TSmallDisk() {
    if (FMounted) ::umount2(FPath.constData(), MNT_DETACH);
  }
  bool Mounted() const { return FMounted; }
  // Fills the disk but for about AKeep bytes with a file of its own; Free() gives them back.
  void Fill(qint64 AKeep) {
    const QByteArray filler = FPath + "/filler";
    const platform::TFd fd(::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    const QByteArray block(4096, 'x');
    for (;;) {
      struct statvfs fs {};
      if (::fstatvfs(fd.Get(), &fs) != 0) return;
      const auto free = static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize);
      if (free <= AKeep || ::write(fd.Get(), block.constData(), block.size()) <= 0) return;
    }
  }
  void Free() { ::unlink((FPath + "/filler").constData()); }

 private:
  QByteArray FPath;
  bool FMounted = false;
};

class UndoSituationsTest : public ::testing::Test {
 public:
  UndoSituationsTest()
      : ViewMail(&Reporter),
        Scan(ViewMail, Reporter, QLocale(QStringLiteral("de_DE"))),
        Run(Scan, Reporter),
        Journal(JournalDir()),
        Undo(Reporter, JournalDir()) {
    Run.SetJournal(&Journal);
    QDir().mkpath(FolderPath);
  }
  ~UndoSituationsTest() override { platform::SetDeviceMap({}); }

  QByteArray JournalDir() const { return QFile::encodeName(State.path() + "/journal"); }
  QByteArray Folder() const { return QFile::encodeName(FolderPath); }

  void Mails(int ACount) {
    for (int i = 0; i < ACount; ++i) {
      const QString name = QStringLiteral("mail_%1.eml").arg(i, 2, 10, QLatin1Char('0'));
      const QByteArray text = "From: Absender " + QByteArray::number(i % 3) +
                              " <a@x.de>\r\nDate: " + QByteArray::number(1 + i % 28) +
                              " Feb 2015 12:00:00 +0000\r\n\r\nText " + QByteArray::number(i) + "\r\n";
      const QString path = test::WriteFile(FolderPath, name, text);
      const timespec times[2] = {{0, UTIME_OMIT}, {1591005600 + i, 1000003L * (i + 1)}};
      ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
  }
  TApplyResult Apply() {
    TApplyOptions options;
    options.Scan = {TMailKind::Eml, true, true};
    options.Backup = false;
    return Run.ExecuteFolder(Folder(), options);
  }
  // Undoes until nothing is left (at most AUndos times); returns how many undos completed.
  int UndoAll(int AUndos = 3) {
    int completed = 0;
    for (int i = 0; i < AUndos && Undo.CanUndo(Folder()); ++i)
      completed += Undo.Execute(Folder()).End == TUndoResult::TEnd::Completed;
    return completed;
  }

  QTemporaryDir Parent, State;
  QString FolderPath = Parent.path() + "/Export";
  test::TRecordingReporter Reporter;
  extract::TFormViewMail ViewMail;
  TPreviewScan Scan;
  TApplyRun Run;
  TJournalWriter Journal;
  TUndoRun Undo;
};

struct TSituation {
  const char* Name;
  // After the apply run, before the undo.
  std::function<void(UndoSituationsTest&)> Change;
  // Takes the run back; by default every run of the folder is undone.
  std::function<void(UndoSituationsTest&)> TakeBack;
};

void RenameFolder(UndoSituationsTest& T, const QString& ATo) {
  ASSERT_TRUE(QDir().rename(T.FolderPath, ATo));
  T.FolderPath = ATo;
}

const TSituation Situations[] = {
    {"folder_renamed", [](UndoSituationsTest& T) { RenameFolder(T, T.Parent.path() + "/Mails 2023"); }, {}},
    {"folder_moved_to_another_parent",
     [](UndoSituationsTest& T) {
       QDir().mkpath(T.Parent.path() + "/Archiv/2023");
       RenameFolder(T, T.Parent.path() + "/Archiv/2023/Export");
     },
     {}},
    {"device_number_changed",
     [](UndoSituationsTest&) { platform::SetDeviceMap([](std::uint64_t ADevice) { return ADevice + 1; }); },
     {}},
    {"device_changed_and_folder_renamed",
     [](UndoSituationsTest& T) {
       platform::SetDeviceMap([](std::uint64_t ADevice) { return ADevice ^ 0x40; });
       RenameFolder(T, T.Parent.path() + "/Stick");
     },
     {}},
    {"partial_undo_then_undo_again",
     [](UndoSituationsTest& T) { test::WriteFile(T.FolderPath, "mail_03.eml", "in the way"); },
     [](UndoSituationsTest& T) {
       TUndoResult first = T.Undo.Execute(T.Folder());
       ASSERT_EQ(first.End, TUndoResult::TEnd::Completed);
       EXPECT_EQ(first.Left, 1);
       const TJournalList list = T.Undo.Runs(T.Folder());
       ASSERT_EQ(list.Runs.size(), 1);
       EXPECT_EQ(list.Runs[0].Steps.size(), 1);
       EXPECT_TRUE(list.Runs[0].PartlyUndone());
       ASSERT_TRUE(QFile::remove(T.FolderPath + "/mail_03.eml"));
       T.Reporter.FEntries.clear();
       const TUndoResult second = T.Undo.Execute(T.Folder());
       EXPECT_EQ(second.End, TUndoResult::TEnd::Completed);
       EXPECT_EQ(second.Files.size(), 1);
       EXPECT_EQ(second.Left, 0);
       ASSERT_EQ(T.Reporter.Texts("confirm").size(), 1);
       EXPECT_TRUE(T.Reporter.Texts("confirm")[0].contains("schon teilweise rückgängig gemacht"));
       EXPECT_FALSE(T.Undo.CanUndo(T.Folder()));
     }},
    {"damaged_outcome_record_in_the_middle",
     [](UndoSituationsTest& T) {
       // The outcome record of the third step: its step stays open and is taken back.
       const QString path = QFile::decodeName(T.Journal.File());
       QFile file(path);
       ASSERT_TRUE(file.open(QIODevice::ReadWrite));
       QByteArray bytes = file.readAll();
       const QByteArray mark = journal::MarkRecord(journal::KindOutcome, 2, journal::OutcomeDone);
       const qsizetype at = bytes.indexOf(mark);
       ASSERT_GT(at, 0);
       bytes[at + journal::FrameSize + 2] = static_cast<char>(bytes[at + journal::FrameSize + 2] ^ 0x10);
       file.seek(0);
       file.write(bytes);
     },
     [](UndoSituationsTest& T) {
       EXPECT_EQ(T.Undo.Execute(T.Folder()).End, TUndoResult::TEnd::Completed);
       EXPECT_EQ(T.Reporter.Texts("warning").size(), 1);
       EXPECT_FALSE(T.Undo.CanUndo(T.Folder()));
     }},
};

class UndoSituationTest : public UndoSituationsTest, public ::testing::WithParamInterface<TSituation> {};

TEST_P(UndoSituationTest, EndsWithTheFolderAsBefore) {
  Mails(6);
  const TState before = StateOf(FolderPath);
  ASSERT_EQ(Apply().End, TApplyResult::TEnd::Completed);
  ASSERT_NE(StateOf(FolderPath), before);
  GetParam().Change(*this);
  if (HasFatalFailure()) return;
  Reporter.FEntries.clear();
  ASSERT_TRUE(Undo.CanUndo(Folder()));
  if (GetParam().TakeBack)
    GetParam().TakeBack(*this);
  else
    EXPECT_EQ(UndoAll(), 1);
  EXPECT_TRUE(StateOf(FolderPath) == before) << "a name, content or time differs";
}

INSTANTIATE_TEST_SUITE_P(Situations, UndoSituationTest, ::testing::ValuesIn(Situations),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace

// Found by its files in a renamed folder, the run says where it was made.
TEST_F(UndoSituationsTest, RunFoundInARenamedFolderNamesBothFolders) {
  Mails(2);
  ASSERT_EQ(Apply().End, TApplyResult::TEnd::Completed);
  const QByteArray old = FolderIdentity(Folder()).Path;
  RenameFolder(*this, Parent.path() + "/Mails 2023");
  Reporter.FEntries.clear();
  Reporter.FAnswer = false;
  EXPECT_EQ(Undo.Execute(Folder()).End, TUndoResult::TEnd::Cancelled);
  ASSERT_EQ(Reporter.Texts("confirm").size(), 1);
  EXPECT_TRUE(Reporter.Texts("confirm")[0].contains("Diese Änderungen wurden im Ordner \"" + QFile::decodeName(old) +
                                                    "\" gemacht, der jetzt \"" +
                                                    QFile::decodeName(FolderIdentity(Folder()).Path) + "\" heißt."))
      << Reporter.Texts("confirm")[0].toStdString();
  // A copy of the files in another folder while the first is still there is not its run.
  QTemporaryDir copy;
  for (const QString& name : QDir(FolderPath).entryList(QDir::Files)) {
    ASSERT_TRUE(QFile::copy(FolderPath + '/' + name, copy.path() + '/' + name));
  }
  RenameFolder(*this, QFile::decodeName(old));
  EXPECT_FALSE(Undo.CanUndo(QFile::encodeName(copy.path())));
}

// A run whose every rename is refused changes nothing and leaves no journal.
TEST_F(UndoSituationsTest, RunThatChangedNothingLeavesNothingToUndo) {
  Mails(3);
  ASSERT_EQ(Apply().End, TApplyResult::TEnd::Completed);
  ASSERT_EQ(UndoAll(), 1);
  const TState before = StateOf(FolderPath);
  Reporter.FEntries.clear();
  TApplyOptions options;
  options.Scan = {TMailKind::Eml, false, true};
  options.Backup = false;
  // A file system that refuses every rename (read-only, as the folder module is made to answer).
  const platform::TRenameCalls saved = platform::SetRenameCallsForTests({[](int, const char*, const char*) {
                                                                           errno = EROFS;
                                                                           return -1;
                                                                         },
                                                                         nullptr});
  ASSERT_EQ(Run.ExecuteFolder(Folder(), options).End, TApplyResult::TEnd::Completed);
  platform::SetRenameCallsForTests(saved);
  EXPECT_EQ(Reporter.Texts("error").size(), 3);
  EXPECT_TRUE(Journal.File().isEmpty());
  EXPECT_FALSE(Undo.CanUndo(Folder()));
  EXPECT_TRUE(StateOf(FolderPath) == before);
}

// The journal's disk fills during the run: the run ends cleanly after its last recorded step,
// with the message, and that much is taken back.
TEST_F(UndoSituationsTest, JournalFullDuringTheRunEndsItCleanly) {
  Mails(60);
  const TState before = StateOf(FolderPath);
  Journal.SetChunkSize(4096);
  Journal.SetAllocate([](int AFd, qint64 ASize) { return ASize > 4096 ? ENOSPC : ::posix_fallocate(AFd, 0, ASize); });
  const TApplyResult result = Apply();
  ASSERT_EQ(result.End, TApplyResult::TEnd::Completed);
  EXPECT_GT(result.Files.size(), 0);
  EXPECT_LT(result.Files.size(), 60);
  EXPECT_TRUE(result.JournalError.contains("kein Platz")) << result.JournalError.toStdString();
  EXPECT_TRUE(result.JournalError.contains("Die Änderungen enden vor der Datei \"mail_"))
      << result.JournalError.toStdString();
  EXPECT_EQ(Reporter.Texts("error"), QStringList{result.JournalError});
  // Every file handled is in the journal; the others are as they were.
  const TJournalList list = Undo.Runs(Folder());
  ASSERT_EQ(list.Runs.size(), 1);
  EXPECT_EQ(list.Runs[0].Steps.size(), result.Files.size());
  Journal.SetAllocate({});
  EXPECT_EQ(UndoAll(), 1);
  EXPECT_TRUE(StateOf(FolderPath) == before);
}

// A journal folder without room is found before the backup or any change.
TEST_F(UndoSituationsTest, JournalFolderFullAtTheStartOrAtUndo) {
  TSmallDisk disk(State.path() + "/journal", "256k");
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  Mails(40);
  const TState before = StateOf(FolderPath);
  disk.Fill(2048);
  TApplyOptions options;
  options.Scan = {TMailKind::Eml, true, true};
  options.Backup = true;
  EXPECT_EQ(Run.ExecuteFolder(Folder(), options).End, TApplyResult::TEnd::Refused);
  ASSERT_EQ(Reporter.Texts("error").size(), 1);
  EXPECT_TRUE(
      Reporter.Texts("error")[0].contains("Im Ordner der Journale \"" + State.path() + "/journal\" ist kein Platz"))
      << Reporter.Texts("error")[0].toStdString();
  EXPECT_TRUE(StateOf(FolderPath) == before);  // no backup, no change
  disk.Free();

  ASSERT_EQ(Apply().End, TApplyResult::TEnd::Completed);
  disk.Fill(0);
  Reporter.FEntries.clear();
  const TState applied = StateOf(FolderPath);
  try {
    Undo.Execute(Folder());
    ADD_FAILURE() << "undo began without room for its marks";
  } catch (const TJournalError& e) {
    EXPECT_TRUE(e.Text().contains("kein Platz")) << e.Text().toStdString();
  }
  EXPECT_TRUE(StateOf(FolderPath) == applied);
  disk.Free();
  EXPECT_EQ(UndoAll(), 1);
  EXPECT_TRUE(StateOf(FolderPath) == before);
}

// What a killed backup left in the folder goes with the next preview, apply or undo.
TEST_F(UndoSituationsTest, LeftoverOfAKilledBackupIsRemovedAndUndoTellsOfIt) {
  Mails(2);
  const TState before = StateOf(FolderPath);
  ASSERT_EQ(Apply().End, TApplyResult::TEnd::Completed);
  const QString leftover = ".20260101_120000_EmailBackup.zip.Ab12Cd";
  test::WriteFile(FolderPath, leftover, QByteArray(1000, 'z'));
  Reporter.FEntries.clear();
  EXPECT_EQ(UndoAll(), 1);
  EXPECT_TRUE(
      Reporter.Texts("warning").contains(BackupLeftoverText(platform::TFolder(Folder()), QFile::encodeName(leftover))))
      << Reporter.Texts("warning").join('|').toStdString();
  EXPECT_TRUE(StateOf(FolderPath) == before);

  test::WriteFile(FolderPath, leftover, QByteArray(1000, 'z'));
  Scan.ReadFolder(Folder(), {TMailKind::Eml, true, true});
  EXPECT_TRUE(StateOf(FolderPath) == before);
}
