// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "rename/ApplyRun.h"
#include "rename/UndoRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <functional>

using namespace kavio;
using namespace kavio::rename;

namespace {

// Reads the whole file. A file that cannot be opened yields a marker text instead of an empty
// array, so a missing file never compares equal to a file whose expected content is empty.
QByteArray Content(const QString& APath) {
  QFile file(APath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Takes the modification time from st_mtim, down to the nanosecond. If stat fails it returns {-1,
// -1}; no stat result can have -1 nanoseconds, so a missing file never matches a recorded time.
TFileTimeNs TimeNs(const QString& APath) {
  struct stat st {};
  if (::stat(QFile::encodeName(APath).constData(), &st) != 0) return {-1, -1};
  return {static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
}

// Sets only the modification time: the first timespec carries UTIME_OMIT, so the access time stays
// as it is. A failed assertion here leaves only this helper, not the calling test.
void SetTimeNs(const QString& APath, const TFileTimeNs& ATime) {
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(ATime.Seconds), ATime.Nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(APath).constData(), times, 0), 0);
}

// Builds the same chain an apply run and an undo run use in the program. The apply run records
// into Journal, and Undo reads the same journal folder, which is what gives Undo a run to take
// back.
class UndoRunTest : public ::testing::Test {
 public:  // also for the touches of the table below
  // Members are built in declaration order, not in the order of this list. So Reporter, Dir and
  // State exist before ViewMail, Scan, Run, Journal and Undo use them, and JournalDir() can read
  // State.
  UndoRunTest()
      : ViewMail(&Reporter),
        Scan(ViewMail, Reporter, QLocale(QStringLiteral("de_DE"))),
        Run(Scan, Reporter),
        Journal(JournalDir()),
        Undo(Reporter, JournalDir()) {
    Run.SetJournal(&Journal);
  }

  // The journals live under State, a temporary folder apart from Dir, so they never appear in
  // Files() of the mail folder.
  QByteArray JournalDir() const { return QFile::encodeName(State.path() + "/journal"); }
  QByteArray Folder() const { return QFile::encodeName(Dir.path()); }
  QString Path(const QString& AName) const { return Dir.path() + '/' + AName; }
  // Hidden files are listed too, so anything an apply or undo run leaves behind, such as a
  // temporary file, breaks the comparison of names.
  QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

  // A mail last written at a time with nanoseconds of its own.
  void Mail(const QString& AName, const QByteArray& AFrom, int ANs) {
    // Every mail carries the same Date header. Only the name in the body tells the files' contents
    // apart.
    const QByteArray text =
        "From: " + AFrom + "\r\nDate: Tue, 3 Feb 2015 09:15:00 +0100\r\n\r\nText of " + AName.toUtf8() + "\r\n";
    test::WriteFile(Dir.path(), AName, text);
    // The seconds move by ANs % 1000 and the nanoseconds are ANs itself. For example, 123456789
    // gives 789 extra seconds and 123456789 ns. ANs must stay below 1e9 to be a valid tv_nsec.
    SetTimeNs(Path(AName), {1591005600 + ANs % 1000, ANs});
    // The time is read back from the file rather than taken from the request, so ExpectAsBefore
    // compares against what the file system actually holds.
    Before[AName] = {text, TimeNs(Path(AName))};
  }
  // Every file of Before is there with its name, content and time to the nanosecond.
  void ExpectAsBefore() {
    // Sorted so the list lines up with Files(), which lists by name.
    QStringList names = Before.keys();
    names.sort();
    EXPECT_EQ(Files(), names);
    for (auto it = Before.cbegin(); it != Before.cend(); ++it) {
      EXPECT_EQ(Content(Path(it.key())), it.value().first) << it.key().toStdString();
      EXPECT_EQ(TimeNs(Path(it.key())), it.value().second) << it.key().toStdString();
    }
  }
  // With Backup off, no backup file joins the folder and disturbs the file lists. ADate and
  // ASender pick which parts the new names get.
  TApplyResult Apply(bool ADate, bool ASender) {
    TApplyOptions options;
    options.Scan = {TMailKind::Eml, ADate, ASender};
    options.Backup = false;
    return Run.Execute(Dir.path(), options);
  }

  QTemporaryDir Dir, State;
  test::TRecordingReporter Reporter;
  extract::TFormViewMail ViewMail;
  TPreviewScan Scan;
  TApplyRun Run;
  TJournalWriter Journal;
  TUndoRun Undo;
  // Holds the name, content and time of each mail as written by Mail. This is the target state
  // after every run has been undone.
  QMap<QString, std::pair<QByteArray, TFileTimeNs>> Before;
};

}  // namespace

TEST_F(UndoRunTest, TakesRunsBackNewestFirstToTheNanosecond) {
  Mail("Angebot.eml", "Hans <h@x.de>", 123456789);
  Mail("Rechnung.eml", "Eva <e@x.de>", 1);
  Mail("Hans_schon.eml", "Hans <h@x.de>", 999999999);  // keeps its name, gets the mail's time
  // Before any apply run, the journal holds nothing for this folder.
  EXPECT_FALSE(Undo.CanUndo(Folder()));
  ASSERT_EQ(Apply(false, true).End, TApplyResult::TEnd::Completed);
  // The names after the first run are the target once the second run alone has been undone.
  const QStringList afterFirst = Files();
  ASSERT_EQ(Apply(true, false).End, TApplyResult::TEnd::Completed);
  EXPECT_EQ(Files(), (QStringList{"20150203_Angebot.eml", "20150203_Rechnung.eml",
                                  "20150203_schon.eml"}));  // sender off: its part goes
  EXPECT_TRUE(Undo.CanUndo(Folder()));

  // Clears the recorded messages so the texts checked below come from this undo only.
  Reporter.FEntries.clear();
  // The first undo takes back only the newest run, the one with the date. Undoing renames the
  // three files back to their names after the first run.
  TUndoResult second = Undo.Execute(Folder());
  ASSERT_EQ(second.End, TUndoResult::TEnd::Completed);
  EXPECT_EQ(second.Files.size(), 3);
  EXPECT_EQ(second.SkippedCount(), 0);
  EXPECT_EQ(Files(), afterFirst);
  // Exactly one confirmation is asked for the whole run, naming the file count and the folder.
  const QStringList confirms = Reporter.Texts("confirm");
  ASSERT_EQ(confirms.size(), 1);
  EXPECT_TRUE(confirms[0].startsWith("Möchten Sie die Änderungen vom ")) << confirms[0].toStdString();
  EXPECT_TRUE(confirms[0].endsWith(" an 3 Dateien im Ordner \"" + Dir.path() + "\" jetzt rückgängig machen?"))
      << confirms[0].toStdString();
  const QStringList status = Reporter.Texts("status");
  // Progress counts files of the run, so after the second of three files the status reads 2 / 3.
  // The status is then cleared with an empty text.
  EXPECT_TRUE(status.contains("Die Änderungen werden rückgängig gemacht. 2 / 3"));
  EXPECT_EQ(status.last(), QString());
  EXPECT_TRUE(Reporter.Texts("error").isEmpty());

  // The second undo takes back the first run, which restores names, contents and times to the
  // nanosecond.
  ASSERT_EQ(Undo.Execute(Folder()).End, TUndoResult::TEnd::Completed);
  ExpectAsBefore();

  // Nothing left.
  EXPECT_FALSE(Undo.CanUndo(Folder()));
  Reporter.FEntries.clear();
  EXPECT_EQ(Undo.Execute(Folder()).End, TUndoResult::TEnd::NothingToUndo);
  // With the journal empty, Execute only informs and changes nothing.
  EXPECT_EQ(Reporter.Texts("information"), QStringList{UndoNothingText(Folder())});
}

TEST_F(UndoRunTest, NoTakesNothingBack) {
  Mail("a.eml", "A <a@x>", 5);
  Apply(true, false);
  const QStringList after = Files();
  // The recording reporter answers the confirmation with no, so the run must stay in the journal
  // untouched.
  Reporter.FAnswer = false;
  EXPECT_EQ(Undo.Execute(Folder()).End, TUndoResult::TEnd::Cancelled);
  EXPECT_EQ(Files(), after);
  EXPECT_TRUE(Undo.CanUndo(Folder()));
}

// Each file is touched after the run in one way; only the untouched one goes back, and no file
// is replaced or lost.
TEST_F(UndoRunTest, FilesChangedSinceAreSkippedAndNothingIsReplaced) {
  // Touch gets the fixture and the file's names before and after the apply run, and changes the
  // folder in one way.
  struct TCase {
    const char* Name;
    std::function<void(UndoRunTest&, const QString& AOld, const QString& ANew)> Touch;
    TUndoOutcome Outcome;
  };
  const TCase cases[] = {
      {"untouched", [](UndoRunTest&, const QString&, const QString&) {}, TUndoOutcome::Restored},
      {"moved",
       [](UndoRunTest& T, const QString&, const QString& ANew) { QFile::rename(T.Path(ANew), T.Path("x_" + ANew)); },
       TUndoOutcome::NotFound},
      {"replaced",
       [](UndoRunTest& T, const QString&, const QString& ANew) {
         // This keeps the old file so the file written next under the same name gets a different
         // inode.
         QFile::rename(T.Path(ANew), T.Path("kept_" + ANew));  // kept, so its inode is not reused
         test::WriteFile(T.Dir.path(), ANew, "another file");
       },
       TUndoOutcome::Replaced},
      {"old_name_taken",
       [](UndoRunTest& T, const QString& AOld, const QString&) { test::WriteFile(T.Dir.path(), AOld, "new one"); },
       TUndoOutcome::NameTaken},
      {"content_changed",
       [](UndoRunTest& T, const QString&, const QString& ANew) {
         // Appending keeps the name and the inode but changes the size and the time, so Undo
         // cannot take the file as the one it renamed.
         QFile file(T.Path(ANew));
         ASSERT_TRUE(file.open(QIODevice::Append));
         file.write("more");
       },
       TUndoOutcome::Changed},
      {"time_changed",
       [](UndoRunTest& T, const QString&, const QString& ANew) {
         // Only the time changes, here to a time with 5 ns. The name, inode and content stay.
         SetTimeNs(T.Path(ANew), {1700000000, 5});
       },
       TUndoOutcome::Changed},
  };
  // All mails share a sender and time, so the files differ only in their names.
  for (const TCase& c : cases) Mail(QString(c.Name) + ".eml", "Hans <h@x.de>", 42);
  ASSERT_EQ(Apply(true, false).End, TApplyResult::TEnd::Completed);
  // The new name is the old one behind the date prefix the apply run gave every file. Touch is
  // applied after the run, before the undo.
  for (const TCase& c : cases) c.Touch(*this, QString(c.Name) + ".eml", "20150203_" + QString(c.Name) + ".eml");
  QMap<QString, QByteArray> contents;
  // Snapshot after the touches; no file that is skipped may differ from it.
  for (const QString& name : Files()) contents[name] = Content(Path(name));

  Reporter.FEntries.clear();
  const TUndoResult result = Undo.Execute(Folder());
  ASSERT_EQ(result.End, TUndoResult::TEnd::Completed);
  // The result lists every step of the run, skipped ones included, one per case.
  ASSERT_EQ(result.Files.size(), std::size(cases));
  for (const TCase& c : cases) {
    const auto found = std::find_if(result.Files.begin(), result.Files.end(), [&](const TUndoFile& AFile) {
      // Steps are matched by the name before the apply run, since the cases vary in what happened
      // to the new name.
      return AFile.Step.OldName == QByteArray(c.Name) + ".eml";
    });
    ASSERT_NE(found, result.Files.end()) << c.Name;
    EXPECT_EQ(found->Outcome, c.Outcome) << c.Name;
  }
  // One error per skipped file: every case but untouched.
  EXPECT_EQ(Reporter.Texts("error").size(), std::size(cases) - 1);
  // One warning says the run was only partly undone and names how many steps are left.
  EXPECT_EQ(Reporter.Texts("warning"), QStringList{UndoPartlyText(Folder(), std::size(cases) - 1)});
  EXPECT_TRUE(Reporter.Texts("error").contains(
      "Die Datei \"20150203_old_name_taken.eml\" kann nicht in \"old_name_taken.eml\" zurückbenannt werden, weil "
      "dieser Name vergeben ist, und wird übersprungen."));
  // Every file is still there with its content; only the untouched one has its old name again.
  QMap<QString, QByteArray> expected = contents;
  // Only the untouched file moves back, with its content. Every other file keeps its present name
  // and content, so none is overwritten.
  expected["untouched.eml"] = expected.take("20150203_untouched.eml");
  QStringList names = expected.keys();
  names.sort();
  EXPECT_EQ(Files(), names);
  for (auto it = expected.cbegin(); it != expected.cend(); ++it)
    EXPECT_EQ(Content(Path(it.key())), it.value()) << it.key().toStdString();
  // The restored file also gets its time from before the apply run back, to the nanosecond.
  EXPECT_EQ(TimeNs(Path("untouched.eml")), Before["untouched.eml"].second);
  // The run stays, with the skipped steps only.
  const TJournalList left = Undo.Runs(Folder());
  // The run stays in the journal with only the five skipped steps, and counts one step as undone.
  ASSERT_EQ(left.Runs.size(), 1);
  EXPECT_EQ(left.Runs[0].Steps.size(), std::size(cases) - 1);
  EXPECT_EQ(left.Runs[0].UndoneCount, 1);
}

// The states a killed apply run leaves a file in, and a second undo over one already done.
TEST_F(UndoRunTest, StepsOfAKilledRunAndRepeatedStepsRestore) {
  Mail("a.eml", "A <a@x>", 77);
  const QString path = Path("a.eml");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  // The step is built by hand from the file's stat so it can describe the states a killed apply
  // run leaves. Device, inode and size identify the file whatever its name.
  TJournalStep step;
  step.OldName = "a.eml";
  step.NewName = "20150203_a.eml";
  step.OldTime = TimeNs(path);
  step.NewTime = {1422951300, 0};
  step.ChangesTime = true;
  step.Device = st.st_dev;
  step.Inode = st.st_ino;
  step.Size = st.st_size;
  // UndoStep works relative to this directory descriptor, not to the folder's path.
  const int dir = ::open(Folder().constData(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  // Killed before the rename: nothing to do.
  EXPECT_EQ(TUndoRun::UndoStep(dir, step).Outcome, TUndoOutcome::Restored);
  ExpectAsBefore();
  // Killed between rename and re-dating: the new name with the old time.
  ASSERT_TRUE(QFile::rename(path, Path("20150203_a.eml")));
  EXPECT_EQ(TUndoRun::UndoStep(dir, step).Outcome, TUndoOutcome::Restored);
  ExpectAsBefore();
  // An undo killed between renaming back and setting the time: the old name with the new time.
  SetTimeNs(path, step.NewTime);
  EXPECT_EQ(TUndoRun::UndoStep(dir, step).Outcome, TUndoOutcome::Restored);
  ExpectAsBefore();
  ::close(dir);
}

TEST_F(UndoRunTest, JournalStillBeingWrittenIsNotTakenBack) {
  Mail("a.eml", "A <a@x>", 3);
  // A second writer on the same journal folder starts a run and records a step but never ends it.
  // That run counts as still being written.
  TJournalWriter other(JournalDir());
  other.BeginRun(Folder());
  TJournalStep step;
  step.OldName = "a.eml";
  step.NewName = "b.eml";
  other.Record(step);
  Reporter.FEntries.clear();
  // Undo refuses before asking: there is no confirmation, and the folder stays exactly as written
  // by Mail.
  EXPECT_EQ(Undo.Execute(Folder()).End, TUndoResult::TEnd::Refused);
  ASSERT_EQ(Reporter.Texts("error").size(), 1);
  EXPECT_TRUE(Reporter.Texts("error")[0].contains("laufen noch"));
  EXPECT_TRUE(Reporter.Texts("confirm").isEmpty());
  ExpectAsBefore();
}
