// SPDX-License-Identifier: GPL-3.0-or-later
// main() of the window tests under a real display and window manager (run-under-wm.sh starts
// both where they are installed): the platform the display offers, German locale data, the
// program's application object, settings and journals in folders of the test's own.

#include "app/TApplication.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv) {
  // Without a display the tests skip themselves on the offscreen platform.
  if (!std::getenv("DISPLAY")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  kavio::app::TApplication app(argc, argv);
  QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
  QTemporaryDir configHome;
  ::setenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit().constData(), 1);
  QTemporaryDir stateHome;
  ::setenv("XDG_STATE_HOME", stateHome.path().toLocal8Bit().constData(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
