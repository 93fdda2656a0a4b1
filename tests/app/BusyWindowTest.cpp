// SPDX-License-Identifier: GPL-3.0-or-later
// The window with many files: painting during long work without taking input, a way out of
// per-file dialog storms, rows that tell why they will not be applied, a folder that cannot be
// read, the Outlook option without an automation server, closing during a scan.

#include "AppTestSupport.h"
#include "app/ProgramInfo.h"
#include "app/SourceFolder.h"
#include "app/TDialogReporter.h"
#include "app/TEventPump.h"
#include "app/TFileListBox.h"
#include "app/TFormInfo.h"
#include "app/TFormMain.h"
#include "app/TListPanes.h"
#include "rename/NameRule.h"

#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using namespace kavio;

namespace {

const QByteArray MailA = "From: Hans <h@x.de>\r\nDate: Tue, 3 Feb 2015 09:15:00 +0100\r\n";
// The sender's name holds a slash: with the sender option the new name would name a file in
// another folder.
const QByteArray MailSlash = "From: \"A/B\" <ab@x.de>\r\nDate: Tue, 3 Feb 2015 09:15:00 +0100\r\n";

class BusyWindowTest : public test::FormMainTest {
 protected:
  void Mail(const QString& AName, const QByteArray& AHeader) {
    test::WriteFile(Dir.path(), AName, AHeader.isEmpty() ? QByteArray() : AHeader + "\r\nText\r\n");
  }
  // Files the ".msg" reader cannot read.
  void Unreadable(int ACount) {
    for (int i = 0; i < ACount; ++i) Mail(QStringLiteral("m%1.msg").arg(i), QByteArray());
  }
  void Open() { Control<QLineEdit>("JvDirectoryEditSrc")->setText(Dir.path()); }
  QString Status() { return Control<QLabel>("StatusBar1Panel0")->text(); }
  static app::TMsgDlgBtn YesToQuestions(const app::TDialogRequest& ARequest) {
    return ARequest.Type == app::TMsgDlgType::Confirmation ? app::TMsgDlgBtn::Yes : ARequest.Default;
  }

  QTemporaryDir Dir;
  QSignalSpy Scans{&Form, &app::TFormMain::FilesRead};
};

}  // namespace

TEST_F(BusyWindowTest, DuringARunTheWindowPaintsButTakesNoInput) {
  Mail("a.eml", MailA);
  Mail("b.eml", MailA);
  Control<QCheckBox>("CheckBoxPreString")->setChecked(true);
  Open();
  // Records the texts the status bar paints while the run is busy.
  QStringList painted;
  auto* status = Control<QLabel>("StatusBar1Panel0");
  struct TPaintSpy : QObject {
    QStringList& Painted;
    QLabel* Label;
    TPaintSpy(QStringList& APainted, QLabel* ALabel) : Painted(APainted), Label(ALabel) {}
    bool eventFilter(QObject*, QEvent* AEvent) override {
      if (AEvent->type() == QEvent::Paint && !Label->text().isEmpty()) Painted.append(Label->text());
      return false;
    }
  } spy(painted, status);
  status->installEventFilter(&spy);
  Dialogs.Answer = YesToQuestions;
  Control<QPushButton>("ButtonDoIt")->click();
  status->removeEventFilter(&spy);

  // Shown while the run was busy: texts of the backup or of the changes.
  ASSERT_FALSE(painted.isEmpty());
  for (const QString& text : painted)
    EXPECT_TRUE(text.startsWith("Ein Backup der Emails wird erstellt") ||
                text.startsWith("Die Dateiattribute werden geändert."))
        << text.toStdString();
  EXPECT_EQ(QDir(Dir.path()).entryList({"*.eml"}, QDir::Files), (QStringList{"20150203_a.eml", "20150203_b.eml"}));
}

TEST(EventPumpTest, RunsTimersAndDropsInput) {
  app::TEventPump pump;
  QLineEdit edit;
  edit.show();
  bool ticked = false;
  QTimer::singleShot(0, &edit, [&] { ticked = true; });
  QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  pump.Pump();
  EXPECT_TRUE(ticked);
  EXPECT_FALSE(pump.Pumping());
  QCoreApplication::processEvents();
  EXPECT_EQ(edit.text(), "");
  // Within the interval a second pump does nothing; outside of a pump input arrives.
  ticked = false;
  QTimer::singleShot(0, &edit, [&] { ticked = true; });
  pump.Pump();
  EXPECT_FALSE(ticked);
  QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  QCoreApplication::processEvents();
  EXPECT_EQ(edit.text(), "a");
  EXPECT_TRUE(ticked);
}

