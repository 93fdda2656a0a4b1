// SPDX-License-Identifier: GPL-3.0-or-later
// The generated files of kavio-make-msg read back as generated, and the RTF compressor of the
// generator and the reader's decoder agree.

#include "MsgGenerator.h"
#include "RtfCompressor.h"
#include "SameAnswers.h"
#include "TestSupport.h"
#include "msgfile/CompressedRtf.h"
#include "msgfile/MapiTags.h"
#include "msgfile/tree/OxMessageTree.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

using namespace kavio;

TEST(GeneratedFiles, ReadBackAsGenerated) {
  for (const bool unicode : {true, false}) {
    tools::TMsgGeneratorOptions options;
    options.Unicode = unicode;
    options.Attachments = 2;
    options.EmbeddedMessage = true;
    tools::TMsgGenerator generator(7, options);
    for (int i = 0; i < 5; ++i) {
      const tools::TGeneratedMsg generated = generator.Next();
      msgfile::TOxMSGTreeFile message;
      message.LoadFromBytes(generated.Bytes);
      EXPECT_EQ(message.GetSubject(), generated.Subject) << unicode;
      EXPECT_EQ(message.GetSenderDisplayName(), generated.SenderName) << unicode;
      EXPECT_EQ(message.GetSenderAddress(), generated.SenderAddress) << unicode;
      EXPECT_EQ(message.GetMessageInstant(), generated.Date) << unicode;
      const auto* rtf = message.Properties().GetPropertyByTag(msgfile::PR_RTF_COMPRESSED, false, false);
      ASSERT_TRUE(rtf);
      EXPECT_TRUE(rtf->AsString().startsWith(QStringLiteral("{\\rtf1\\ansi")));
      EXPECT_EQ(rtf->ValueLength, options.RtfBytes);
    }
  }
}

// The load of the asked values alone answers as the whole load: generated messages of every
// kind, and the sample files where they are there.
TEST(GeneratedFiles, AskedValuesAnswerAsTheWholeTree) {
  struct TKind {
    const char* Name;
    bool Unicode;
    int Attachments;
    bool Embedded;
  };
  for (const TKind& kind : {TKind{"unicode", true, 0, false}, TKind{"ansi", false, 0, false},
                            TKind{"attachments", true, 3, true}, TKind{"ansi_attachments", false, 2, true}}) {
    tools::TMsgGeneratorOptions options;
    options.Unicode = kind.Unicode;
    options.Attachments = kind.Attachments;
    options.EmbeddedMessage = kind.Embedded;
    options.BodyBytes = 5000;  // regular sectors beside the mini stream
    tools::TMsgGenerator generator(11, options);
    for (int i = 0; i < 20; ++i) test::ExpectSameAnswers(generator.Next().Bytes, kind.Name + std::to_string(i));
  }
  const QDir samples(QStringLiteral(KAVIO_SAMPLES "/msg"));
  for (const QString& name : samples.entryList({QStringLiteral("*.msg")}, QDir::Files)) {
    QFile file(samples.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    test::ExpectSameAnswers(file.readAll(), name.toStdString());
  }
}

TEST(GeneratedFiles, RtfCompressionRoundTrip) {
  const QByteArray texts[] = {
      "{\\rtf1\\ansi\\ansicpg1252\\pard hello world}\r\n",
      "{\\rtf1 WXYZWXYZWXYZWXYZWXYZ}",
      QByteArray(10000, 'a'),  // long runs of overlapping references
      QByteArray(),
  };
  for (const QByteArray& text : texts) EXPECT_EQ(msgfile::DecompressRtf(tools::CompressRtf(text)), text);
  // Beyond one dictionary's length: references across the ring's wrap.
  QByteArray long_;
  for (int i = 0; long_.size() < 20000; ++i) long_ += QByteArray::number(i * 7919 % 1000) + "\\par ";
  EXPECT_EQ(msgfile::DecompressRtf(tools::CompressRtf(long_)), long_);
  // The CRC of MS-OXRTFCP's first example (section 3.1): its header says A7C7C5F1.
  const QByteArray published = QByteArray::fromHex(
      "2d0000002b0000004c5a4675f1c5c7a703000a007263706731323542320af32068656c0900206277"
      "05b06c647d0a800fa0");
  EXPECT_EQ(tools::RtfCrc(published.mid(16)), 0xA7C7C5F1u);
}
