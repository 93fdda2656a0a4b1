// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"
#include "app/TApplication.h"
#include "app/TCompletionAnimation.h"
#include "platform/FileOps.h"
#include "platform/FileTimes.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <stdexcept>

using namespace kavio;

namespace {

// Each test works in its own temporary folder of mails, all given one file time that differs from
// every mail's Date.
class ApplyWindowTest : public test::FormMainTest {
 protected:
  // The header ends with CR LF, so the added "\r\n" is the empty line before the body; the file
  // time is then set to FileTime, so a test can tell whether a run redated the file.
  void Mail(const QString& AName, const QByteArray& AHeader) {
    test::SetMTime(test::WriteFile(Dir.path(), AName, AHeader + "\r\nText\r\n"), FileTime);
  }
  QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files, QDir::Name); }
  QString Status() { return Form.StatusBar1Panel0->text(); }

  QTemporaryDir Dir;
  // 1 June 2020, 10:00 UTC: neither mail's date, so an unchanged time shows that no redating
  // happened.
  const QDateTime FileTime{QDate(2020, 6, 1), QTime(10, 0), Qt::UTC};
};

// 09:15 at +0100 is 08:15 UTC; MailB's 23:30 UTC is already 2 August, 01:30, in Berlin summer
// time, which is why its prefix is 20150802.
const QByteArray MailA = "From: Hans <h@x.de>\r\nDate: Tue, 3 Feb 2015 09:15:00 +0100\r\n";
const QByteArray MailB = "From: Anna <a@x.de>\r\nDate: Sat, 1 Aug 2015 23:30:00 +0000\r\n";

}  // namespace

TEST_F(ApplyWindowTest, RenamesRedatesBacksUpAndShowsTheResult) {
  Mail("a.eml", MailA);
  Mail("b.eml", MailB);
  Form.findChild<QCheckBox*>("CheckBoxPreString")->setChecked(true);
  Form.findChild<QLineEdit*>("JvDirectoryEditSrc")->setText(Dir.path());
  // Yes to the confirmation only; every other dialog gets its default.
  Dialogs.Answer = [](const app::TDialogRequest& ARequest) {
    return ARequest.Type == app::TMsgDlgType::Confirmation ? app::TMsgDlgBtn::Yes : ARequest.Default;
  };
  Form.findChild<QPushButton*>("ButtonDoIt")->click();

  // Exactly one dialog, the confirmation: no error or notice came up during the run.
  ASSERT_EQ(Dialogs.Requests.size(), 1);
  EXPECT_EQ(Dialogs.Requests[0].Title, "Bestätigen");
  EXPECT_EQ(Dialogs.Requests[0].Text,
            "2 Dateien werden umbenannt oder neu datiert. Vorher wird ein Backup der Mails in diesem Ordner angelegt. "
            "Möchten Sie die Änderungen jetzt durchführen?");
  EXPECT_EQ(QDir(Dir.path()).entryList({"*.eml"}, QDir::Files, QDir::Name),
            (QStringList{"20150203_a.eml", "20150802_b.eml"}));
  EXPECT_EQ(QDir(Dir.path()).entryList({"*_EmailBackup.zip"}, QDir::Files).size(), 1);
  // The new last-write time is the Date header's instant in UTC.
  EXPECT_EQ(platform::LastWriteTime(Dir.path() + "/20150203_a.eml"),
            QDateTime(QDate(2015, 2, 3), QTime(8, 15), Qt::UTC));
  // The final scan shows the folder after the changes; the run is over.
  EXPECT_EQ(test::Rows(Pane("FileListBox1")), (QStringList{"20150203_a.eml", "20150802_b.eml"}));
  // The date column shows Berlin local time, the zone TestMain sets: +1 in February, +2 in August.
  EXPECT_EQ(test::Rows(Pane("ListBox2")), (QStringList{"03.02.2015 09:15:00", "02.08.2015 01:30:00"}));
  EXPECT_TRUE(Form.findChild<QPushButton*>("ButtonDoIt")->isEnabled());
  const QStringList archives = QDir(Dir.path()).entryList({"*_EmailBackup.zip"}, QDir::Files);
  ASSERT_EQ(archives.size(), 1);
  // The status bar and the result notice carry the same text, naming the archive's full path.
  const QString result = "2 Dateien umbenannt — Backup: " + Dir.filePath(archives[0]);
  EXPECT_EQ(Status(), result);
  // The folder that was worked on is added to the remembered folders.
  EXPECT_TRUE(Form.JvStrHolderDirs.Contains(Dir.path()));
  EXPECT_TRUE(Form.Animation().JvGIFAnimator1->isVisible());  // the completion animation runs
  // The result stays said in the notice, whose button opens the folder.
  EXPECT_TRUE(Control("PanelResult")->isVisible());
  EXPECT_EQ(Control<QLabel>("LabelResult")->text(), result);
  // The keys go on in the lists.
  EXPECT_EQ(QApplication::focusWidget(), Pane("FileListBox1"));
}

