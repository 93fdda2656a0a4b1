// SPDX-License-Identifier: GPL-3.0-or-later
// The window in daily use: one scan at the start, each problem said once, rows that show what
// the run will do, progress while reading, the result said after the work, empty panes that say
// why, the keys, the command line and one window per settings file.

#include "AppTestSupport.h"
#include "app/CommandLine.h"
#include "app/TDirectoryEdit.h"
#include "app/TFileListBox.h"
#include "app/TListPanes.h"
#include "app/TSingleInstance.h"
#include "rename/ApplyRun.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <limits>
#include <thread>

using namespace kavio;

namespace {

// The sender's name "Hans" and the date 3 Feb 2015 09:15 give the "20150203_" prefix, the "Hans_"
// part and the "03.02.2015 09:15:00" time the panes are expected to show.
const QByteArray MailA = "From: Hans <h@x.de>\r\nDate: Tue, 3 Feb 2015 09:15:00 +0100\r\n";
// The sender's name holds a slash, which the new name turns into "_".
const QByteArray MailSlash = "From: \"A/B\" <ab@x.de>\r\nDate: Tue, 3 Feb 2015 09:15:00 +0100\r\n";

// An ".eml" file whose header block has no end: unreadable. Sparse, so it takes no room.
void UnreadableEml(const QString& AFolder, const QString& AName) {
  // A 2 MiB file of zero bytes has no empty line ending its header block, so the ".eml" reader
  // cannot read it. The resize leaves the file sparse, so it takes no disk room.
  QFile file(AFolder + QLatin1Char('/') + AName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(file.resize(2 * 1024 * 1024));
}

// Answers Yes to each confirmation so a run goes ahead, and gives every other dialog its default
// button.
app::TMsgDlgBtn YesToQuestions(const app::TDialogRequest& ARequest) {
  return ARequest.Type == app::TMsgDlgType::Confirmation ? app::TMsgDlgBtn::Yes : ARequest.Default;
}

class DailyUseTest : public test::FormMainTest {
 protected:
  void Mail(const QString& AName, const QByteArray& AHeader) {
    // Each mail gets the fixed FileTime as its modification time, so the file's own time never
    // equals the mail's Date header. The header is closed by an empty line and followed by a short
    // body.
    test::SetMTime(test::WriteFile(Dir.path(), AName, AHeader + "\r\nText\r\n"), FileTime);
  }
  void Open() { Control<QLineEdit>("JvDirectoryEditSrc")->setText(Dir.path()); }
  QString Status() { return Control<QLabel>("StatusBar1Panel0")->text(); }
  // Gives an empty string while the label is hidden, so tests can compare against "" for "no
  // notice shown".
  QString EmptyText() {
    auto* label = Control<QLabel>("LabelEmpty");
    return label->isVisibleTo(&Form) ? label->text() : QString();
  }

  QTemporaryDir Dir;
  const QDateTime FileTime{QDate(2020, 6, 1), QTime(10, 0), Qt::UTC};
};

}  // namespace

// The ini written before the form is built restores the folder and three options. The folder holds
// three unreadable files and one readable mail, so any scan is both countable and visible through
// its warnings.
TEST(StartTest, OneScanAfterTheWindowIsShownWithEveryOptionRestored) {
  test::TConfigHome configHome;
  test::TDialogRecorder dialogs;
  QTemporaryDir mails;
  for (int i = 0; i < 3; ++i) UnreadableEml(mails.path(), QStringLiteral("u%1.eml").arg(i));
  test::WriteFile(mails.path(), "a.eml", MailA + "\r\nText\r\n");
  QFile ini(configHome.IniPath());
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[FormMain]\nJvDirectoryEditSrc_Text=" + mails.path().toUtf8() +
            "\nCheckBoxPreString_Checked=TRUE\nCheckBoxAbsender_Checked=TRUE\nJvRadioButtonEml_Checked=TRUE\n");
  ini.close();

