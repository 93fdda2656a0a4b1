// SPDX-License-Identifier: GPL-3.0-or-later
// main() of the test binaries that need no window: German local time for every test, so that
// local date-times and date prefixes are the same on every machine.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  ::setenv("TZ", "Europe/Berlin", 1);
  ::tzset();
  QCoreApplication app(argc, argv);
  // The programs a test starts speak German whatever the machine's locale (a test that wants
  // English sets it); the test process has read its locale already.
  ::setenv("LC_ALL", "C.UTF-8", 1);
  ::unsetenv("LANGUAGE");
  // No test writes journals into the user's state folder (the real program started by a test
  // inherits this too).
  QTemporaryDir stateHome;
  ::setenv("XDG_STATE_HOME", stateHome.path().toLocal8Bit().constData(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
