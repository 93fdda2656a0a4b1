// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "archive/ZipWriter.h"
#include "extract/Automation.h"
#include "platform/FileOps.h"
#include "platform/FileTimes.h"
#include "rename/ApplyRun.h"
#include "rename/Journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>

using namespace kavio;
using namespace kavio::rename;

namespace {

// A file that cannot be opened gives the marker "<missing>" instead of empty bytes, so a
// comparison fails visibly instead of matching an empty file.
QByteArray Content(const QString& APath) {
  QFile file(APath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class ApplyRunTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: Reporter before ViewMail, which takes its address,
  // then Scan and Run on top of them. The fixed clock makes the backup's name predictable,
  // "20150131_142501_EmailBackup.zip".
  ApplyRunTest()
      : ViewMail(&Reporter), Scan(ViewMail, Reporter, QLocale(QStringLiteral("de_DE"))), Run(Scan, Reporter) {
    Run.SetClock([] { return QDateTime(QDate(2015, 1, 31), QTime(14, 25, 1)); });
  }

  // A mail with sender and date (none when ADate is empty), last written at FileTime.
  QString Mail(const QString& AName, const QByteArray& AFrom,
               const QByteArray& ADate = "Tue, 3 Feb 2015 09:15:00 +0100") {
    // Header lines end in CRLF and an empty line separates them from the body; an empty AFrom
    // still writes a "From: " line, only without a sender.
    QByteArray header = "From: " + AFrom + "\r\n";
    if (!ADate.isEmpty()) header += "Date: " + ADate + "\r\n";
    const QString path = test::WriteFile(Dir.path(), AName, header + "\r\nText of " + AName.toUtf8() + "\r\n");
    // The 2020 FileTime differs from the mail's 2015 date, so the tests can tell whether a run
    // re-dated a file.
    test::SetMTime(path, FileTime);
    return path;
  }
  QString Path(const QString& AName) const { return Dir.path() + '/' + AName; }
  // Only files are listed, hidden ones included and sorted by name; folders such as "sub" in the
  // slash case never appear.
  QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  QDateTime Time(const QString& AName) const { return platform::LastWriteTime(Path(AName)); }
  // The outcomes keep the order of AResult.Files, which the tests compare against the folder
  // listing's order.
  QList<TApplyOutcome> Outcomes(const TApplyResult& AResult) const {
    QList<TApplyOutcome> outcomes;
    for (const auto& file : AResult.Files) outcomes.append(file.Outcome);
    return outcomes;
  }

  QTemporaryDir Dir;
  test::TRecordingReporter Reporter;
  extract::TFormViewMail ViewMail;
  TPreviewScan Scan;
  TApplyRun Run;
  // The default date "Tue, 3 Feb 2015 09:15:00 +0100" is 08:15 UTC, which is exactly MailTime.
  const QDateTime FileTime{QDate(2020, 6, 1), QTime(10, 0), Qt::UTC};
  const QDateTime MailTime{QDate(2015, 2, 3), QTime(8, 15), Qt::UTC};
  // As the results show, these options put only the sender before the name ("S_a.eml"), while the
  // file's time is still set from the mail's date.
  const TScanOptions SenderOnly{TMailKind::Eml, false, true};
};

}  // namespace

TEST_F(ApplyRunTest, NameClashesGetCountersAndRunningAgainChangesNothing) {
  // "a.eml" wants "S_a.eml", which another file has at its turn (it moves on to "T_S_a.eml"
  // later): "a.eml" gets "S_a (2).eml".
  Mail("a.eml", "S <s@x>");
  // Its own sender "T" makes this file move on to "T_S_a.eml", but only at its turn, after "a.eml"
  // has already been handled.
  Mail("S_a.eml", "T <t@x>");
  // "r.eml" and "S_S_r.eml" both want "S_r.eml": the first gets it, the second " (2)".
  Mail("r.eml", "S <s@x>");
  Mail("S_S_r.eml", "S <s@x>");
  // Both contents are kept so that the checks after the run can show that the two files wanting
  // "S_r.eml" were neither swapped nor overwritten.
  const QByteArray rContent = Content(Path("r.eml")), ssrContent = Content(Path("S_S_r.eml"));

  // The preview shows the same names (rows in the listing's order: a, r, S_a, S_S_r).
  const TScanResult preview = Scan.ReadFolder(QFile::encodeName(Dir.path()), SenderOnly);
  QStringList previewNames;
  for (const auto& row : preview.Rows) previewNames << row.NewName;
  // The preview must already predict the counters the run will hand out, in the same row order.
  EXPECT_EQ(previewNames, (QStringList{"S_a (2).eml", "S_r.eml", "T_S_a.eml", "S_r (2).eml"}));

  const TApplyResult first = Run.ChangeFileNames(Dir.path(), SenderOnly);
  EXPECT_EQ(Outcomes(first),
            (QList{TApplyOutcome::Renamed, TApplyOutcome::Renamed, TApplyOutcome::Renamed, TApplyOutcome::Renamed}));
  // The first row is the one that received " (2)".
  EXPECT_TRUE(first.Files[0].Counted);
  EXPECT_EQ(Reporter.Texts("error"), QStringList{});
  // The listing is sorted by name, so "S_a (2).eml" comes before the "S_r" files.
  EXPECT_EQ(Files(), (QStringList{"S_a (2).eml", "S_r (2).eml", "S_r.eml", "T_S_a.eml"}));
  EXPECT_EQ(Time("S_a (2).eml"), MailTime);
  EXPECT_EQ(Content(Path("S_r.eml")), rContent);
  EXPECT_EQ(Content(Path("S_r (2).eml")), ssrContent);

  // No second counter, nothing to do.
  const TApplyResult second = Run.ChangeFileNames(Dir.path(), SenderOnly);
  EXPECT_EQ(Outcomes(second), (QList{TApplyOutcome::Unchanged, TApplyOutcome::Unchanged, TApplyOutcome::Unchanged,
                                     TApplyOutcome::Unchanged}));
  EXPECT_EQ(Files(), (QStringList{"S_a (2).eml", "S_r (2).eml", "S_r.eml", "T_S_a.eml"}));
}

// With the file system faked as FAT, "s_a.eml" (sender "s") collides with "S_A.eml" because case
// is ignored there, so it gets a counter. The kind is reset before the checks, so a failing EXPECT
// cannot leave it set for later tests.
TEST_F(ApplyRunTest, CaseCollisionsCountOnCaseInsensitiveFileSystems) {
  Mail("a.eml", "s <s@x>");
  Mail("S_A.eml", "", "");  // no sender, no date: stays
  platform::SetFileSystemKindForTests(platform::TFileSystemKind::Fat);
  const TApplyResult fat = Run.ChangeFileNames(Dir.path(), SenderOnly);
  platform::SetFileSystemKindForTests(std::nullopt);
  EXPECT_EQ(Files(), (QStringList{"S_A.eml", "s_a (2).eml"}));
  EXPECT_EQ(fat.Files[0].Outcome, TApplyOutcome::Renamed);
}

// Modes 0444 and 0400 leave the file unwritable, yet renaming needs only write access to the
// folder, and the owner may still set the time, so both files are renamed and re-dated.
TEST_F(ApplyRunTest, ReadOnlyFileOfOnesOwnIsRenamedAndRedated) {
  ::chmod(QFile::encodeName(Mail("ro.eml", "S <s@x>")).constData(), 0444);
  ::chmod(QFile::encodeName(Mail("ro2.eml", "S <s@x>")).constData(), 0400);
  Mail("nodate.eml", "S <s@x>", "");  // no date: the time stays, no message
  Mail("same.eml", "", "");           // nothing to change
  const TApplyResult result = Run.ChangeFileNames(Dir.path(), SenderOnly);
  EXPECT_EQ(Outcomes(result),
            (QList{TApplyOutcome::Renamed, TApplyOutcome::Renamed, TApplyOutcome::Renamed, TApplyOutcome::Unchanged}));
  // "nodate.eml" is still renamed; only its time stays FileTime, as checked below.
  EXPECT_EQ(Files(), (QStringList{"S_nodate.eml", "S_ro.eml", "S_ro2.eml", "same.eml"}));
  EXPECT_EQ(Time("S_ro.eml"), MailTime);
  EXPECT_EQ(Time("S_ro2.eml"), MailTime);
  EXPECT_EQ(Time("S_nodate.eml"), FileTime);
  EXPECT_EQ(Reporter.Texts("error"), QStringList{});
}

// FileDone runs after each file, so deleting "b.eml" once "a.eml" is done makes it vanish between
// the listing and its turn.
TEST_F(ApplyRunTest, VanishedFileIsReportedAndTheRunGoesOn) {
  Mail("a.eml", "S <s@x>");
  Mail("b.eml", "S <s@x>");
  Mail("c.eml", "S <s@x>");
  TApplyHooks hooks;
  hooks.FileDone = [&](const TApplyFile& AFile) {
    if (AFile.OldName == "a.eml") QFile::remove(Path("b.eml"));
  };
  Run.SetHooks(hooks);
  const TApplyResult result = Run.ChangeFileNames(Dir.path(), SenderOnly);
  // The vanished row is reported once with the code "vanished", and the run still renames "c.eml"
  // after it.
  EXPECT_EQ(Outcomes(result), (QList{TApplyOutcome::Renamed, TApplyOutcome::Vanished, TApplyOutcome::Renamed}));
  EXPECT_EQ(Reporter.Texts("error"), QStringList{VanishedErrorText("b.eml")});
  EXPECT_EQ(result.Files[1].Code, "vanished");
  EXPECT_EQ(Files(), (QStringList{"S_a.eml", "S_c.eml"}));
}

// The folder "sub/x_" is where a sender taken as a path would lead; it must stay empty. Each "/"
// and "." of a sender becomes "_", so "../../sub/x" gives "______sub_x" and "a/b" gives "a_b".
TEST_F(ApplyRunTest, SenderWithSlashesStaysInTheFolder) {
  QDir(Dir.path()).mkpath("sub/x_");
  struct TCase {
    const char* Sender;
    const char* File;
  } cases[] = {{"\"a/b\" <a@x>", "slash.eml"}, {"\"../../sub/x\" <a@x>", "dots.eml"}};
  for (const auto& c : cases) Mail(c.File, c.Sender);
  const TApplyResult result = Run.ChangeFileNames(Dir.path(), SenderOnly);
  EXPECT_EQ(Outcomes(result), (QList{TApplyOutcome::Renamed, TApplyOutcome::Renamed}));
  // Rows follow the listing, in which "dots.eml" comes first, so index 1 is "slash.eml".
  EXPECT_EQ(result.Files[1].NewName, "a_b_slash.eml");
  EXPECT_EQ(Reporter.Texts("error"), QStringList{});
  EXPECT_EQ(Files(), (QStringList{"______sub_x_dots.eml", "a_b_slash.eml"}));
  EXPECT_TRUE(QDir(Path("sub/x_")).isEmpty());
  EXPECT_EQ(Time("a_b_slash.eml"), MailTime);
}

TEST_F(ApplyRunTest, NamesFitTheFileSystemOrAreNeverTried) {
  // On FAT the sender part is made to fit; a "?" in the rest of the name (a file copied there
  // from elsewhere; here the answer of statfs is faked) is refused with its reason.
  Mail("a.eml", "\"Re: Hans?\" <h@x>");
  Mail("x?.eml", "S <s@x>");
  platform::SetFileSystemKindForTests(platform::TFileSystemKind::Fat);
  // The preview is scanned while the FAT kind is still set, so its refusals match what the run
  // meets.
  const TScanResult preview = Scan.ScanNames(QFile::encodeName(Dir.path()), {"a.eml", "x?.eml"}, SenderOnly);
  const TApplyResult result = Run.ChangeFileNames(Dir.path(), SenderOnly);
  platform::SetFileSystemKindForTests(std::nullopt);
  EXPECT_EQ(preview.Rows[0].Refusal, TNameRefusal::None);
  EXPECT_EQ(preview.Rows[1].Refusal, TNameRefusal::WindowsCharacter);
  // The refused file counts as RenameFailed with its own code and error text, while the sender
  // part of the other file was made to fit: ":" and "?" became "_" and the space stayed.
  EXPECT_EQ(Outcomes(result), (QList{TApplyOutcome::Renamed, TApplyOutcome::RenameFailed}));
  EXPECT_EQ(result.Files[1].Code, "windows-character");
  EXPECT_EQ(Reporter.Texts("error"), QStringList{RenameErrorText("x?.eml", TNameRefusal::WindowsCharacter)});
  EXPECT_EQ(Files(), (QStringList{"Re_ Hans__a.eml", "x?.eml"}));
}

// An empty file is Unreadable in the preview and in the run alike, with the code "empty-file" and
// a reason text.
TEST_F(ApplyRunTest, EmptyFileIsUnreadableNotOk) {
  test::WriteFile(Dir.path(), "empty.eml", "");
  const TScanResult preview = Scan.ScanNames(QFile::encodeName(Dir.path()), {"empty.eml"}, SenderOnly);
  EXPECT_EQ(preview.Rows[0].State, TRowState::Unreadable);
  const TApplyResult result = Run.ChangeFileNames(Dir.path(), SenderOnly);
  EXPECT_EQ(Outcomes(result), QList{TApplyOutcome::Unreadable});
  EXPECT_EQ(result.Files[0].Code, "empty-file");
  EXPECT_FALSE(result.Files[0].Reason.isEmpty());
}

namespace {

// Rename call that always fails with EINVAL, the answer of a mount that lacks the no-replace
// rename.
int NoFlag(int, const char*, const char*) {
  errno = EINVAL;
  return -1;
}
// Link call that always fails with EPERM, the answer of a mount that refuses links.
int NoLinks(int, const char*, const char*) {
  errno = EPERM;
  return -1;
}

}  // namespace

TEST_F(ApplyRunTest, RenamesOnAMountWithoutNoReplaceAndLinks) {
  Mail("a.eml", "S <s@x>");
  Mail("b.eml", "S <s@x>");
  Mail("S_b.eml", "", "");  // taken: b.eml gets a counter, nothing is replaced
  const QByteArray bContent = Content(Path("b.eml")), takenContent = Content(Path("S_b.eml"));
  // The previous pair of calls is returned and put back right after the run, so later tests use
  // the real ones again.
  const platform::TRenameCalls saved = platform::SetRenameCallsForTests({&NoFlag, &NoLinks});
  const TApplyResult result = Run.ChangeFileNames(Dir.path(), SenderOnly);
  platform::SetRenameCallsForTests(saved);
  // With both calls refusing, renames still happen, and nothing is replaced: "b.eml" goes to "S_b
  // (2).eml", and the taken "S_b.eml" keeps its content, as checked below.
  EXPECT_EQ(Outcomes(result), (QList{TApplyOutcome::Renamed, TApplyOutcome::Renamed, TApplyOutcome::Unchanged}));
  EXPECT_EQ(Files(), (QStringList{"S_a.eml", "S_b (2).eml", "S_b.eml"}));
  EXPECT_EQ(Content(Path("S_b (2).eml")), bContent);
  EXPECT_EQ(Content(Path("S_b.eml")), takenContent);
}

TEST_F(ApplyRunTest, PlaceholderOfAKilledRunIsTakenOver) {
  Mail("a.eml", "S <s@x>");
  // The placeholder under the target name holds the name of the file that was meant to move there.
  test::WriteFile(Dir.path(), "S_a.eml", platform::PlaceholderContent("a.eml"));
  const TScanResult preview = Scan.ScanNames(QFile::encodeName(Dir.path()), {"a.eml"}, SenderOnly);
  // Only a placeholder naming "a.eml" is treated as free; any other file there would force a
  // counter.
  EXPECT_EQ(preview.Rows[0].NewName, "S_a.eml");  // the placeholder is no collision
  const TApplyResult result = Run.ChangeFileNames(Dir.path(), SenderOnly);
  // The placeholder was listed as a row of its own; by its turn it holds the renamed mail.
  EXPECT_EQ(Outcomes(result), (QList{TApplyOutcome::Renamed, TApplyOutcome::Unchanged}));
  EXPECT_EQ(Files(), QStringList{"S_a.eml"});
  // The placeholder's content was replaced by the mail itself.
  EXPECT_TRUE(Content(Path("S_a.eml")).startsWith("From: S"));
}

// Busy also records whether IsRunning holds at that moment, so "busy+" and "idle-" show that the
// running flag is set before busy(true) and cleared before busy(false).
TEST_F(ApplyRunTest, OperationTellsItsStepsInOrder) {
  Mail("a.eml", "A <a@x>");
  Mail("b.eml", "B <b@x>");
  Mail("c.eml", "C <c@x>");
  Mail("d.msg", "D <d@x>");  // other kind: neither changed nor in the backup
  QStringList steps;
  TApplyHooks hooks;
  hooks.Busy = [&](bool ABusy) { steps << (ABusy ? "busy" : "idle") + QString(Run.IsRunning() ? "+" : "-"); };
  hooks.AddRecentFolder = [&](const QString& AFolder) {
    steps << "recent " + QString(AFolder == Dir.path() ? "ok" : AFolder);
  };
  hooks.Scanned = [&](const TScanResult& AScan) { steps << "scan " + QString::number(AScan.Rows.size()); };
  hooks.ChangeStarted = [&] { steps << "change"; };
  hooks.FileDone = [&](const TApplyFile& AFile) { steps << AFile.NewName; };
  hooks.Finished = [&](const TApplyResult& AResult) { steps << "finished " + AResult.FinalScan.Rows.first().OldName; };
  Run.SetHooks(hooks);

  const TApplyResult result = Run.Execute(Dir.path(), {{TMailKind::Eml, true, false}, true});
  EXPECT_EQ(result.End, TApplyResult::TEnd::Completed);
  // Order of one run: busy, recent folder, first scan (three rows, since "d.msg" is of another
  // kind), change start, one FileDone per file with its new name, final scan already showing the
  // new names, finished, idle.
  EXPECT_EQ(steps, (QStringList{"busy+", "recent ok", "scan 3", "change", "20150203_a.eml", "20150203_b.eml",
                                "20150203_c.eml", "scan 3", "finished 20150203_a.eml", "idle-"}));
  // Without checking first, the question carries no count.
  EXPECT_EQ(Reporter.Texts("confirm"), QStringList{"Möchten Sie die Änderungen jetzt durchführen?"});

  // Status texts: the backup with the archive's full path and a rising percentage, then the files.
  const QString archive = Dir.path() + "/20150131_142501_EmailBackup.zip";
  EXPECT_EQ(result.ArchivePath, archive);
  const QStringList status = Reporter.Texts("status");
  // At least eight entries: the opening text, 0%, 100%, the change text, three counters and the
  // closing empty text.
  ASSERT_GE(status.size(), 8);
  EXPECT_EQ(status.first(), "Ein Backup der Emails wird erstellt.");
  EXPECT_EQ(status[1], "Ein Backup der Emails wird erstellt in   " + archive + "   0%");
  const qsizetype changeAt = status.indexOf("Die Dateiattribute werden geändert.");
  // changeAt above 2 keeps 0% at index 1 and 100% just before the change text as separate entries.
  ASSERT_GT(changeAt, 2);
  EXPECT_EQ(status[changeAt - 1], "Ein Backup der Emails wird erstellt in   " + archive + "   100%");
  EXPECT_EQ(status.mid(changeAt + 1),
            (QStringList{"Die Dateiattribute werden geändert. 1 / 3", "Die Dateiattribute werden geändert. 2 / 3",
                         "Die Dateiattribute werden geändert. 3 / 3", ""}));

  // The backup holds the originals: old names, old times.
  const auto entries = archive::TZipWriter::ReadDirectory(archive);
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0].Name, "a.eml");
  EXPECT_EQ(entries[0].MTime, FileTime);
  EXPECT_EQ(Files(), (QStringList{"20150131_142501_EmailBackup.zip", "20150203_a.eml", "20150203_b.eml",
                                  "20150203_c.eml", "d.msg"}));
}