  app::TFormMain form;
  extract::TFormViewMail viewMail(&form.Reporter());
  form.SetFormViewMail(&viewMail);
  QSignalSpy scans(&form, &app::TFormMain::FilesRead);
  QList<bool> visibleAtDialog;
  // Records whether the window was visible at each dialog, which shows that the start scan's
  // warnings only come after show().
  dialogs.OnDialog = [&](const app::TDialogRequest&) { visibleAtDialog.append(form.isVisible()); };
  form.show();
  // Restored, not yet scanned: the scan comes once the window is on the screen.
  EXPECT_TRUE(form.CheckBoxPreString->isChecked());
  EXPECT_TRUE(form.CheckBoxAbsender->isChecked());
  EXPECT_EQ(scans.count(), 0);
  // Waits up to 5 s for the start scan, then 50 ms more, so a second scan would be caught before
  // the count is checked again.
  EXPECT_TRUE(QTest::qWaitFor([&] { return scans.count() == 1; }, 5000));
  QTest::qWait(50);
  EXPECT_EQ(scans.count(), 1);
  // Each unreadable file said once (each file read once), all with the window on the screen.
  EXPECT_EQ(dialogs.Requests.size(), 3) << dialogs.Texts().join('\n').toStdString();
  EXPECT_EQ(visibleAtDialog, (QList<bool>{true, true, true}));
  // The restored options combine on the row: the date prefix, then the sender, then the old name.
  EXPECT_EQ(test::Rows(form.findChild<QListWidget*>("ListBox3")).first(), "20150203_Hans_a.eml");
  EXPECT_TRUE(form.StartScanDone());
  // viewMail is declared after form, so it is destroyed first. Clearing the pointer here leaves
  // the form no pointer to it during its own destruction.
  form.SetFormViewMail(nullptr);
}

TEST_F(DailyUseTest, ThreeHundredUnreadableFilesAreSaidOnceEachAndCountedInTheResult) {
  // The numbers are padded to three digits (u000 to u299), so sorting by name follows the numbers.
  for (int i = 0; i < 300; ++i) UnreadableEml(Dir.path(), QStringLiteral("u%1.eml").arg(i, 3, 10, QLatin1Char('0')));
  Mail("z.eml", MailA);
  Control<QCheckBox>("CheckBoxPreString")->setChecked(true);
  Control<QCheckBox>("CheckBoxBackup")->setChecked(false);
  // The way out at the first dialog: the rest comes as one summary.
  Dialogs.Answer = [](const app::TDialogRequest& ARequest) {
    if (ARequest.CheckBoxChecked) *ARequest.CheckBoxChecked = true;
    return YesToQuestions(ARequest);
  };
  Open();
  ASSERT_EQ(Dialogs.Requests.size(), 2);
  EXPECT_EQ(Dialogs.Requests[1].Text, "299 weitere Meldungen wurden nicht einzeln angezeigt:");
  // An option that scans again tells nothing new.
  Dialogs.Requests.clear();
  // Two clicks bring the option back to where it was, but each one scans again; neither scan may
  // repeat a warning already shown.
  Control<QCheckBox>("CheckBoxAbsender")->click();
  Control<QCheckBox>("CheckBoxAbsender")->click();
  EXPECT_TRUE(Dialogs.Requests.isEmpty()) << Dialogs.Texts().join('\n').toStdString();

  Form.ButtonDoItClick();
  // The question, the run's first error, one summary of the other 299; the scans of the run add
  // nothing.
  ASSERT_EQ(Dialogs.Requests.size(), 3) << Dialogs.Texts().join('\n').toStdString();
  // The confirmation counts only z.eml, the one file with a change, and mentions that no backup is
  // made because the backup option is off.
  EXPECT_EQ(Dialogs.Requests[0].Text,
            "1 Datei wird umbenannt oder neu datiert. Es wird kein Backup angelegt. "
            "Möchten Sie die Änderungen jetzt durchführen?");
  EXPECT_EQ(Dialogs.Requests[2].Text, "299 weitere Meldungen wurden nicht einzeln angezeigt:");
  // The result counts the one renamed file and all 300 unreadable ones as skipped.
  EXPECT_EQ(Control<QLabel>("LabelResult")->text(), "1 Datei umbenannt, 300 übersprungen — kein Backup");
}

TEST_F(DailyUseTest, ARefusedRowShowsNoNewTime) {
  Mail("a?.eml", MailA);
  Mail("b.eml", MailA);
  Control<QCheckBox>("CheckBoxAbsender")->setChecked(true);
  Control<QCheckBox>("CheckBoxWindowsNames")->setChecked(true);
  Open();
  ASSERT_EQ(test::Rows(Pane("ListBox4")).size(), 2);
  // A "?" in the rest of the name is refused by the Windows rules: the run leaves name and time as
  // they are.
  EXPECT_EQ(test::Rows(Pane("ListBox4"))[0], "");
  EXPECT_FALSE(Pane("ListBox3")->item(0)->toolTip().isEmpty());
  EXPECT_EQ(test::Rows(Pane("ListBox4"))[1], "03.02.2015 09:15:00");
}