TEST_F(ApplyWindowTest, ButtonDisabledAndProgressShownDuringTheRun) {
  Mail("a.eml", MailA);
  Mail("c.eml", MailB);
  // With the sender and names for Windows, "x_at_y_b?.eml" is refused: an error dialog mid-run.
  test::WriteFile(Dir.path(), "b?.eml", "From: x@y\r\nDate: 1 Jan 2015 00:00:00 +0000\r\n\r\n");
  Form.findChild<QCheckBox*>("CheckBoxAbsender")->setChecked(true);
  Form.findChild<QCheckBox*>("CheckBoxWindowsNames")->setChecked(true);
  Form.findChild<QCheckBox*>("CheckBoxBackup")->setChecked(false);
  Form.findChild<QLineEdit*>("JvDirectoryEditSrc")->setText(Dir.path());
  QStringList seen;
  // Called before each dialog is answered, so it records the status text and the button state
  // while that dialog is open.
  Dialogs.OnDialog = [&](const app::TDialogRequest& ARequest) {
    seen.append(ARequest.Title + " | " + Status() + " | " +
                (Form.findChild<QPushButton*>("ButtonDoIt")->isEnabled() ? "enabled" : "disabled"));
  };
  Dialogs.Answer = [](const app::TDialogRequest& ARequest) {
    return ARequest.Type == app::TMsgDlgType::Confirmation ? app::TMsgDlgBtn::Yes : ARequest.Default;
  };
  Form.ButtonDoItClick();
  // The confirmation plus the one error for "b?.eml".
  ASSERT_EQ(seen.size(), 1 + 1) << seen.join('\n').toStdString();
  EXPECT_EQ(seen[0], "Bestätigen |  | enabled");
  // While the error dialog is open, the run's progress is in the status bar and the button is
  // disabled.
  EXPECT_EQ(seen[1], "Fehler | Die Dateiattribute werden geändert. 2 / 3 | disabled");
  EXPECT_EQ(Dialogs.Requests[1].Text, rename::RenameErrorText("b?.eml", rename::TNameRefusal::WindowsCharacter));
  // Once the run is over, the button is enabled again despite the error.
  EXPECT_TRUE(Form.findChild<QPushButton*>("ButtonDoIt")->isEnabled());
}

TEST_F(ApplyWindowTest, NoChangesWithoutYesOrWithoutFiles) {
  Form.findChild<QLineEdit*>("JvDirectoryEditSrc")->setText(Dir.path());
  Form.ButtonDoItClick();
  ASSERT_EQ(Dialogs.Requests.size(), 1);
  // An empty folder is refused before any confirmation is asked.
  EXPECT_EQ(Dialogs.Requests[0].Text, "Es wurden keine Dateien gefunden.\r\nDer Vorgang wird abgebrochen.");

  Mail("a.eml", MailA);
  Form.findChild<QCheckBox*>("CheckBoxPreString")->setChecked(true);
  // Only the second run's dialogs are counted.
  Dialogs.Requests.clear();
  Form.ButtonDoItClick();  // answered with the default, Nein
  ASSERT_EQ(Dialogs.Requests.size(), 1);
  EXPECT_EQ(Dialogs.Requests[0].Title, "Bestätigen");
  EXPECT_EQ(Files(), QStringList{"a.eml"});
  // With the default answer, both the name and the file time stay as they were.
  EXPECT_EQ(platform::LastWriteTime(Dir.path() + "/a.eml"), FileTime);
}