TEST_F(ApplyRunTest, NothingHappensWithoutFilesOrWithoutYes) {
  // An empty folder ends at once with NoFiles and a single information message, without a
  // question.
  EXPECT_EQ(Run.Execute(Dir.path(), {}).End, TApplyResult::TEnd::NoFiles);
  ASSERT_EQ(Reporter.FEntries.size(), 1);
  EXPECT_EQ(Reporter.FEntries[0].Kind, "information");
  EXPECT_EQ(Reporter.FEntries[0].Text, "Es wurden keine Dateien gefunden.\r\nDer Vorgang wird abgebrochen.");

  Mail("a.eml", "A <a@x>");
  Reporter.FEntries.clear();
  // FAnswer set to false makes the confirm dialog answer no.
  Reporter.FAnswer = false;
  bool busy = false;
  // Only Busy is set here; the hooks left out stay empty.
  Run.SetHooks({.Busy = [&](bool) { busy = true; }});
  EXPECT_EQ(Run.Execute(Dir.path(), {{TMailKind::Eml, true, true}, true}).End, TApplyResult::TEnd::Cancelled);
  EXPECT_EQ(Reporter.FEntries.size(), 1);  // the question only
  // Busy is never called, so the answer no ends the run before it starts and nothing is touched.
  EXPECT_FALSE(busy);
  EXPECT_EQ(Files(), QStringList{"a.eml"});
  EXPECT_EQ(Time("a.eml"), FileTime);
}