TEST_F(BusyWindowTest, TickingTheCheckBoxCollectsTheRestIntoOneDialog) {
  Unreadable(4);
  Open();
  struct TCase {
    const char* Name;
    bool Tick;
    int Dialogs;
  };
  for (const TCase& c : {TCase{"not ticked: one per file", false, 4}, TCase{"ticked at the first", true, 2}}) {
    SCOPED_TRACE(c.Name);
    Control<QRadioButton>("JvRadioButtonEml")->click();
    // Another folder and back: what was told of this one is told again.
    Control<QLineEdit>("JvDirectoryEditSrc")->clear();
    Open();
    Dialogs.Requests.clear();
    Dialogs.Answer = [&c](const app::TDialogRequest& ARequest) {
      if (ARequest.CheckBoxChecked) *ARequest.CheckBoxChecked = c.Tick;
      return ARequest.Default;
    };
    Control<QRadioButton>("JvRadioButtonMsg_OxMsg")->click();
    ASSERT_EQ(Dialogs.Requests.size(), c.Dialogs);
    const app::TDialogRequest& first = Dialogs.Requests[0];
    EXPECT_EQ(first.Title, "Warnung");
    EXPECT_EQ(first.Text, "Die Daten der Datei m0.msg konnten nicht richtig gelesen werden.");
    EXPECT_EQ(first.CheckBoxText, "Für die weiteren Dateien nicht mehr anzeigen");
    if (!c.Tick) continue;
    // The rest at the end, with the count and a list to copy.
    const app::TDialogRequest& summary = Dialogs.Requests[1];
    EXPECT_EQ(summary.Title, "Warnung");
    EXPECT_EQ(summary.Text, "3 weitere Meldungen wurden nicht einzeln angezeigt:");
    EXPECT_EQ(summary.Details,
              "Die Daten der Datei m1.msg konnten nicht richtig gelesen werden.\n"
              "Die Daten der Datei m2.msg konnten nicht richtig gelesen werden.\n"
              "Die Daten der Datei m3.msg konnten nicht richtig gelesen werden.");
    EXPECT_TRUE(summary.CheckBoxText.isEmpty());
    EXPECT_EQ(Control<QListWidget>("ListBox3")->count(), 4);
  }
  // The next scan of the same folder tells nothing it told already; a new problem it tells.
  Dialogs.Requests.clear();
  Dialogs.Answer = nullptr;
  Control<QCheckBox>("CheckBoxAbsender")->click();
  EXPECT_EQ(Dialogs.Requests.size(), 0);
  Unreadable(5);
  Control<QCheckBox>("CheckBoxAbsender")->click();
  ASSERT_EQ(Dialogs.Requests.size(), 1);
  EXPECT_EQ(Dialogs.Requests[0].Text, "Die Daten der Datei m4.msg konnten nicht richtig gelesen werden.");
}

