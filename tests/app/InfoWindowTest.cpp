// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"
#include "app/ProgramInfo.h"
#include "app/TFormInfo.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>

using namespace kavio;

TEST(InfoTextTest, TwentySixLinesEndedByCrLf) {
  const QString text = app::TFormInfo::InfoText();
  EXPECT_TRUE(text.endsWith("\r\n"));
  // The final "\r\n" is dropped before splitting, so exactly 26 entries remain.
  const QStringList lines = text.chopped(2).split("\r\n");
  ASSERT_EQ(lines.size(), 26);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "Das Programm bearbeitet die Dateieigenschaften von exportierten  ");
  EXPECT_EQ(lines[3], QString::fromUtf8("Der Dateiinhalt wird dabei nicht verändert. "));
  EXPECT_EQ(lines[4], " ");
  EXPECT_EQ(lines[6], QString::fromUtf8("Versands der  Email ändern und das Emaildatum kann dem Dateinamen  "));
  EXPECT_EQ(lines[19], "z.B. 20141219_171646_EmailBackup.zip ");
  EXPECT_EQ(lines[20], "Aktivieren Sie dazu die Option \"Backup erstellen\". ");
  EXPECT_EQ(lines[21] + lines[22] + lines[23], "   ");
  EXPECT_EQ(lines[24], app::OwnerNotice);
  // The contact line: the build's contact (KAVIO_CONTACT), empty when the build names none.
  EXPECT_EQ(lines[25], app::ContactLine);
  // Every "\n" in the text follows a "\r", so no bare LF line end exists.
  EXPECT_FALSE(text.contains(QRegularExpression("[^\r]\n")));
}

TEST_F(FormMainTest, InfoWindowMadeAtTheFirstClickAndModalEachTime) {
  // Before the first click, no info window exists either as a member or as a child of Form.
  EXPECT_EQ(Form.FormInfo(), nullptr);
  EXPECT_EQ(Form.findChildren<app::TFormInfo*>().size(), 0);
  struct TSeen {
    QWidget* Modal = nullptr;
    Qt::WindowFlags Flags;
    QString Text;
  };
  QList<TSeen> seen;
  // The click blocks inside the info window's modal loop. The timer queued just before runs inside
  // that loop, inspects the window, types, and closes it so that click() returns.
  auto click = [&](const QString& ATyped) {
    // Runs inside the modal loop of the info window: look at it, type, close it.
    QTimer::singleShot(0, &Form, [&seen, ATyped] {
      auto* modal = QApplication::activeModalWidget();
      auto* info = qobject_cast<app::TFormInfo*>(modal);
      seen.append({modal, modal ? modal->windowFlags() : Qt::WindowFlags(), info ? info->Memo1->toPlainText() : ""});
      if (info) {
        // The text is typed at the start, so the second showing sees "Neu" before the info text
        // only if the same window is reused.
        info->Memo1->moveCursor(QTextCursor::Start);
        info->Memo1->insertPlainText(ATyped);
      }
      if (modal) modal->close();
    });
    Control<QToolButton>("SpeedButton1")->click();
  };
  click("Neu");
  app::TFormInfo* first = Form.FormInfo();
  ASSERT_NE(first, nullptr);
  click("");
  // The second click reuses the window made by the first.
  EXPECT_EQ(Form.FormInfo(), first);
  EXPECT_EQ(Form.findChildren<app::TFormInfo*>().size(), 1);

  ASSERT_EQ(seen.size(), 2);
  for (const TSeen& s : seen) {
    EXPECT_EQ(s.Modal, first);
    EXPECT_TRUE(s.Flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(s.Flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(s.Flags & Qt::WindowMaximizeButtonHint);
  }
  EXPECT_EQ(first->windowTitle(), "Info");
  // The text of the first showing; what was typed stays for the next one.
  EXPECT_EQ(seen[0].Text, app::TFormInfo::InfoText().replace("\r\n", "\n"));
  EXPECT_EQ(seen[1].Text, "Neu" + seen[0].Text);
  EXPECT_FALSE(first->Memo1->isReadOnly());
  EXPECT_EQ(first->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}