TEST_F(ApplyRunTest, CheckingFirstAsksWithTheCountAndWritesNothingWhenNothingChanges) {
  Mail("a.eml", "A <a@x>");
  Mail("b.eml", "B <b@x>");
  // With checking first, the scan runs before the question so that its count can appear in it, and
  // busy follows only the answer.
  Run.SetCheckFirst(true);
  QStringList steps;
  TApplyHooks hooks;
  hooks.Busy = [&](bool ABusy) { steps << (ABusy ? "busy" : "idle"); };
  hooks.AddRecentFolder = [&](const QString&) { steps << "recent"; };
  hooks.Scanned = [&](const TScanResult& AScan) { steps << "scan " + QString::number(AScan.Rows.size()); };
  hooks.ChangeStarted = [&] { steps << "change"; };
  Run.SetHooks(hooks);
  const TApplyResult first = Run.Execute(Dir.path(), {{TMailKind::Eml, true, false}, true});
  EXPECT_EQ(first.End, TApplyResult::TEnd::Completed);
  // One scan before the question, none more before the files.
  EXPECT_EQ(steps, (QStringList{"scan 2", "busy", "recent", "change", "scan 2", "idle"}));
  EXPECT_EQ(Reporter.Texts("confirm"),
            QStringList{"2 Dateien werden umbenannt oder neu datiert. Vorher wird ein Backup der Mails in diesem "
                        "Ordner angelegt. Möchten Sie die Änderungen jetzt durchführen?"});

  Reporter.FEntries.clear();
  steps.clear();
  // The second run finds every name and time already right: after one scan it ends with
  // NothingToChange and an information text, asks nothing and writes no second backup, as the
  // listing below shows.
  const TApplyResult again = Run.Execute(Dir.path(), {{TMailKind::Eml, true, false}, true});
  EXPECT_EQ(again.End, TApplyResult::TEnd::NothingToChange);
  EXPECT_EQ(steps, QStringList{"scan 2"});
  EXPECT_EQ(Reporter.Texts("information"), QStringList{NothingToChangeText()});
  EXPECT_TRUE(Reporter.Texts("confirm").isEmpty());
  EXPECT_EQ(Outcomes(again), (QList{TApplyOutcome::Unchanged, TApplyOutcome::Unchanged}));
  EXPECT_EQ(Files(), (QStringList{"20150131_142501_EmailBackup.zip", "20150203_a.eml", "20150203_b.eml"}));
}