TEST_F(ApplyWindowTest, AFailedBackupIsSaidInGermanAndChangesNothing) {
  Mail("a.eml", MailA);
  // Archives of every time stamp of the next seconds exist already: none may be replaced.
  const QDateTime now = QDateTime::currentDateTime();
  // Names the archives after each second from now to nine seconds on (yyyyMMdd_HHmmss), so the
  // backup, if made within that time, finds its name taken.
  for (int s = 0; s < 10; ++s)
    test::WriteFile(Dir.path(), now.addSecs(s).toString("yyyyMMdd_HHmmss") + "_EmailBackup.zip", "kept");
  Form.findChild<QCheckBox*>("CheckBoxPreString")->setChecked(true);
  Form.findChild<QLineEdit*>("JvDirectoryEditSrc")->setText(Dir.path());
  Dialogs.Answer = [](const app::TDialogRequest& ARequest) {
    return ARequest.Type == app::TMsgDlgType::Confirmation ? app::TMsgDlgBtn::Yes : ARequest.Default;
  };
  // The failed backup is reported in a dialog; no exception leaves the click.
  EXPECT_NO_THROW(Form.findChild<QPushButton*>("ButtonDoIt")->click());

  // Not the report of a fault: a dialog that names the archive and says that nothing changed.
  ASSERT_EQ(Dialogs.Requests.size(), 2);
  EXPECT_EQ(Dialogs.Requests[1].Title, "Fehler");
  EXPECT_TRUE(Dialogs.Requests[1].Text.startsWith("Das Backup \"" + Dir.path() + "/"))
      << Dialogs.Requests[1].Text.toStdString();
  EXPECT_TRUE(Dialogs.Requests[1].Text.contains("_EmailBackup.zip\""));
  // Exactly once: the sentence is not repeated in the text.
  EXPECT_EQ(Dialogs.Requests[1].Text.count("Es wurde keine Datei geändert."), 1);
  EXPECT_EQ(Dialogs.Requests[1].Buttons, QList<app::TMsgDlgBtn>{app::TMsgDlgBtn::Ok});
  EXPECT_TRUE(Form.findChild<QPushButton*>("ButtonDoIt")->isEnabled());
  // No result is shown for a run that was stopped by its backup.
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(QDir(Dir.path()).entryList({"*.eml"}, QDir::Files), QStringList{"a.eml"});
  EXPECT_EQ(platform::LastWriteTime(Dir.path() + "/a.eml"), FileTime);
  EXPECT_FALSE(Form.Animation().JvGIFAnimator1->isVisible());
}

TEST_F(ApplyWindowTest, AnErrorOfTheRunStopsAtTheButtonAndGoesToTheErrorReport) {
  Mail("a.eml", MailA);
  Form.findChild<QLineEdit*>("JvDirectoryEditSrc")->setText(Dir.path());
  // An error raised inside the run (here by the answer to its question).
  Dialogs.Answer = [](const app::TDialogRequest& ARequest) -> app::TMsgDlgBtn {
    // Throws from within the run, where the confirmation is asked.
    if (ARequest.Type == app::TMsgDlgType::Confirmation) throw std::runtime_error("kaputt");
    return ARequest.Default;
  };
  EXPECT_NO_THROW(Form.findChild<QPushButton*>("ButtonDoIt")->click());
  ASSERT_EQ(Dialogs.Requests.size(), 2);
  // The second dialog is the error report made from the exception's message.
  EXPECT_EQ(Dialogs.Requests[1].Text, app::TApplication::ErrorReportText("kaputt"));
  EXPECT_TRUE(Form.findChild<QPushButton*>("ButtonDoIt")->isEnabled());
}

