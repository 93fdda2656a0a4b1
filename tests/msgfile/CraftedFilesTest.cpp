// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile compound files from the crafted generator: the reader refuses what lies beyond the
// directory bounds, quickly and without recursion, and reads what lies within them.

#include "CraftedCfb.h"
#include "MsgBuilder.h"
#include "SameAnswers.h"
#include "msgfile/MapiTags.h"
#include "msgfile/MsgError.h"
#include "msgfile/tree/OxMessageTree.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QTemporaryFile>
#include <QtEndian>

using namespace kavio;
using tools::TCraftedShape;

namespace {

struct TCraftedCase {
  const char* Name;
  TCraftedShape Shape;
  int Count;
  bool Readable;
};

class CraftedFiles : public testing::TestWithParam<TCraftedCase> {};

// The shapes and sizes that killed the reader (stack overflow in libgsf's directory parser or in
// the storage copy, seconds of quadratic time) beside their harmless small twins.
const TCraftedCase CraftedCases[] = {
    {"deep_below_root_34000", TCraftedShape::DeepBelowRoot, 34000, false},
    {"deep_below_root_65", TCraftedShape::DeepBelowRoot, 65, false},
    {"deep_below_root_20", TCraftedShape::DeepBelowRoot, 20, true},
    {"deep_below_ole_attachment_20000", TCraftedShape::DeepBelowOleAttachment, 20000, false},
    {"deep_below_ole_attachment_10", TCraftedShape::DeepBelowOleAttachment, 10, true},
    {"sibling_chain_33000", TCraftedShape::SiblingChain, 33000, false},
    {"sibling_chain_300", TCraftedShape::SiblingChain, 300, true},
    {"wide_storage_20000", TCraftedShape::WideStorage, 20000, false},
    {"wide_storage_2000", TCraftedShape::WideStorage, 2000, true},
    {"sibling_cycle", TCraftedShape::SiblingCycle, 0, false},
    {"directory_loop", TCraftedShape::DirectoryLoop, 0, false},
};

}  // namespace

TEST_P(CraftedFiles, RefusedOrRead) {
  const TCraftedCase& c = GetParam();
  const QByteArray bytes = tools::CraftedFile(c.Shape, c.Count);
  msgfile::TOxMSGTreeFile message;
  if (c.Readable) {
    ASSERT_NO_THROW(message.LoadFromBytes(bytes));
    EXPECT_EQ(message.GetSubject(), QStringLiteral(u"Groß und gefährlich"));
    EXPECT_EQ(message.GetSenderDisplayName(), QStringLiteral("Erika Mustermann"));
    EXPECT_EQ(message.GetMessageInstant(), QDateTime(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC));
  } else {
    EXPECT_THROW(message.LoadFromBytes(bytes), msgfile::TMsgError);
    EXPECT_EQ(message.Properties().Count(), 0);
  }
  test::ExpectSameAnswers(bytes, c.Name);
  // The route through a descriptor decides the same.
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write(bytes);
  file.flush();
  msgfile::TOxMSGTreeFile fromFile;
  if (c.Readable)
    EXPECT_NO_THROW(fromFile.LoadFromDescriptor(file.handle()));
  else
    EXPECT_THROW(fromFile.LoadFromDescriptor(file.handle()), msgfile::TMsgError);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CraftedFiles, testing::ValuesIn(CraftedCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// A message with a large attachment is read from the file without loading it: only the
// directory and the asked values are read, so the descriptor's file may be far larger than
// memory would allow to copy twice.
TEST(CraftedFiles, LargeAttachmentReadFromDescriptor) {
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  const QString path = file.fileName();
  ASSERT_TRUE(tools::WriteLargeMessage(path, int64_t(64) << 20));
  const int fd = file.handle();
  const off_t before = ::lseek(fd, 0, SEEK_CUR);
  msgfile::TOxMSGTreeFile message;
  ASSERT_NO_THROW(message.LoadFromDescriptor(fd));
  EXPECT_EQ(message.GetSubject(), QStringLiteral(u"Groß und gefährlich"));
  EXPECT_EQ(message.GetSenderInternetAddress(), QStringLiteral("erika@example.org"));
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), before) << "the caller's offset moved";
}

namespace {

// The file with the start sector of the directory entry named AName pointed outside the file, so
// that the container cannot open that element.
QByteArray WithBrokenElement(QByteArray AFile, const QString& AName) {
  QByteArray name(reinterpret_cast<const char*>(AName.utf16()), AName.size() * 2);
  name.append(2, '\0');
  const qsizetype at = AFile.indexOf(name);
  if (at < 0 || at % 128 != 0) return {};
  qToLittleEndian<uint32_t>(0x0FFFFFF0, AFile.data() + at + 116);
  return AFile;
}

}  // namespace

// An element that holds a value the route asks for and cannot be read makes the file unreadable;
// damage elsewhere (a body, an attachment) does not.
TEST(CraftedFiles, DamagedElements) {
  test::TMsgBuilder builder;
  builder.Root()
      .Unicode(msgfile::PR_SUBJECT_W, QStringLiteral("Angebot"))
      .Unicode(msgfile::PR_SENDER_NAME_W, QStringLiteral("Hans"))
      .Unicode(msgfile::PR_BODY_W, QStringLiteral("Text"))
      .FileTime(msgfile::PR_CLIENT_SUBMIT_TIME, QDateTime(QDate(2020, 1, 2), QTime(3, 4), Qt::UTC));
  builder.Root().Attachment().Unicode(0x3707001F, QStringLiteral("a.txt"));
  const QByteArray file = builder.Build();
  const struct {
    const char* Name;
    QString Element;
    bool Readable;
  } cases[] = {
      {"subject", QStringLiteral("__substg1.0_0037001F"), false},
      {"sender_name", QStringLiteral("__substg1.0_0C1A001F"), false},
      {"property_stream", QStringLiteral("__properties_version1.0"), false},
      {"body", QStringLiteral("__substg1.0_1000001F"), true},
      {"attachment_file_name", QStringLiteral("__substg1.0_3707001F"), true},
  };
  for (const auto& c : cases) {
    const QByteArray broken = WithBrokenElement(file, c.Element);
    ASSERT_FALSE(broken.isEmpty()) << c.Name;
    msgfile::TOxMSGTreeFile message;
    if (c.Readable) {
      EXPECT_NO_THROW(message.LoadFromBytes(broken)) << c.Name;
      EXPECT_EQ(message.GetSubject(), QStringLiteral("Angebot")) << c.Name;
    } else {
      EXPECT_THROW(message.LoadFromBytes(broken), msgfile::TMsgError) << c.Name;
    }
    test::ExpectSameAnswers(broken, c.Name);
  }
}