namespace {

// Removes a file when the backup reports its first percentage: the file was listed and is gone
// when the writer reads it.
class TVanishingReporter : public test::TRecordingReporter {
 public:
  QString Victim;
  // The text is recorded before the file is removed, so the 0% status still appears among the
  // recorded ones.
  void Status(const QString& AText) override {
    TRecordingReporter::Status(AText);
    if (AText.endsWith("   0%")) QFile::remove(Victim);
  }
};

}  // namespace

// A failed backup ends Execute with a TBackupError, yet busy is switched off again, the run no
// longer counts as running and the status is cleared, and "a.eml" keeps its name and time.
TEST_F(ApplyRunTest, FailedBackupChangesNothing) {
  Mail("a.eml", "A <a@x>");
  Mail("b.eml", "B <b@x>");
  TVanishingReporter reporter;
  reporter.Victim = Path("b.eml");
  TApplyRun run(Scan, reporter);
  run.SetClock([] { return QDateTime(QDate(2015, 1, 31), QTime(14, 25, 1)); });
  QList<bool> busy;
  run.SetHooks({.Busy = [&](bool ABusy) { busy.append(ABusy); }});
  try {
    run.Execute(Dir.path() + "/", {{TMailKind::Eml, true, true}, true});
    // Reached only when Execute returns instead of throwing.
    ADD_FAILURE() << "no error";
  } catch (const TBackupError& e) {
    EXPECT_EQ(e.Text(),
              "Die Datei \"b.eml\" konnte für das Backup nicht gelesen werden (die Datei ist nicht mehr "
              "vorhanden). Es wurde keine Datei geändert.");
  }
  EXPECT_EQ(busy, (QList{true, false}));
  EXPECT_FALSE(run.IsRunning());
  EXPECT_EQ(reporter.Texts("status").last(), "");
  EXPECT_EQ(Files(), QStringList{"a.eml"});  // no archive, no temporary file
  EXPECT_EQ(Time("a.eml"), FileTime);
}