TEST_F(DailyUseTest, RowsComeInBatchesInStepWithTheNames) {
  for (int i = 0; i < 100; ++i) Mail(QStringLiteral("m%1.eml").arg(i, 3, 10, QLatin1Char('0')), MailA);
  Control<QCheckBox>("CheckBoxPreString")->setChecked(true);
  // Batches of 40 rows with no time limit, so only the row count ends a batch: 100 files come in
  // as 40, 40 and 20.
  Form.SetScanBatch(40, std::numeric_limits<int>::max());
  QList<int> batches;
  QList<QStringList> firstBatch;  // the four panes when the first batch is in
  QListWidget* times = Pane("ListBox4");
  // Each rowsInserted of the time pane reports one batch. At the first batch all four panes are
  // copied, to show which of them are already complete at that point.
  QObject::connect(times->model(), &QAbstractItemModel::rowsInserted, &Form,
                   [&](const QModelIndex&, int AFirst, int ALast) {
                     batches.append(ALast - AFirst + 1);
                     if (batches.size() == 1)
                       for (const char* pane : {"FileListBox1", "ListBox2", "ListBox3", "ListBox4"})
                         firstBatch.append(test::Rows(Pane(pane)));
                   });
  Open();
  EXPECT_EQ(batches, (QList<int>{40, 40, 20}));
  ASSERT_EQ(firstBatch.size(), 4);
  // The names are all listed first; the other three panes hold the first 40 rows, as they are
  // at the end.
  EXPECT_EQ(firstBatch[0], test::Rows(Pane("FileListBox1")));
  EXPECT_EQ(firstBatch[1], test::Rows(Pane("ListBox2")).mid(0, 40));
  EXPECT_EQ(firstBatch[2], test::Rows(Pane("ListBox3")).mid(0, 40));
  EXPECT_EQ(firstBatch[3], test::Rows(Pane("ListBox4")).mid(0, 40));
  // The option set above puts the date prefix in front of the first name.
  EXPECT_EQ(firstBatch[2].first(), "20150203_m000.eml");
}

TEST_F(DailyUseTest, ScanShowsItsProgressRowsAndABusyCursor) {
  // Batches of ten rows, however long reading them takes.
  Form.SetScanBatch(10, std::numeric_limits<int>::max());
  for (int i = 0; i < 40; ++i) Mail(QStringLiteral("m%1.eml").arg(i, 2, 10, QLatin1Char('0')), MailA);
  QStringList statusSeen;
  QList<int> rowsAtStatus;
  bool busyCursor = false;
  // At each batch this checks for the busy cursor and keeps every new status text together with
  // the number of time rows present when it first appeared.
  QObject::connect(Pane("ListBox4")->model(), &QAbstractItemModel::rowsInserted, &Form, [&] {
    busyCursor = busyCursor || Form.cursor().shape() == Qt::BusyCursor;
    if (!statusSeen.contains(Status())) {
      statusSeen.append(Status());
      rowsAtStatus.append(Pane("ListBox4")->count());
    }
  });
  Open();
  ASSERT_FALSE(statusSeen.isEmpty());
  EXPECT_EQ(statusSeen.first(), "Lese 1 von 40 Dateien");
  // The panes fill while the files are read, a batch at a time.
  EXPECT_EQ(rowsAtStatus.first(), 10);
  EXPECT_TRUE(busyCursor);
  // After the scan the cursor is restored and the status bar is emptied.
  EXPECT_NE(Form.cursor().shape(), Qt::BusyCursor);
  EXPECT_EQ(Status(), "");
  // The progress text uses a dot to group thousands: 1234 and 20000 become "1.234" and "20.000".
  EXPECT_EQ(app::TFormMain::ScanProgressText(1234, 20000), "Lese 1.234 von 20.000 Dateien");
}

