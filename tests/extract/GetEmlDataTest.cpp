// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "extract/TFormViewMail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>

using namespace kavio;

// On success stream holds everything up to and including the first empty line, or the whole file
// if there is no empty line.
TEST(GetEmlData, ReadsTheHeaderBlockOnly) {
  QTemporaryDir dir;
  extract::TFormViewMail viewMail;
  struct TCase {
    const char* Name;
    QByteArray Content;
    QByteArray Expected;
  };
  const QByteArray longHeader = "X-Long: " + QByteArray(5000, 'a') + "\r\n";
  // With 3 + 4091 bytes of header, the first CRLF fills bytes 4094–4095 and the empty line's CRLF
  // begins at byte 4096. An empty file succeeds with an empty result.
  const TCase cases[] = {
      {"crlf", "Subject: a\r\nFrom: b@c\r\n\r\nbody\r\n", "Subject: a\r\nFrom: b@c\r\n\r\n"},
      {"lf", "Subject: a\n\nbody\n", "Subject: a\n\n"},
      {"no_body", "Subject: a\r\n", "Subject: a\r\n"},
      {"empty_line_first", "\r\nSubject: in the body\r\n", "\r\n"},
      // The empty line falls on the border of two reads of 4096 bytes.
      {"blank_across_chunks", QByteArray("S: ") + QByteArray(4091, 'x') + "\r\n\r\nbody",
       QByteArray("S: ") + QByteArray(4091, 'x') + "\r\n\r\n"},
      {"long_header", longHeader + "\r\nbody", longHeader + "\r\n"},
      {"empty_file", "", ""},
  };
  for (const auto& c : cases) {
    const QString path = test::WriteFile(dir.path(), QString::fromLatin1(c.Name) + ".eml", c.Content);
    // Filled beforehand, so the test shows the result replaces the contents rather than being
    // appended.
    QByteArray stream = "left over";
    EXPECT_TRUE(viewMail.GetEmlData(path, stream)) << c.Name;
    EXPECT_EQ(stream, c.Expected) << c.Name;
  }
}

// A header block cut at the cap is no header block: the mail is unreadable, not a mail without
// date and sender. One that ends just before the cap is read whole.
TEST(GetEmlData, HeaderBlockThatReachesTheCapIsUnreadable) {
  QTemporaryDir dir;
  extract::TFormViewMail viewMail;
  QByteArray stream;
  const QByteArray field = "X-Long: ";
  // 8 + (Max - 12) + 4 bytes gives exactly MaxHeaderBlockBytes, empty line included, and that size
  // is still accepted.
  const QByteArray endsBefore = field + QByteArray(extract::MaxHeaderBlockBytes - field.size() - 4, 'h') + "\r\n\r\n";
  ASSERT_EQ(endsBefore.size(), extract::MaxHeaderBlockBytes);
  EXPECT_TRUE(viewMail.GetEmlData(test::WriteFile(dir.path(), "fits.eml", endsBefore + "body"), stream));
  EXPECT_EQ(stream, endsBefore);
  // One byte more than the cap, and the call returns false.
  const QByteArray reaches = field + QByteArray(extract::MaxHeaderBlockBytes - field.size() - 3, 'h') + "\r\n\r\n";
  EXPECT_FALSE(viewMail.GetEmlData(test::WriteFile(dir.path(), "reaches.eml", reaches + "body"), stream));
  // 3 MiB without any line break also fails, because it never ends a header block within the cap.
  EXPECT_FALSE(viewMail.GetEmlData(test::WriteFile(dir.path(), "big.eml", QByteArray(3 * 1024 * 1024, 'h')), stream));
}

TEST(GetEmlData, MissingOrUnreadableFileFails) {
  QTemporaryDir dir;
  extract::TFormViewMail viewMail;
  QByteArray stream;
  // A path that does not exist fails.
  EXPECT_FALSE(viewMail.GetEmlData(dir.path() + "/missing.eml", stream));
  EXPECT_FALSE(viewMail.GetEmlData(dir.path(), stream));  // a folder
  const QString locked = test::WriteFile(dir.path(), "locked.eml", "Subject: x\n\n");
  ::chmod(QFile::encodeName(locked).constData(), 0);
  // Root can read the file despite mode 0, so the check runs only for other users.
  if (::geteuid() != 0) {
    EXPECT_FALSE(viewMail.GetEmlData(locked, stream));
  }
}