TEST_F(BusyWindowTest, OneSummaryForTheWholeApplyRun) {
  // Three ".eml" files whose header block has no end (sparse, so they take no room) and one
  // mail that gets a new name.
  for (int i = 0; i < 3; ++i) {
    QFile file(Dir.filePath(QStringLiteral("m%1.eml").arg(i)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(2 * 1024 * 1024));
  }
  Mail("z.eml", MailA);
  Control<QCheckBox>("CheckBoxPreString")->setChecked(true);
  Control<QCheckBox>("CheckBoxBackup")->setChecked(false);
  Dialogs.Answer = [](const app::TDialogRequest& ARequest) {
    if (ARequest.CheckBoxChecked) *ARequest.CheckBoxChecked = true;
    return ARequest.Type == app::TMsgDlgType::Confirmation ? app::TMsgDlgBtn::Yes : ARequest.Default;
  };
  Open();
  ASSERT_EQ(Dialogs.Requests.size(), 2);  // the scan's first warning, the summary of the other two
  Dialogs.Requests.clear();
  Form.ButtonDoItClick();
  // The run's scans tell nothing the scan of the folder told; the run tells each file once: the
  // question, the first error, one summary of the other two.
  ASSERT_EQ(Dialogs.Requests.size(), 3) << Dialogs.Texts().join('\n').toStdString();
  EXPECT_EQ(Dialogs.Requests[0].Title, "Bestätigen");
  EXPECT_EQ(Dialogs.Requests[1].Text,
            "Die Datei \"m0.eml\" konnte nicht eingelesen und interpretiert werden und wird übersprungen.");
  EXPECT_EQ(Dialogs.Requests[2].Title, "Fehler");
  EXPECT_EQ(Dialogs.Requests[2].Text, "2 weitere Meldungen wurden nicht einzeln angezeigt:");
  EXPECT_TRUE(Dialogs.Requests[2].Details.contains(
      "Die Datei \"m1.eml\" konnte nicht eingelesen und interpretiert werden und wird übersprungen."));
  EXPECT_EQ(Status(), "1 Datei umbenannt, 3 übersprungen — kein Backup");
}

TEST_F(BusyWindowTest, WatcherScansShowNoDialogsButCountInTheStatusBar) {
  Mail("a.eml", MailA);
  Control<QRadioButton>("JvRadioButtonMsg_OxMsg")->click();
  Open();
  Dialogs.Requests.clear();
  Scans.clear();
  Unreadable(2);
  Form.TimerNrOfFilesTimer();
  EXPECT_TRUE(Dialogs.Requests.isEmpty());
  EXPECT_EQ(Scans.count(), 1);
  EXPECT_EQ(Status(), "2 Dateien konnten nicht gelesen werden.");
  EXPECT_EQ(Control<QLabel>("StatusBar1Panel0")->toolTip(),
            "m0.msg: nicht lesbar: die Datei ist leer\n"
            "m1.msg: nicht lesbar: die Datei ist leer");
  auto* newNames = Control<QListWidget>("ListBox3");
  ASSERT_EQ(newNames->count(), 2);
  EXPECT_FALSE(newNames->item(0)->toolTip().isEmpty());
  // A scan of the user shows its dialogs again, and the status bar is emptied.
  Control<QCheckBox>("CheckBoxAbsender")->click();
  EXPECT_EQ(Dialogs.Requests.size(), 2);
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(Control<QLabel>("StatusBar1Panel0")->toolTip(), "");
}

TEST_F(BusyWindowTest, ClosingDuringAScanEndsIt) {
  // Row by row: the test acts when a given row has come.
  Form.SetScanBatch(1, app::TFormMain::ScanBatchMs);
  for (int i = 0; i < 5; ++i) Mail(QStringLiteral("%1.eml").arg(i), MailA);
  auto* times = Control<QListWidget>("ListBox4");
  QObject::connect(times->model(), &QAbstractItemModel::rowsInserted, &Form, [&] {
    if (times->count() == 2) Form.close();
  });
  Open();
  // The scan ended after the row it was in; the window closes once it is over.
  EXPECT_EQ(Scans.count(), 1);
  EXPECT_EQ(times->count(), 0);
  EXPECT_TRUE(Form.isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Form.isVisible(); }, 2000));
}

TEST_F(BusyWindowTest, RowsTellWhyTheyWillNotBeApplied) {
  Mail("a.eml", MailA);
  Mail("b?.eml", MailA);     // "?" is no character for a Windows drive
  Mail("c.eml", MailSlash);  // the "/" of the sender becomes "_"
  Control<QCheckBox>("CheckBoxAbsender")->setChecked(true);
  Control<QCheckBox>("CheckBoxWindowsNames")->setChecked(true);
  Open();
  auto* newNames = Control<QListWidget>("ListBox3");
  ASSERT_EQ(test::Rows(newNames), (QStringList{"Hans_a.eml", "Hans_b?.eml", "A_B_c.eml"}));
  EXPECT_EQ(newNames->item(0)->toolTip(), "");
  EXPECT_EQ(newNames->item(1)->toolTip(),
            "Dieser Name wird nicht übernommen: " + rename::NameRefusalText(rename::TNameRefusal::WindowsCharacter));
  EXPECT_EQ(newNames->item(1)->foreground().color(), app::TListPanes::MarkColor);
  EXPECT_NE(newNames->item(0)->foreground().color(), app::TListPanes::MarkColor);
  EXPECT_NE(newNames->item(2)->foreground().color(), app::TListPanes::MarkColor);
  Control<QCheckBox>("CheckBoxWindowsNames")->setChecked(false);

  Unreadable(1);
  Control<QRadioButton>("JvRadioButtonMsg_OxMsg")->click();
  ASSERT_EQ(newNames->count(), 1);
  EXPECT_EQ(newNames->item(0)->text(), "m0.msg");
  // The remark, and the reader's reason: an empty file has no compound-file header.
  EXPECT_EQ(newNames->item(0)->toolTip(),
            "Die Daten der Datei konnten nicht gelesen werden; sie wird nicht umbenannt.\n"
            "Grund: nicht lesbar: die Datei ist leer");
  EXPECT_EQ(newNames->item(0)->foreground().color(), app::TListPanes::MarkColor);
}