// The archive name of 14:25:01 is taken, so the next second's name is used; the existing file
// keeps its bytes and the new archive holds the single mail.
TEST_F(ApplyRunTest, BackupOfTheSameSecondTakesTheNextSecondsName) {
  Mail("a.eml", "A <a@x>");
  test::WriteFile(Dir.path(), "20150131_142501_EmailBackup.zip", "an archive of the same second");
  // A folder given with a trailing "/" gives no "//" in the archive's path.
  const TApplyResult result = Run.Execute(Dir.path() + "/", {{TMailKind::Eml, false, false}, true});
  EXPECT_EQ(result.ArchivePath, Dir.path() + "/20150131_142502_EmailBackup.zip");
  EXPECT_EQ(Content(Path("20150131_142501_EmailBackup.zip")), "an archive of the same second");
  EXPECT_EQ(archive::TZipWriter::ReadDirectory(result.ArchivePath).size(), 1);
}

namespace {

// A fake Outlook that opens the items of a table and fails on any other file.
class TFakeItem : public extract::IAutomationObject {
 public:
  explicit TFakeItem(QVariantMap AProps) : FProps(std::move(AProps)) {}
  // Every method call on an item throws, with the method's name as its message.
  QVariant CallMethod(const QString& AName, QVariantList&) override {
    throw extract::TAutomationError(AName.toStdString());
  }
  QVariant GetProperty(const QString& AName) override { return FProps.value(AName); }

