// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ErrnoText.h"

#include <gtest/gtest.h>
#include <cerrno>

using namespace kavio;

namespace {

// Name becomes the suffix of the test instance's name, Text is the expected German message, and
// Code is the expected symbolic name.
struct TErrnoCase {
  const char* Name;
  int Errno;
  const char* Text;
  const char* Code;
};

// EACCES and EPERM share one text. On Linux EWOULDBLOCK has the same value as EAGAIN, so its code
// reads EAGAIN.
const TErrnoCase ErrnoCases[] = {
    {"disk_full", ENOSPC, "kein Platz auf dem Datenträger", "ENOSPC"},
    {"no_access", EACCES, "keine Berechtigung", "EACCES"},
    {"not_permitted", EPERM, "keine Berechtigung", "EPERM"},
    {"read_only_fs", EROFS, "schreibgeschütztes Dateisystem", "EROFS"},
    {"gone", ENOENT, "Datei nicht gefunden", "ENOENT"},
    {"name_taken", EEXIST, "Name schon vergeben", "EEXIST"},
    {"name_too_long", ENAMETOOLONG, "Name zu lang", "ENAMETOOLONG"},
    {"other_device", EXDEV, "anderer Datenträger", "EXDEV"},
    {"media", EIO, "Ein-/Ausgabefehler des Datenträgers", "EIO"},
    {"locked", EWOULDBLOCK, "von einem anderen Programm gesperrt", "EAGAIN"},
};

class ErrnoTextTable : public ::testing::TestWithParam<TErrnoCase> {};

}  // namespace

TEST_P(ErrnoTextTable, GermanTextAndCode) {
  const TErrnoCase& c = GetParam();
  EXPECT_EQ(platform::ErrnoText(c.Errno), QString::fromUtf8(c.Text));
  EXPECT_EQ(platform::ErrnoCode(c.Errno), QString::fromLatin1(c.Code));
}

// Each instance is named by its Name field, so the names must be unique and valid test name
// characters.
INSTANTIATE_TEST_SUITE_P(Errno, ErrnoTextTable, ::testing::ValuesIn(ErrnoCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// A number outside the table gets Systemfehler, the number and the system's own text in
// parentheses. The length check fails if the parentheses are empty.
TEST(ErrnoText, ValueOutsideTheTableKeepsNumberAndSystemText) {
  const QString text = platform::ErrnoText(EPROTO);
  EXPECT_TRUE(text.startsWith(QStringLiteral("Systemfehler %1 (").arg(EPROTO))) << text.toStdString();
  EXPECT_GT(text.size(), QStringLiteral("Systemfehler 71 ()").size()) << text.toStdString();
  EXPECT_EQ(platform::ErrnoCode(EPROTO), QStringLiteral("EPROTO"));
  // A number with no symbolic name gets E followed by its digits.
  EXPECT_EQ(platform::ErrnoCode(99999), QStringLiteral("E99999"));
}