TEST_F(BusyWindowTest, AFolderThatCannotBeReadIsSaidOncePerFolderChange) {
  const QString locked = Dir.filePath("gesperrt");
  QDir().mkdir(locked);
  QFile::setPermissions(Dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                        QFileDevice::ExeOther);
  QFile::setPermissions(locked, {});
  // The super-user reads every folder: act as an ordinary user meanwhile.
  const uid_t user = ::geteuid();
  const bool asRoot = user == 0;
  auto asUser = [&](auto AAction) {
    if (asRoot) {
      ASSERT_EQ(::seteuid(65534), 0);
    }
    AAction();
    if (asRoot) {
      ASSERT_EQ(::seteuid(0), 0);
    }
  };
  auto* edit = Control<QLineEdit>("JvDirectoryEditSrc");
  asUser([&] { edit->setText(locked); });
  ASSERT_EQ(Dialogs.Requests.size(), 1);
  EXPECT_EQ(Dialogs.Requests[0].Title, "Warnung");
  EXPECT_EQ(Dialogs.Requests[0].Text, "Das Verzeichnis \"" + locked + "\" kann nicht gelesen werden.");
  asUser([&] { Control<QCheckBox>("CheckBoxPreString")->click(); });
  EXPECT_EQ(Dialogs.Requests.size(), 1);
  asUser([&] {
    edit->setText(Dir.path());
    edit->setText(locked);
  });
  EXPECT_EQ(Dialogs.Requests.size(), 2);
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(BusyWindowTest, OutlookOptionOnlyWithAnAutomationServer) {
  auto* outlook = Control<QRadioButton>("JvRadioButtonMsg_Outlook");
  EXPECT_FALSE(outlook->isEnabled());
  EXPECT_TRUE(outlook->toolTip().startsWith("Auf diesem System ist Outlook nicht"));
  // Chosen by the program (as a stored choice is): the direct route instead, without a dialog.
  Mail("a.msg", QByteArray());
  Open();
  Dialogs.Requests.clear();
  outlook->setChecked(true);
  EXPECT_TRUE(Control<QRadioButton>("JvRadioButtonMsg_OxMsg")->isChecked());
  EXPECT_EQ(Control<app::TFileListBox>("FileListBox1")->Mask(), "*.msg");
  EXPECT_FALSE(Dialogs.Texts().contains("Es konnte keine Verbindung zu Outlook hergestellt werden-"));
  {
    test::TOutlookRegistration server(&Form);
    EXPECT_TRUE(outlook->isEnabled());
    EXPECT_TRUE(outlook->toolTip().startsWith("Die Datei liegt im Microsoft-Format vor und wird über Outlook"));
  }
  EXPECT_FALSE(outlook->isEnabled());
}

TEST_F(BusyWindowTest, DesktopIntegration) {
  EXPECT_FALSE(Form.windowIcon().isNull());
  EXPECT_EQ(Control("SpeedButton1")->accessibleName(), "Info");
  for (const char* pane : {"FileListBox1", "ListBox2", "ListBox3", "ListBox4"})
    EXPECT_FALSE(Control(pane)->accessibleName().isEmpty()) << pane;
  EXPECT_GE(Form.minimumWidth(), 600);
  // The folder of the command line: absolute, and a file stands for its folder.
  Mail("a.eml", MailA);
  EXPECT_EQ(app::StartFolderFromArguments({"kavio"}), "");
  EXPECT_EQ(app::StartFolderFromArguments({"kavio", Dir.filePath("a.eml")}), Dir.path());
  EXPECT_EQ(app::StartFolderFromArguments({"kavio", Dir.path() + "/"}), Dir.path());
}

TEST_F(BusyWindowTest, F1OpensTheInfoWindow) {
  bool opened = false;
  QTimer::singleShot(0, &Form, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = modal == static_cast<QWidget*>(Form.FormInfo());
      modal->close();
    }
  });
  Form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  QTest::keyClick(&Form, Qt::Key_F1);
  EXPECT_TRUE(opened);
}

TEST(StartFolderTest, ScansOnlyTheFolderOfTheCommandLine) {
  test::TConfigHome configHome;
  test::TDialogRecorder dialogs;
  QTemporaryDir stored, given;
  QFile ini(configHome.IniPath());
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[FormMain]\nJvDirectoryEditSrc_Text=" + stored.path().toUtf8() + "\n");
  ini.close();
  // A file of the stored folder that cannot be read: its warning would say it was scanned.
  QFile broken(stored.filePath("x.eml"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  ASSERT_TRUE(broken.resize(2 * 1024 * 1024));
  broken.close();
  test::WriteFile(given.path(), "a.eml", MailA + "\r\nText\r\n");
  app::TFormMain form;
  extract::TFormViewMail viewMail(&form.Reporter());
  form.SetFormViewMail(&viewMail);
  QSignalSpy scans(&form, &app::TFormMain::FilesRead);
  form.SetStartFolder(given.path());
  form.show();
  EXPECT_EQ(form.JvDirectoryEditSrc->text(), given.path());
  EXPECT_TRUE(QTest::qWaitFor([&] { return scans.count() == 1; }, 5000));
  EXPECT_EQ(test::Rows(form.FileListBox1), QStringList{"a.eml"});
  EXPECT_TRUE(dialogs.Requests.isEmpty()) << dialogs.Texts().join('\n').toStdString();
  form.SetFormViewMail(nullptr);
}