 private:
  QVariantMap FProps;
};

class TFakeOutlook : public extract::IAutomationObject, public extract::IAutomationServer {
 public:
  // An item is opened by its file name only, the folder part being dropped; an unknown name
  // throws, and that makes "b.msg" unreadable.
  QVariant CallMethod(const QString&, QVariantList& AArgs) override {
    const QString name = QFileInfo(AArgs.value(0).toString()).fileName();
    if (!Items.contains(name)) throw extract::TAutomationError("cannot open");
    return QVariant::fromValue<extract::TAutomationRef>(std::make_shared<TFakeItem>(Items.value(name)));
  }
  QVariant GetProperty(const QString&) override { return {}; }
  // Attaching and creating both hand out this same object through Self, which must be set after
  // make_shared, as the test does, or lock gives null.
  extract::TAutomationRef AttachRunning() override { return Self.lock(); }
  extract::TAutomationRef Create() override { return Self.lock(); }
  QMap<QString, QVariantMap> Items;
  std::weak_ptr<TFakeOutlook> Self;
};

}  // namespace

TEST_F(ApplyRunTest, UnreadableFileGivesThreeDialogs) {
  auto outlook = std::make_shared<TFakeOutlook>();
  outlook->Self = outlook;
  outlook->Items["a.msg"] = {
      {"Subject", "Hallo"}, {"SenderName", "Anna"}, {"SenderEmailAddress", "a@x"}, {"ReceivedTime", MailTime}};
  outlook->Items["Anna_a.msg"] = outlook->Items["a.msg"];  // the final scan reads it under its new name
  // The fake serves the prog id only until the nullptr registration after Execute, so later tests
  // find no server.
  extract::RegisterAutomationServer(extract::OutlookProgId, outlook);
  // The files on disk carry no sender; the names and times come from the item properties served by
  // the fake.
  Mail("a.msg", "");
  Mail("b.msg", "");
  const TApplyResult result = Run.Execute(Dir.path(), {{TMailKind::MsgOutlook, false, true}, false});
  extract::RegisterAutomationServer(extract::OutlookProgId, nullptr);

  EXPECT_EQ(Outcomes(result), (QList{TApplyOutcome::Renamed, TApplyOutcome::Unreadable}));
  QStringList dialogs;
  for (const auto& entry : Reporter.FEntries)
    if (entry.Kind != "status") dialogs << entry.Kind + ": " + entry.Text;
  EXPECT_EQ(dialogs, (QStringList{"confirm: " + ConfirmText(), "warning: " + UnreadableWarning("b.msg"),
                                  "error: " + UnreadableErrorText("b.msg"), "warning: " + UnreadableWarning("b.msg")}));
  // Only "a.msg" gets its sender name and mail time; "b.msg" stays as it was.
  EXPECT_EQ(Files(), (QStringList{"Anna_a.msg", "b.msg"}));
  EXPECT_EQ(Time("Anna_a.msg"), MailTime);
}