TEST_F(DailyUseTest, ResultNoticeAfterApplyAndUndoWithAButtonThatOpensTheFolder) {
  Mail("a.eml", MailA);
  Control<QCheckBox>("CheckBoxPreString")->setChecked(true);
  Open();
  EXPECT_FALSE(Control("PanelResult")->isVisible());
  Dialogs.Answer = YesToQuestions;
  Form.ButtonDoItClick();
  ASSERT_TRUE(Control("PanelResult")->isVisible());
  // The backup is a single archive ending in "_EmailBackup.zip", placed in the mail folder itself
  // and named in the result.
  const QStringList archives = QDir(Dir.path()).entryList({"*_EmailBackup.zip"}, QDir::Files);
  ASSERT_EQ(archives.size(), 1);
  EXPECT_EQ(Control<QLabel>("LabelResult")->text(), "1 Datei umbenannt — Backup: " + Dir.filePath(archives[0]));

  // The button opens the folder through the desktop's handler.
  QTextBrowser opened;
  // The "file" scheme is routed to QTextBrowser::setSource, so clicking the button records the URL
  // instead of opening a file manager. The handler is removed again right after the click.
  QDesktopServices::setUrlHandler("file", &opened, "setSource");
  Control<QPushButton>("ButtonOpenFolder")->click();
  QDesktopServices::unsetUrlHandler("file");
  EXPECT_EQ(opened.source(), QUrl::fromLocalFile(Dir.path()));

  // A second run finds nothing to change: no second archive.
  Dialogs.Requests.clear();
  Form.ButtonDoItClick();
  // With a.eml already renamed, the second run only says there is nothing to change and leaves the
  // archive count at one.
  ASSERT_EQ(Dialogs.Requests.size(), 1);
  EXPECT_EQ(Dialogs.Requests[0].Text, rename::NothingToChangeText());
  EXPECT_EQ(QDir(Dir.path()).entryList({"*.zip"}, QDir::Files).size(), 1);

  // Taking the run back says its result too.
  Form.UndoLastRun();
  EXPECT_EQ(QDir(Dir.path()).entryList({"*.eml"}, QDir::Files), QStringList{"a.eml"});
  EXPECT_TRUE(Control("PanelResult")->isVisible());
  EXPECT_EQ(Control<QLabel>("LabelResult")->text(), "1 Datei zurückgesetzt");
  Control<QToolButton>("ButtonCloseNotice")->click();
  EXPECT_FALSE(Control("PanelResult")->isVisible());
}

TEST_F(DailyUseTest, AnEmptyPaneSaysWhy) {
  Mail("a.eml", MailA);
  Mail("b.eml", MailA);
  Control<QRadioButton>("JvRadioButtonMsg_OxMsg")->click();
  Open();
  EXPECT_EQ(Pane("FileListBox1")->count(), 0);
  // With ".msg" chosen and only ".eml" files in the folder, the notice names the kind that is
  // missing and counts the files of the other kind.
  EXPECT_TRUE(EmptyText().startsWith("Keine *.msg-Dateien in diesem Ordner — 2 *.eml-Dateien gefunden."))
      << EmptyText().toStdString();
  // Its link chooses the other kind.
  Form.LabelEmptyLinkActivated("*.eml");
  EXPECT_TRUE(Control<QRadioButton>("JvRadioButtonEml")->isChecked());
  EXPECT_EQ(test::Rows(Pane("FileListBox1")), (QStringList{"a.eml", "b.eml"}));
  EXPECT_EQ(EmptyText(), "");

  // A folder that does not exist and an empty folder each give their own notice.
  Control<QLineEdit>("JvDirectoryEditSrc")->setText(Dir.filePath("fehlt"));
  EXPECT_EQ(EmptyText(), "Der Ordner „" + Dir.filePath("fehlt") + "“ existiert nicht.");
  QTemporaryDir empty;
  Control<QLineEdit>("JvDirectoryEditSrc")->setText(empty.path());
  EXPECT_EQ(EmptyText(), "Keine *.eml-Dateien in diesem Ordner.");
}

TEST_F(DailyUseTest, EveryOptionHasItsOwnAltKey) {
  QList<QChar> keys;
  for (const char* name : {"CheckBoxPreString", "CheckBoxAbsender", "CheckBoxBackup", "JvRadioButtonEml",
                           "JvRadioButtonMsg_OxMsg", "JvRadioButtonMsg_Outlook"}) {
    // The key of an option is the letter after its first "&", compared in lower case. Every option
    // must have one, and no letter may be used twice.
    const QString text = Control<QAbstractButton>(name)->text();
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    ASSERT_GE(at, 0) << name;
    keys.append(text.at(at + 1).toLower());
  }
  for (const QChar key : keys) EXPECT_EQ(keys.count(key), 1) << QString(key).toStdString();
  Form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  // Alt+A ticks CheckBoxAbsender, so "a" is that option's key. The wait allows for the key to be
  // delivered through the event loop.
  QTest::keyClick(&Form, Qt::Key_A, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Control<QCheckBox>("CheckBoxAbsender")->isChecked(); }, 2000));
}