TEST_F(ApplyWindowTest, NoAnimationForARunThatChangedNothing) {
  Mail("20150203_a.eml", MailA);
  // Already carries the date prefix and the mail's time, so the run has nothing to change for this
  // file.
  test::SetMTime(Dir.path() + "/20150203_a.eml", QDateTime(QDate(2015, 2, 3), QTime(8, 15), Qt::UTC));
  // An empty ".msg" cannot be read; it counts as neither a change nor a reason to ask.
  Mail("b.msg", "");  // not a mail: the ".msg" reader fails
  Form.findChild<QCheckBox*>("CheckBoxBackup")->setChecked(false);
  Form.findChild<QLineEdit*>("JvDirectoryEditSrc")->setText(Dir.path());
  Dialogs.Answer = [](const app::TDialogRequest& ARequest) {
    return ARequest.Type == app::TMsgDlgType::Confirmation ? app::TMsgDlgBtn::Yes : ARequest.Default;
  };
  // Every file has its name and time already: said at once, no question, no backup.
  Form.findChild<QCheckBox*>("CheckBoxPreString")->setChecked(true);
  // Turned back on so the test also shows that no archive is made when nothing would change.
  Form.findChild<QCheckBox*>("CheckBoxBackup")->setChecked(true);
  Dialogs.Requests.clear();
  Form.ButtonDoItClick();
  ASSERT_EQ(Dialogs.Requests.size(), 1);
  EXPECT_EQ(Dialogs.Requests[0].Title, "Informationen");
  EXPECT_EQ(Dialogs.Requests[0].Text, "Es gibt nichts zu ändern.");
  EXPECT_FALSE(Form.Animation().JvGIFAnimator1->isVisible());
  EXPECT_EQ(Status(), "Es gibt nichts zu ändern.");
  EXPECT_TRUE(QDir(Dir.path()).entryList({"*.zip"}, QDir::Files).isEmpty());

  // Every file that would change fails: the file system refuses the rename (read-only, as the
  // folder module is made to answer).
  Form.findChild<QCheckBox*>("CheckBoxBackup")->setChecked(false);
  Mail("c.eml", MailB);
  // Rescans so that c.eml is in the list the run works from.
  Form.ReadFiles();
  Dialogs.Requests.clear();
  // Every rename now fails with EROFS; the old calls are kept so they can be put back.
  const platform::TRenameCalls saved = platform::SetRenameCallsForTests({[](int, const char*, const char*) {
                                                                           errno = EROFS;
                                                                           return -1;
                                                                         },
                                                                         nullptr});
  Form.ButtonDoItClick();
  // Put back before the checks, so that a failing ASSERT cannot leave renames failing for the
  // tests that follow.
  platform::SetRenameCallsForTests(saved);
  // At least two: the number of error dialogs for the file is not fixed here.
  EXPECT_GE(Dialogs.Requests.size(), 2);  // the question, the file's errors
  EXPECT_EQ(Dialogs.Requests[0].Text,
            "1 Datei wird umbenannt oder neu datiert. Es wird kein Backup angelegt. "
            "Möchten Sie die Änderungen jetzt durchführen?");
  // c.eml keeps its name because its rename was refused.
  EXPECT_EQ(QDir(Dir.path()).entryList({"*.eml"}, QDir::Files), (QStringList{"20150203_a.eml", "c.eml"}));
  EXPECT_FALSE(Form.Animation().JvGIFAnimator1->isVisible());
  EXPECT_EQ(Status(), app::TFormMain::NothingChangedText());
  // The summary counts the refused file as skipped and says that no backup was made.
  EXPECT_EQ(Control<QLabel>("LabelResult")->text(), "0 Dateien umbenannt, 1 übersprungen — kein Backup");
}
