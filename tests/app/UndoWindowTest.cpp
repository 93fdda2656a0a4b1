// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"
#include "platform/FileTimes.h"
#include "rename/UndoRun.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>

using namespace kavio;

namespace {

class UndoWindowTest : public test::FormMainTest {
 protected:
  void Mail(const QString& AName, const QByteArray& AFrom) {
    test::SetMTime(test::WriteFile(Dir.path(), AName,
                                   "From: " + AFrom + "\r\nDate: Tue, 3 Feb 2015 09:15:00 +0100\r\n\r\nText\r\n"),
                   FileTime);
  }
  QStringList Files() const { return QDir(Dir.path()).entryList({"*.eml"}, QDir::Files, QDir::Name); }
  QString Status() { return Form.StatusBar1Panel0->text(); }
  QAction* Undo() { return Form.findChild<QAction*>("ActionUndo"); }
  // The context menu of a pane, as a right click on it opens it.
  QMenu* OpenMenu(const char* APane) {
    QListWidget* pane = Pane(APane);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), pane->viewport()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(pane->viewport(), &event);
    auto* menu = Form.findChild<QMenu*>("PopupMenuPanes");
    EXPECT_TRUE(menu && menu->isVisible()) << APane;
    return menu;
  }
  void AnswerYes() {
    Dialogs.Answer = [](const app::TDialogRequest& ARequest) {
      return ARequest.Type == app::TMsgDlgType::Confirmation ? app::TMsgDlgBtn::Yes : ARequest.Default;
    };
  }

  QTemporaryDir Dir;
  const QDateTime FileTime{QDate(2020, 6, 1), QTime(10, 0), Qt::UTC};
};

}  // namespace

TEST_F(UndoWindowTest, MenuEntryAndCtrlZTakeTheLastRunBack) {
  Mail("a.eml", "Hans <h@x.de>");
  Mail("b.eml", "Anna <a@x.de>");
  Mail("c.eml", "Eva <e@x.de>");
  Form.findChild<QCheckBox*>("CheckBoxBackup")->setChecked(false);
  Form.findChild<QCheckBox*>("CheckBoxPreString")->setChecked(true);
  Form.findChild<QLineEdit*>("JvDirectoryEditSrc")->setText(Dir.path());
  ASSERT_NE(Undo(), nullptr);
  EXPECT_EQ(Undo()->text(), "Letzte Änderungen in diesem Ordner rückgängig machen…");
  EXPECT_EQ(Undo()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  // Nothing to take back yet: the entry is there, but disabled.
  QMenu* menu = OpenMenu("ListBox3");
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->actions().contains(Undo()));
  EXPECT_FALSE(Undo()->isEnabled());
  menu->hide();

  AnswerYes();
  Form.ButtonDoItClick();
  ASSERT_EQ(Files(), (QStringList{"20150203_a.eml", "20150203_b.eml", "20150203_c.eml"}));
  EXPECT_TRUE(Undo()->isEnabled());
  OpenMenu("FileListBox1")->hide();
  EXPECT_TRUE(Undo()->isEnabled());

  // A file moved away since: it is skipped with an error dialog, as in the apply run.
  QFile::rename(Dir.path() + "/20150203_b.eml", Dir.path() + "/b.txt");
  Dialogs.Requests.clear();
  QStringList seen;
  Dialogs.OnDialog = [&](const app::TDialogRequest& ARequest) {
    seen.append(ARequest.Title + " | " + Status() + " | " +
                (Form.findChild<QPushButton*>("ButtonDoIt")->isEnabled() ? "enabled" : "disabled"));
  };
  // Ctrl+Z as the window system delivers it, with a pane focused.
  Form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  Pane("ListBox2")->setFocus();
  QTest::keyClick(Form.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(seen.size(), 3) << seen.join('\n').toStdString();
  EXPECT_EQ(seen[0], "Bestätigen | 3 Dateien umbenannt — kein Backup | enabled");  // the result of the run
  EXPECT_TRUE(Dialogs.Requests[0].Text.startsWith("Möchten Sie die Änderungen vom "));
  EXPECT_TRUE(Dialogs.Requests[0].Text.contains(" an 3 Dateien im Ordner ")) << Dialogs.Requests[0].Text.toStdString();
  EXPECT_EQ(seen[1], "Fehler | Die Änderungen werden rückgängig gemacht. 2 / 3 | disabled");
  EXPECT_EQ(Dialogs.Requests[1].Text, "Die Datei \"20150203_b.eml\" wurde nicht gefunden und wird übersprungen.");

  // The skipped file stays to be taken back: a warning says so.
  EXPECT_EQ(seen[2], "Warnung | Die Änderungen werden rückgängig gemacht. 3 / 3 | disabled");
  EXPECT_EQ(Dialogs.Requests[2].Text, rename::UndoPartlyText(QFile::encodeName(Dir.path()), 1));

  // The rescan shows the folder as it is now; the skipped file is left to take back.
  EXPECT_EQ(Files(), (QStringList{"a.eml", "c.eml"}));  // and b.txt
  EXPECT_EQ(test::Rows(Pane("FileListBox1")), (QStringList{"a.eml", "c.eml"}));
  EXPECT_EQ(test::Rows(Pane("ListBox3")), (QStringList{"20150203_a.eml", "20150203_c.eml"}));
  EXPECT_EQ(platform::LastWriteTime(Dir.path() + "/a.eml"), FileTime);
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(Form.findChild<QPushButton*>("ButtonDoIt")->isEnabled());
  EXPECT_TRUE(Undo()->isEnabled());

  // With the file back under its new name, the next undo takes it back; then nothing is left.
  QFile::rename(Dir.path() + "/b.txt", Dir.path() + "/20150203_b.eml");
  seen.clear();
  Dialogs.Requests.clear();
  QTest::keyClick(Form.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(seen.size(), 1) << seen.join('\n').toStdString();
  EXPECT_TRUE(Dialogs.Requests[0].Text.contains(" an 1 Dateien im Ordner ")) << Dialogs.Requests[0].Text.toStdString();
  EXPECT_EQ(Files(), (QStringList{"a.eml", "b.eml", "c.eml"}));
  EXPECT_FALSE(Undo()->isEnabled());
}

TEST_F(UndoWindowTest, NoLeavesTheFolderAsItIs) {
  Mail("a.eml", "Hans <h@x.de>");
  Form.findChild<QCheckBox*>("CheckBoxBackup")->setChecked(false);
  Form.findChild<QCheckBox*>("CheckBoxAbsender")->setChecked(true);
  Form.findChild<QLineEdit*>("JvDirectoryEditSrc")->setText(Dir.path());
  AnswerYes();
  Form.ButtonDoItClick();
  ASSERT_EQ(Files(), QStringList{"Hans_a.eml"});
  Dialogs.Answer = {};  // the default answer: No
  Dialogs.Requests.clear();
  OpenMenu("ListBox4");
  Undo()->trigger();
  ASSERT_EQ(Dialogs.Requests.size(), 1);
  EXPECT_EQ(Dialogs.Requests[0].Title, "Bestätigen");
  EXPECT_EQ(Files(), QStringList{"Hans_a.eml"});
  EXPECT_TRUE(Undo()->isEnabled());
}
