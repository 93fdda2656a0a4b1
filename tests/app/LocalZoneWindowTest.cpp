// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace kavio;

TEST_F(FormMainTest, TheStatusLineSaysWhenTheZoneCannotBeRead) {
  QTemporaryDir dir;
  test::WriteFile(dir.path(), "a.eml", "From: A <a@x.de>\r\nDate: Tue, 3 Feb 2015 00:30:00 +0100\r\n\r\n");
  {
    // The zone name cannot be found only inside this block, so the scan falls back to UTC and
    // 00:30 at +0100 shows as 23:30 the day before.
    test::TScopedTimeZone missing("Nowhere/Atlantis");
    Form.findChild<QLineEdit*>("JvDirectoryEditSrc")->setText(dir.path());
    EXPECT_EQ(Form.StatusBar1Panel0->text(), "Zeitzone Nowhere/Atlantis nicht gefunden, es wird UTC verwendet");
    EXPECT_EQ(test::Rows(Pane("ListBox4")), QStringList{"02.02.2015 23:30:00"});
  }
  // With the zone back, the next scan says nothing and shows local time again.
  Form.findChild<QLineEdit*>("JvDirectoryEditSrc")->setText(QString());
  // Emptying the field first turns the same path into a new text, so setting it again starts a
  // fresh scan.
  Form.findChild<QLineEdit*>("JvDirectoryEditSrc")->setText(dir.path());
  EXPECT_EQ(Form.StatusBar1Panel0->text(), "");
  EXPECT_EQ(test::Rows(Pane("ListBox4")), QStringList{"03.02.2015 00:30:00"});
}