TEST_F(DailyUseTest, FolderFieldKeepsTheEditMenuWithTheRecentFoldersFirst) {
  Form.AddRecentFolder(Dir.path());
  QStringList shown, recent;
  bool recentEnabled = false;
  // The timer fires while the context menu's own event loop runs, so it can read the open popup
  // and close it, which lets sendEvent return.
  QTimer::singleShot(0, &Form, [&] {
    QWidget* popup = QApplication::activePopupWidget();
    auto* menu = qobject_cast<QMenu*>(popup);
    if (!menu) return;
    for (QAction* entry : menu->actions()) shown.append(entry->text());
    // The first entry holds the recent folders as a submenu, and it is enabled because one folder
    // was added.
    if (QMenu* sub = menu->actions().first()->menu()) {
      recentEnabled = menu->actions().first()->isEnabled();
      for (QAction* entry : sub->actions()) recent.append(entry->text());
    }
    menu->close();
  });
  auto* edit = Control<QLineEdit>("JvDirectoryEditSrc");
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(edit, &event);
  ASSERT_GE(shown.size(), 4);
  EXPECT_EQ(shown.first(), app::TDirectoryEdit::RecentFoldersTitle());
  EXPECT_TRUE(recentEnabled);
  EXPECT_EQ(recent, QStringList{Dir.path()});
  // The usual entries of a text field follow (copy, paste, select all, ...).
  EXPECT_GE(shown.size(), 6) << shown.join('|').toStdString();
}

TEST(CommandLineTest, Table) {
  using TAction = app::TCommandLine::TAction;
  struct TCase {
    const char* Name;
    QStringList Arguments;
    TAction Action;
    QString Folder;
  } const cases[] = {
      {"none", {"kavio"}, TAction::Run, ""},
      {"folder", {"kavio", "/tmp/Mails"}, TAction::Run, "/tmp/Mails"},
      {"help", {"kavio", "--help"}, TAction::Help, ""},
      {"help_short", {"kavio", "-h"}, TAction::Help, ""},
      {"version", {"kavio", "--version"}, TAction::Version, ""},
      {"folder_after_double_dash", {"kavio", "--", "--version"}, TAction::Run, "--version"},
      {"unknown_option", {"kavio", "--frobnicate"}, TAction::Error, ""},
      {"two_folders", {"kavio", "/a", "/b"}, TAction::Error, ""},
  };
  // Each case gives the parsed action and folder. "--" ends the options, so "--version" after it
  // is taken as the folder. An unknown option and two folders are both errors.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const app::TCommandLine line = app::ParseCommandLine(c.Arguments);
    EXPECT_EQ(line.Action, c.Action);
    EXPECT_EQ(line.Folder, c.Folder);
    // A problem text is set for errors and only for errors.
    EXPECT_EQ(line.Problem.isEmpty(), c.Action != TAction::Error);
  }
  EXPECT_EQ(app::ParseCommandLine({"kavio", "--frobnicate"}).Problem, "unbekannte Option: --frobnicate");
  EXPECT_TRUE(app::VersionText().startsWith("kavio 1."));
  EXPECT_TRUE(app::UsageText().startsWith("Aufruf: kavio"));
}

TEST(SingleInstanceTest, ASecondStartHandsItsFolderToTheFirst) {
  QTemporaryDir config;
  const QString settings = config.filePath("Kavio.ini");
  app::TSingleInstance first(settings);
  QStringList received;
  // Nobody listens yet.
  EXPECT_FALSE(app::TSingleInstance(settings).HandOver("/x", 200));
  ASSERT_TRUE(first.Listen([&](const QString& AFolder) { received.append(AFolder); }));
  // Another settings file is another window.
  EXPECT_NE(app::TSingleInstance::ServerName(settings), app::TSingleInstance::ServerName(config.filePath("b.ini")));
  bool handedOver = false;
  // HandOver runs on another thread while qWaitFor keeps this thread's event loop turning, so the
  // listener on this thread can receive the folder.
  std::thread second([&] { handedOver = app::TSingleInstance(settings).HandOver("/home/a/Mails"); });
  EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 5000));
  QTest::qWait(50);
  // The thread is joined before handedOver is read, so its value is final when it is checked.
  second.join();
  EXPECT_TRUE(handedOver);
  EXPECT_EQ(received, QStringList{"/home/a/Mails"});
}

TEST_F(DailyUseTest, AWindowAskedFromAnotherStartShowsThatFolder) {
  Mail("a.eml", MailA);
  // The folder handed over from another start is put into the folder field and scanned right away,
  // so the file pane lists its mail.
  Form.OpenFromOtherStart(Dir.path());
  EXPECT_EQ(Control<QLineEdit>("JvDirectoryEditSrc")->text(), Dir.path());
  EXPECT_EQ(test::Rows(Pane("FileListBox1")), QStringList{"a.eml"});
}