TEST_F(ApplyRunTest, OutlookOptionWithoutOutlookChangesNothing) {
  Mail("a.msg", "");
  Mail("b.msg", "");
  // No server is registered, so OutlookMissing is set, both rows are unreadable and no file
  // changes.
  const TApplyResult result = Run.Execute(Dir.path(), {{TMailKind::MsgOutlook, true, true}, false});
  EXPECT_TRUE(result.OutlookMissing);
  EXPECT_EQ(Outcomes(result), (QList{TApplyOutcome::Unreadable, TApplyOutcome::Unreadable}));
  const QString noConnection = "Es konnte keine Verbindung zu Outlook hergestellt werden-";
  EXPECT_EQ(Reporter.Texts("error"),
            (QStringList{noConnection, UnreadableErrorText("a.msg"), UnreadableErrorText("b.msg"), noConnection}));
  EXPECT_EQ(Reporter.Texts("warning"), (QStringList{OutlookMissingWarning(), OutlookMissingWarning()}));
  EXPECT_EQ(Files(), (QStringList{"a.msg", "b.msg"}));
  EXPECT_EQ(Time("a.msg"), FileTime);
}

namespace {

// A dialog that fails: an error of its own inside the guarded block.
class TFailingReporter : public test::TRecordingReporter {
 public:
  // The text is recorded first and then a std::runtime_error is thrown, so the first error dialog
  // of a run aborts it.
  void Error(const QString& AText) override {
    TRecordingReporter::Error(AText);
    throw std::runtime_error("dialog failed");
  }
};

}  // namespace

TEST_F(ApplyRunTest, OtherErrorEndsTheRunAtOnce) {
  // The listing puts "a?.eml" first, so its refusal message ends the run before "b.eml" comes up.
  Mail("a?.eml", "S <s@x>");  // on FAT (as statfs is made to say) "S_a?.eml" is refused: a message
  Mail("b.eml", "S <s@x>");
  platform::SetFileSystemKindForTests(platform::TFileSystemKind::Fat);
  TFailingReporter failing;
  TApplyRun run(Scan, failing);
  bool finished = false;
  QList<bool> busy;
  run.SetHooks(
      {.Busy = [&](bool ABusy) { busy.append(ABusy); }, .Finished = [&](const TApplyResult&) { finished = true; }});
  try {
    run.Execute(Dir.path(), {SenderOnly, false});
    ADD_FAILURE() << "no error";
  } catch (const TApplyError& e) {
    // A foreign exception reaches the caller as a TApplyError with the general text.
    EXPECT_EQ(e.Text(), "Sonstiger Fehler beim Dateizugriff");
  }
  platform::SetFileSystemKindForTests(std::nullopt);
  // Busy still goes true then false and the status is cleared, but Finished never runs.
  EXPECT_FALSE(finished);  // no final scan, no animation
  EXPECT_EQ(busy, (QList{true, false}));
  EXPECT_EQ(failing.Texts("status").last(), "");
  EXPECT_EQ(Files(), (QStringList{"a?.eml", "b.eml"}));  // the rows after it are untouched
  EXPECT_EQ(Time("b.eml"), FileTime);
}

namespace {

// A dialog that fails with an error of ours: it names what failed and says why.
class TOwnErrorReporter : public test::TRecordingReporter {
 public:
  void Error(const QString& AText) override {
    TRecordingReporter::Error(AText);
    // The error carries a code, the text to show, a message, the file's name bytes and an errno,
    // all checked below.
    throw TApplyError(QStringLiteral("dialog-gone"), QStringLiteral("Der Dialog konnte nicht gezeigt werden."),
                      "dialog gone", QByteArrayLiteral("a?.eml"), ENOSPC);
  }
};

}  // namespace

