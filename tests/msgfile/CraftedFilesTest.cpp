// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile compound files from the crafted generator: the reader refuses what lies beyond the
// directory bounds, quickly and without recursion, and reads what lies within them.

#include "CraftedCfb.h"
#include "msgfile/MsgError.h"
#include "msgfile/OxMessage.h"
#include "platform/CompoundFile.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QTemporaryFile>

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
  msgfile::TOxMSGFile message;
  if (c.Readable) {
    ASSERT_NO_THROW(message.LoadFromBytes(bytes));
    EXPECT_EQ(message.GetSubject(), QStringLiteral(u"Groß und gefährlich"));
    EXPECT_EQ(message.GetSenderDisplayName(), QStringLiteral("Erika Mustermann"));
    EXPECT_EQ(message.GetMessageInstant(), QDateTime(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC));
  } else {
    EXPECT_THROW(message.LoadFromBytes(bytes), msgfile::TMsgError);
    EXPECT_EQ(message.Properties().Count(), 0);
  }
  // The route through a descriptor decides the same.
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write(bytes);
  file.flush();
  msgfile::TOxMSGFile fromFile;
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
  msgfile::TOxMSGFile message;
  ASSERT_NO_THROW(message.LoadFromDescriptor(fd));
  EXPECT_EQ(message.GetSubject(), QStringLiteral(u"Groß und gefährlich"));
  EXPECT_EQ(message.GetSenderInternetAddress(), QStringLiteral("erika@example.org"));
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), before) << "the caller's offset moved";
}