// The run's guarded block lets an error of ours through as it is; only other exceptions become
// the general text (OtherErrorEndsTheRunAtOnce), and then with their own message as the facts.
TEST_F(ApplyRunTest, OurOwnErrorKeepsItsTextAndFacts) {
  Mail("a?.eml", "S <s@x>");  // on FAT (as statfs is made to say) "S_a?.eml" is refused: a message
  platform::SetFileSystemKindForTests(platform::TFileSystemKind::Fat);
  TOwnErrorReporter own;
  TApplyRun run(Scan, own);
  try {
    run.Execute(Dir.path(), {SenderOnly, false});
    ADD_FAILURE() << "no error";
  } catch (const TApplyError& e) {
    EXPECT_EQ(e.Text(), "Der Dialog konnte nicht gezeigt werden.");
    EXPECT_EQ(e.Code(), "dialog-gone");
    EXPECT_EQ(e.Errno(), ENOSPC);
  }

  // The second run shows the contrast: a std::runtime_error becomes code "apply-other", with
  // what() keeping its message.
  TFailingReporter failing;
  TApplyRun other(Scan, failing);
  try {
    other.Execute(Dir.path(), {SenderOnly, false});
    ADD_FAILURE() << "no error";
  } catch (const TApplyError& e) {
    EXPECT_EQ(e.Code(), "apply-other");
    EXPECT_STREQ(e.what(), "dialog failed");
  }
  platform::SetFileSystemKindForTests(std::nullopt);
  EXPECT_EQ(Files(), QStringList{"a?.eml"});
}

namespace {

// Rename call that always fails with EROFS, a failure that affects the whole folder rather than
// one file.
int ReadOnlyFileSystem(int, const char*, const char*) {
  errno = EROFS;
  return -1;
}

}  // namespace

// Every rename fails with EROFS; after StopAfterFailures failures (three here) the run stops, and
// the rest of the rows are NotTried. The errors are one per failure plus one stop message, and the
// 2 in StopText matches the two rows not tried.
TEST_F(ApplyRunTest, FolderWideFailureStopsTheRunWithOneMessage) {
  for (const char* name : {"a.eml", "b.eml", "c.eml", "d.eml", "e.eml"}) Mail(name, "S <s@x>");
  // No link call is given here, only the failing rename.
  const platform::TRenameCalls saved = platform::SetRenameCallsForTests({&ReadOnlyFileSystem, nullptr});
  const TApplyResult result = Run.ChangeFileNames(Dir.path(), SenderOnly);
  platform::SetRenameCallsForTests(saved);
  EXPECT_EQ(Outcomes(result), (QList{TApplyOutcome::RenameFailed, TApplyOutcome::RenameFailed,
                                     TApplyOutcome::RenameFailed, TApplyOutcome::NotTried, TApplyOutcome::NotTried}));
  EXPECT_TRUE(result.Stopped);
  const QString reason = QStringLiteral("Der Datenträger ist schreibgeschützt.");
  EXPECT_EQ(result.Files[0].Reason, reason);
  EXPECT_EQ(result.Files[0].Code, "read-only-file-system");
  const QStringList errors = Reporter.Texts("error");
  ASSERT_EQ(errors.size(), StopAfterFailures + 1);
  EXPECT_EQ(errors.first(), RenameErrorText("a.eml") + ' ' + reason);
  EXPECT_EQ(errors.last(), StopText(reason, 2));
  EXPECT_EQ(Files(), (QStringList{"a.eml", "b.eml", "c.eml", "d.eml", "e.eml"}));
  for (const char* name : {"d.eml", "e.eml"}) EXPECT_EQ(Time(name), FileTime) << name;  // untouched
}

TEST_F(ApplyRunTest, RenamedFileWhoseTimeCannotBeSetIsNotSkipped) {
  // A file of another user (root in CI makes one): renamed in the user's folder, but only its
  // owner may set its time.
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to make";
  const QString path = Mail("theirs.eml", "S <s@x>");
  // The file must really belong to another user, otherwise the case tests nothing.
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
  ::chmod(QFile::encodeName(path).constData(), 0444);
  const TApplyResult result = Run.ChangeFileNames(Dir.path(), SenderOnly);
  EXPECT_EQ(Outcomes(result), QList{TApplyOutcome::RenamedDateFailed});
  // A renamed file whose time could not be set counts as RenamedDateFailed, not as skipped; it
  // keeps FileTime under its new name, and the error names the old name, the new name and the
  // reason.
  EXPECT_EQ(result.SkippedCount(), 0);
  EXPECT_EQ(result.RenamedDateFailedCount(), 1);
  EXPECT_EQ(Files(), QStringList{"S_theirs.eml"});
  EXPECT_EQ(Time("S_theirs.eml"), FileTime);
  EXPECT_EQ(Reporter.Texts("error"),
            QStringList{RenamedDateErrorText("theirs.eml", "S_theirs.eml", QStringLiteral("Keine Berechtigung."))});
}
