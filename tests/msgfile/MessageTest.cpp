// SPDX-License-Identifier: GPL-3.0-or-later
#include "MsgBuilder.h"
#include "TestSupport.h"
#include "msgfile/MapiTags.h"
#include "msgfile/MsgError.h"
#include "msgfile/tree/OxMessageTree.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace kavio;
using namespace kavio::msgfile;
using test::TMsgBuilder;

namespace {

// Builds a UTC time; the hour defaults to 12 and the minute to 0, so Utc(2015, 1, 1) is noon of
// that day. The expected dates are compared against it, so the reader must produce UTC instants
// for these tests to pass.
QDateTime Utc(int AYear, int AMonth, int ADay, int AHour = 12, int AMinute = 0) {
  return QDateTime(QDate(AYear, AMonth, ADay), QTime(AHour, AMinute), Qt::UTC);
}

// Builds the compound file from the builder at this moment and loads it through the stream route.
// Build runs afresh on every call, so a builder that is changed after one Load yields the new
// bytes on the next.
void Load(TOxMSGTreeFile& AMessage, const TMsgBuilder& ABuilder) {
  TMemoryStream stream(ABuilder.Build());
  AMessage.LoadFromStream(stream);
}

// Scans AProps in order and returns the first item whose value holds the string AName. Elements
// such as "__properties_version1.0" come out as items named by their value, and this is how the
// tests reach a property stream's own item. Items holding any other value alternative are passed
// over by get_if, and the result is nullptr when nothing matches.
const TMSGProperty* ItemNamed(const TMSGProperties& AProps, const QString& AName) {
  for (int i = 0; i < AProps.Count(); ++i)
    if (const auto* text = std::get_if<QString>(&AProps.GetProperty(i).Value); text && *text == AName)
      return &AProps.GetProperty(i);
  return nullptr;
}

}  // namespace

// The subject comes from the Unicode tag before the ANSI one, and an empty Unicode value gives way
// to the ANSI one. The conversation topic serves when no subject is present, and a reply prefix is
// kept as stored. With none of these tags the result is a null string.
TEST(OxMSGFile, Subject) {
  struct TCase {
    const char* Name;
    // Fills the root scope of a fresh builder, so each case starts empty and no value from one
    // case reaches the next.
    std::function<void(TMsgBuilder::TScope&)> Setup;
    QString Expected;
  };
  const TCase cases[] = {
      {"unicode_first", [](auto& m) { m.Unicode(PR_SUBJECT_W, QStringLiteral("Angebot")).Ansi(PR_SUBJECT_A, "Offer"); },
       QStringLiteral("Angebot")},
      {"empty_unicode_then_ansi", [](auto& m) { m.Unicode(PR_SUBJECT_W, QString()).Ansi(PR_SUBJECT_A, "Offer"); },
       QStringLiteral("Offer")},
      {"conversation_topic_last", [](auto& m) { m.Ansi(PR_CONVERSATION_TOPIC_A, "Angebot"); },
       QStringLiteral("Angebot")},
      {"prefix_kept", [](auto& m) { m.Unicode(PR_SUBJECT_W, QStringLiteral("AW: Angebot")); },
       QStringLiteral("AW: Angebot")},
      {"none", [](auto&) {}, QString()},
  };
  for (const auto& c : cases) {
    TMsgBuilder builder;
    // Setup must run before Load, because Load builds the bytes when it is called.
    c.Setup(builder.Root());
    TOxMSGTreeFile message;
    Load(message, builder);
    EXPECT_EQ(message.GetSubject(), c.Expected) << c.Name;
  }
}

TEST(OxMSGFile, Sender) {
  struct TCase {
    const char* Name;
    std::function<void(TMsgBuilder::TScope&)> Setup;
    // The expected GetSenderName result. The underscore keeps it apart from the case label Name.
    QString Name_;
    QString Address;
  };
  // The address most cases share. The lambdas capture it by reference, which works because they
  // run inside the loop below while x is still alive.
  const QString x = QStringLiteral("hans@example.com");
  const TCase cases[] = {
      {"quoted_name_with_blank",
       [&](auto& m) {
         m.Unicode(PR_SENT_REPRESENTING_NAME_W, QStringLiteral(u"Hans Müller"))
             .Unicode(PR_SENT_REPRESENTING_EMAIL_ADDRESS_W, x);
       },
       QStringLiteral(u"\"Hans Müller\" <hans@example.com>"), x},
      {"plain_name",
       [&](auto& m) {
         m.Ansi(PR_SENT_REPRESENTING_NAME_A, "Mueller").Ansi(PR_SENT_REPRESENTING_EMAIL_ADDRESS_A, x.toLatin1());
       },
       QStringLiteral("Mueller <hans@example.com>"), x},
      {"ansi_before_unicode",
       [&](auto& m) {
         m.Ansi(PR_SENT_REPRESENTING_NAME_A, "A").Unicode(PR_SENT_REPRESENTING_NAME_W, QStringLiteral("W"));
       },
       QStringLiteral("A"), QString()},
      {"name_with_nul_no_address",
       [](auto& m) { m.Unicode(PR_SENT_REPRESENTING_NAME_W, QStringLiteral("Hans") + QChar(0)); },
       QStringLiteral("Hans"), QString()},
      {"address_alone", [&](auto& m) { m.Unicode(PR_SENT_REPRESENTING_EMAIL_ADDRESS_W, x); }, x, x},
  };
  for (const auto& c : cases) {
    TMsgBuilder builder;
    c.Setup(builder.Root());
    TOxMSGTreeFile message;
    Load(message, builder);
    EXPECT_EQ(message.GetSenderName(), c.Name_) << c.Name;
    EXPECT_EQ(message.GetSenderAddress(), c.Address) << c.Name;
  }
}

// For the "EX" address type, GetSenderAddress keeps the X.500 string as stored, while
// GetSenderInternetAddress looks for an SMTP tag. At first PR_SENDER_SMTP_ADDRESS serves; once
// PR_SENT_REPRESENTING_SMTP_ADDRESS is added, that one is preferred. For the "SMTP" type the
// stored address is itself the Internet address, and the other SMTP tag is ignored.
TEST(OxMSGFile, ExchangeSenderGetsItsSmtpAddress) {
  const QString x500 = QStringLiteral("/O=EXCHANGELABS/OU=EXCHANGE ADMINISTRATIVE GROUP/CN=RECIPIENTS/CN=HANS");
  TMsgBuilder builder;
  builder.Root()
      .Unicode(PR_SENT_REPRESENTING_NAME_W, QStringLiteral("Hans"))
      .Unicode(PR_SENT_REPRESENTING_ADDRTYPE_W, QStringLiteral("EX"))
      .Unicode(PR_SENT_REPRESENTING_EMAIL_ADDRESS_W, x500)
      .Unicode(PR_SENDER_SMTP_ADDRESS_W, QStringLiteral("sender@example.com"));
  TOxMSGTreeFile message;
  Load(message, builder);
  EXPECT_EQ(message.GetSenderAddress(), x500);  // as stored
  EXPECT_EQ(message.GetSenderInternetAddress(), QStringLiteral("sender@example.com"));
  EXPECT_EQ(message.GetSenderDisplayName(), QStringLiteral("Hans"));

  // Adds a tag to the same builder. Load rebuilds the bytes and replaces the earlier load, so the
  // only difference seen is the new sent-representing SMTP address.
  builder.Root().Unicode(PR_SENT_REPRESENTING_SMTP_ADDRESS_W, QStringLiteral("hans@example.com"));
  Load(message, builder);
  EXPECT_EQ(message.GetSenderInternetAddress(), QStringLiteral("hans@example.com"));

  // A separate builder, so that none of the Exchange tags above carry over into the SMTP case.
  TMsgBuilder smtp;  // an SMTP sender keeps its address
  smtp.Root()
      .Unicode(PR_SENT_REPRESENTING_ADDRTYPE_W, QStringLiteral("SMTP"))
      .Unicode(PR_SENT_REPRESENTING_EMAIL_ADDRESS_W, QStringLiteral("a@example.com"))
      .Unicode(PR_SENDER_SMTP_ADDRESS_W, QStringLiteral("b@example.com"));
  Load(message, smtp);
  EXPECT_EQ(message.GetSenderInternetAddress(), QStringLiteral("a@example.com"));
}

// The sender the direct route names: display name and Internet address.
TEST(OxMSGFile, RouteSender) {
  struct TCase {
    const char* Name;
    std::function<void(TMsgBuilder::TScope&)> Setup;
    QString DisplayName;
    QString Address;
  };
  // Two different Exchange addresses. same_person_smtp_taken passes x500a lowercased as the
  // sender's address, which shows that the two X.500 strings are compared without regard to case.
  const QString x500a = QStringLiteral("/O=ORG/OU=EXCHANGE ADMINISTRATIVE GROUP/CN=RECIPIENTS/CN=CHEF");
  const QString x500b = QStringLiteral("/o=ORG/ou=EXCHANGE ADMINISTRATIVE GROUP/cn=RECIPIENTS/cn=ASSISTENT");
  // A header block whose From line names Eva Sommer. The last three cases show when it is used: as
  // the only source, and under an X.500 sent-representing address (the display name stays "Chef").
  // It is not used when an SMTP address is already stored.
  const QString headers =
      QStringLiteral("Received: from a by b\r\nFrom: \"Eva Sommer\" <eva@example.org>\r\nSubject: x\r\n\r\n");
  // When sent-representing values are present they describe the sender; the sender values serve
  // only without them. A sender's SMTP address is borrowed only when its X.500 address matches the
  // sent-representing one, as the delegate and same-person cases show. An X.500 address with no
  // address type is never returned as an Internet address.
  const TCase cases[] = {
      {"sender_properties_when_no_sent_representing",
       [&](auto& m) {
         m.Unicode(PR_SENDER_NAME_W, QStringLiteral("Hans")).Ansi(PR_SENDER_EMAIL_ADDRESS_A, "hans@example.com");
       },
       QStringLiteral("Hans"), QStringLiteral("hans@example.com")},
      {"sent_representing_before_sender",
       [&](auto& m) {
         m.Unicode(PR_SENT_REPRESENTING_NAME_W, QStringLiteral("Chef"))
             .Unicode(PR_SENDER_NAME_W, QStringLiteral("Assistent"))
             .Unicode(PR_SENDER_EMAIL_ADDRESS_W, QStringLiteral("assi@example.com"));
       },
       QStringLiteral("Chef"), QString()},
      {"exchange_sender_properties_smtp",
       [&](auto& m) {
         m.Unicode(PR_SENDER_NAME_W, QStringLiteral("Hans"))
             .Unicode(PR_SENDER_ADDRTYPE_W, QStringLiteral("EX"))
             .Unicode(PR_SENDER_EMAIL_ADDRESS_W, x500a)
             .Unicode(PR_SENDER_SMTP_ADDRESS_W, QStringLiteral("hans@example.com"));
       },
       QStringLiteral("Hans"), QStringLiteral("hans@example.com")},
      {"delegate_smtp_not_taken",
       [&](auto& m) {
         m.Unicode(PR_SENT_REPRESENTING_NAME_W, QStringLiteral("Chef"))
             .Unicode(PR_SENT_REPRESENTING_ADDRTYPE_W, QStringLiteral("EX"))
             .Unicode(PR_SENT_REPRESENTING_EMAIL_ADDRESS_W, x500a)
             .Unicode(PR_SENDER_NAME_W, QStringLiteral("Assistent"))
             .Unicode(PR_SENDER_EMAIL_ADDRESS_W, x500b)
             .Unicode(PR_SENDER_SMTP_ADDRESS_W, QStringLiteral("assi@example.com"));
       },
       QStringLiteral("Chef"), QString()},
      {"same_person_smtp_taken",
       [&](auto& m) {
         m.Unicode(PR_SENT_REPRESENTING_NAME_W, QStringLiteral("Chef"))
             .Unicode(PR_SENT_REPRESENTING_ADDRTYPE_W, QStringLiteral("EX"))
             .Unicode(PR_SENT_REPRESENTING_EMAIL_ADDRESS_W, x500a)
             .Unicode(PR_SENDER_EMAIL_ADDRESS_W, x500a.toLower())
             .Unicode(PR_SENDER_SMTP_ADDRESS_W, QStringLiteral("chef@example.com"));
       },
       QStringLiteral("Chef"), QStringLiteral("chef@example.com")},
      {"x500_without_address_type_dropped",
       [&](auto& m) {
         m.Unicode(PR_SENT_REPRESENTING_NAME_W, QStringLiteral("Chef"))
             .Unicode(PR_SENT_REPRESENTING_EMAIL_ADDRESS_W, x500a);
       },
       QStringLiteral("Chef"), QString()},
      {"x500_without_address_type_smtp",
       [&](auto& m) {
         m.Unicode(PR_SENT_REPRESENTING_EMAIL_ADDRESS_W, x500a)
             .Unicode(PR_SENT_REPRESENTING_SMTP_ADDRESS_W, QStringLiteral("chef@example.com"));
       },
       QString(), QStringLiteral("chef@example.com")},
      {"transport_headers_last_resort", [&](auto& m) { m.Unicode(PR_TRANSPORT_MESSAGE_HEADERS_W, headers); },
       QStringLiteral("Eva Sommer"), QStringLiteral("eva@example.org")},
      {"transport_headers_for_x500",
       [&](auto& m) {
         m.Unicode(PR_SENT_REPRESENTING_NAME_W, QStringLiteral("Chef"))
             .Unicode(PR_SENT_REPRESENTING_ADDRTYPE_W, QStringLiteral("EX"))
             .Unicode(PR_SENT_REPRESENTING_EMAIL_ADDRESS_W, x500a)
             .Unicode(PR_TRANSPORT_MESSAGE_HEADERS_W, headers);
       },
       QStringLiteral("Chef"), QStringLiteral("eva@example.org")},
      {"transport_headers_not_needed",
       [&](auto& m) {
         m.Unicode(PR_SENT_REPRESENTING_EMAIL_ADDRESS_W, QStringLiteral("a@example.com"))
             .Unicode(PR_TRANSPORT_MESSAGE_HEADERS_W, headers);
       },
       QString(), QStringLiteral("a@example.com")},
  };
  for (const auto& c : cases) {
    TMsgBuilder builder;
    c.Setup(builder.Root());
    TOxMSGTreeFile message;
    Load(message, builder);
    EXPECT_EQ(message.GetSenderDisplayName(), c.DisplayName) << c.Name;
    EXPECT_EQ(message.GetSenderInternetAddress(), c.Address) << c.Name;
  }
}

// The submit time wins over the creation time. A submit time that is zero, negative, one tick
// after the 1601 epoch, the 4501 sentinel, or too large to convert is passed over for the creation
// time. Only the root's own tags count: times on an attachment or inside an embedded message are
// never taken.
TEST(OxMSGFile, MessageDate) {
  const QDateTime submit = Utc(2015, 2, 3, 8, 15);
  const QDateTime creation = Utc(2014, 7, 1, 6, 0);
  struct TCase {
    const char* Name;
    std::function<void(TMsgBuilder::TScope&)> Setup;
    QDateTime Expected;
  };
  const TCase cases[] = {
      {"creation_only", [&](auto& m) { m.FileTime(PR_CREATION_TIME, creation); }, creation},
      {"submit_before_creation",
       [&](auto& m) { m.FileTime(PR_CREATION_TIME, creation).FileTime(PR_CLIENT_SUBMIT_TIME, submit); }, submit},
      // A time that stands for no date is passed over for the next tag.
      {"unconvertible_submit_skipped",
       [&](auto& m) {
         // The largest int64 file time has no date, so the reader must fall through to the
         // creation time instead of failing or returning a wrong date.
         m.RawFileTime(PR_CLIENT_SUBMIT_TIME, std::numeric_limits<int64_t>::max()).FileTime(PR_CREATION_TIME, creation);
       },
       creation},
      {"zero_submit_skipped",
       [&](auto& m) { m.RawFileTime(PR_CLIENT_SUBMIT_TIME, 0).FileTime(PR_CREATION_TIME, creation); }, creation},
      {"negative_submit_skipped",
       [&](auto& m) { m.RawFileTime(PR_CLIENT_SUBMIT_TIME, -5).FileTime(PR_CREATION_TIME, creation); }, creation},
      {"sentinel_1601_skipped",
       [&](auto& m) { m.RawFileTime(PR_CLIENT_SUBMIT_TIME, 1).FileTime(PR_CREATION_TIME, creation); }, creation},
      {"sentinel_4501_skipped",
       [&](auto& m) { m.FileTime(PR_CLIENT_SUBMIT_TIME, Utc(4501, 8, 31)).FileTime(PR_CREATION_TIME, creation); },
       creation},
      {"only_sentinel", [&](auto& m) { m.FileTime(PR_CLIENT_SUBMIT_TIME, Utc(4501, 8, 31)); }, QDateTime()},
      {"none", [](auto& m) { m.Long(0x0E080003, 100); }, QDateTime()},
      // A recipient's or attachment's times are not the message's.
      {"attachment_time_not_taken",
       [&](auto& m) { m.Attachment().FileTime(PR_CLIENT_SUBMIT_TIME, submit).FileTime(PR_CREATION_TIME, submit); },
       QDateTime()},
      {"embedded_message_time_not_taken",
       [&](auto& m) {
         m.FileTime(PR_CREATION_TIME, creation);
         m.Attachment().EmbeddedMessage().FileTime(PR_CLIENT_SUBMIT_TIME, submit);
       },
       creation},
  };
  // Each case checks both forms: the instant, and GetMessageDate, which must equal
  // platform::InstantToDateTime of that same instant. For the null QDateTime cases, this also
  // fixes what the date accessor returns when no date is found.
  for (const auto& c : cases) {
    TMsgBuilder builder;
    c.Setup(builder.Root());
    TOxMSGTreeFile message;
    Load(message, builder);
    EXPECT_EQ(message.GetMessageInstant(), c.Expected) << c.Name;
    EXPECT_EQ(message.GetMessageDate(), platform::InstantToDateTime(c.Expected)) << c.Name;
  }
}

// Recipient and attachment property streams begin with 8 header bytes, an embedded message's
// with 24: read from byte 32, their entries would come out of step.
TEST(OxMSGFile, PropertyStreamHeaderByStorageKind) {
  const QDateTime inner = Utc(2013, 5, 6, 7, 8);
  TMsgBuilder builder;
  builder.Root().FileTime(PR_CREATION_TIME, Utc(2015, 1, 1));
  // The recipient's property stream has an 8-byte header. Its one entry must read back as 1 with
  // Reserved1 equal to 6; neither would hold if the reader started at byte 32 as it does for the
  // root.
  builder.Root().Recipient().Long(0x0C150003, 1);  // PR_RECIPIENT_TYPE: To
  auto& attachment = builder.Root().Attachment();
  // Method 5 makes the attachment's PR_ATTACH_DATA_OBJ a storage that is read as a message, with
  // the 24-byte header of an embedded message.
  attachment.Long(0x37050003, 5);  // PR_ATTACH_METHOD: embedded message
  attachment.EmbeddedMessage().FileTime(PR_CLIENT_SUBMIT_TIME, inner).Unicode(PR_SUBJECT_W, QStringLiteral("Innen"));
  TOxMSGTreeFile message;
  Load(message, builder);

  const TMSGProperty* recipient = message.Properties().GetPropertyByTag(TAG_RECIPIENT_STORAGE, false, false);
  ASSERT_TRUE(recipient);
  const TMSGProperty* type = recipient->SubProperties().GetPropertyByTag(0x0C150003, false, true);
  ASSERT_TRUE(type);
  EXPECT_EQ(type->Value, TMSGValue(int32_t(1)));
  EXPECT_EQ(type->Reserved1, 6u);
  const TMSGProperty* attach = message.Properties().GetPropertyByTag(TAG_ATTACHMENT_STORAGE, false, false);
  ASSERT_TRUE(attach);
  const TMSGProperty* method = attach->SubProperties().GetPropertyByTag(0x37050003, false, true);
  ASSERT_TRUE(method);
  EXPECT_EQ(method->Value, TMSGValue(int32_t(5)));
  // The embedded storage appears as the PR_ATTACH_DATA_OBJ item whose value is the string
  // "3701000D". Its sub-properties answer the message accessors, so the inner date and subject
  // come back from that storage rather than from the root.
  const TMSGProperty* embedded = attach->SubProperties().GetPropertyByTag(PR_ATTACH_DATA_OBJ, false, false);
  ASSERT_TRUE(embedded);
  EXPECT_EQ(embedded->Value, TMSGValue(QStringLiteral("3701000D")));
  EXPECT_EQ(embedded->SubProperties().GetMessageInstant(), inner);
  EXPECT_EQ(embedded->SubProperties().GetSubject(), QStringLiteral("Innen"));
  // Each property stream holds exactly its entries, no garbage ones.
  const TMSGProperty* props = ItemNamed(recipient->SubProperties(), QStringLiteral("__properties_version1.0"));
  ASSERT_TRUE(props);
  // The recipient stream holds only the recipient type. A wrong header size would show here as
  // extra or missing entries.
  EXPECT_EQ(props->SubProperties().Count(), 1);
}

// Entries of types 0x0010, 0x0008 and 0x000E carry 1, 4 and 8 data bytes here, yet the reader must
// step over each at a fixed 16 bytes. Otherwise the time written after them would be read from the
// wrong offset and would not match.
TEST(OxMSGFile, EveryEntryIsSixteenBytes) {
  TMsgBuilder builder;
  // Entries of types 0x0010, 0x0008 and 0x000E in front of the time.
  builder.Root()
      .Entry(0x0010, 0x6001, 2, QByteArray("\x01", 1))
      .Entry(0x0008, 0x6002, 2, QByteArray("\x7f\x00zz", 4))
      .Entry(0x000E, 0x6003, 2, QByteArray("abcdefgh"))
      .FileTime(PR_CLIENT_SUBMIT_TIME, Utc(2015, 2, 3));
  TOxMSGTreeFile message;
  Load(message, builder);
  EXPECT_EQ(message.GetMessageInstant(), Utc(2015, 2, 3));
}

// 8-bit text is decoded in a code page taken from PR_MESSAGE_CODEPAGE, the locale id or
// PR_INTERNET_CPID. A Unicode code page 1200 is skipped so that the locale id decides, and the
// Internet code page counts only when it is a Windows ANSI one. Without any of these, or when the
// chosen page cannot decode, Windows-1252 is used. US-ASCII and Latin-1 are read as 1252, which is
// why byte 0x80 becomes the euro sign.
TEST(OxMSGFile, EightBitTextInTheMessagesCodePage) {
  struct TCase {
    const char* Name;
    std::function<void(TMsgBuilder::TScope&)> Setup;
    QString Expected;
    // When empty, the case uses the cyrillic bytes instead. Because of the isEmpty test, no case
    // here can store an empty ANSI subject.
    QByteArray Subject = {};  // the Windows-1251 text below when empty
  };
  const QByteArray cyrillic("\xcf\xf0\xe8\xe2\xe5\xf2");  // "Привет" in Windows-1251
  const QByteArray gruesse(
      "Gr\xfc\xdf"
      "e");  // "Grüße" in Windows-1252
  const TCase cases[] = {
      {"message_codepage", [&](auto& m) { m.Long(PR_MESSAGE_CODEPAGE, 1251).Long(PR_INTERNET_CPID, 65001); },
       QStringLiteral(u"Привет")},
      {"locale_id", [&](auto& m) { m.Long(PR_MESSAGE_LOCALE_ID, 1049); }, QStringLiteral(u"Привет")},
      {"internet_cpid", [&](auto& m) { m.Long(PR_INTERNET_CPID, 1251); }, QStringLiteral(u"Привет")},
      {"unicode_codepage_skipped", [&](auto& m) { m.Long(PR_MESSAGE_CODEPAGE, 1200).Long(PR_MESSAGE_LOCALE_ID, 1049); },
       QStringLiteral(u"Привет")},
      {"windows_1252_by_default", [&](auto&) {}, QStringLiteral(u"Ïðèâåò")},
      // The Internet code page counts only when it is a Windows ANSI one.
      {"internet_cpid_utf8_not_taken", [&](auto& m) { m.Long(PR_INTERNET_CPID, 65001); }, QStringLiteral(u"Ïðèâåò")},
      {"internet_cpid_iso_2022_jp_not_taken", [&](auto& m) { m.Long(PR_INTERNET_CPID, 50220); },
       QStringLiteral(u"Ïðèâåò")},
      {"us_ascii_read_as_1252", [&](auto& m) { m.Long(PR_MESSAGE_CODEPAGE, 20127); }, QStringLiteral(u"Grüße"),
       gruesse},
      {"latin1_read_as_1252", [&](auto& m) { m.Long(PR_INTERNET_CPID, 28591); }, QStringLiteral(u"€ 5"),
       QByteArray("\x80 5")},
      {"undecodable_falls_back_to_1252", [&](auto& m) { m.Long(PR_MESSAGE_CODEPAGE, 65001); }, QStringLiteral(u"Grüße"),
       gruesse},
      {"text_ends_at_first_nul", [&](auto&) {}, QStringLiteral("Angebot"), QByteArray("Angebot\0\x01\x02x", 11)},
  };
  for (const auto& c : cases) {
    TMsgBuilder builder;
    // Setup adds its code page tags to the same root after the subject. In the last case the bytes
    // after the first NUL are dropped: the explicit length 11 keeps "\0\x01\x02x" in the stored
    // value, and the result is "Angebot".
    builder.Root().Ansi(PR_SUBJECT_A, c.Subject.isEmpty() ? cyrillic : c.Subject);
    c.Setup(builder.Root());
    TOxMSGTreeFile message;
    Load(message, builder);
    EXPECT_EQ(message.GetSubject(), c.Expected) << c.Name;
  }
}

// An attachment's OLE storage comes back as the bytes of a compound file of its own, with no
// sub-items. That file keeps the class id, a \001CompObj stream and the 3000-byte Workbook stream
// unchanged, and ValueLength equals its byte count.
TEST(OxMSGFile, AttachmentDataObjects) {
  // The class id the copied storage must keep; it is compared byte for byte below.
  const compound::TClassId excel = {0x20, 0x08, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  TMsgBuilder builder;
  builder.Root().Attachment().OleObject(excel).Stream(QStringLiteral("Workbook"), QByteArray(3000, 'w'));
  builder.Root().Stream(QStringLiteral("Workbook"), "a spreadsheet at the root");
  TOxMSGTreeFile message;
  Load(message, builder);

  const TMSGProperty* attach = message.Properties().GetPropertyByTag(TAG_ATTACHMENT_STORAGE, false, false);
  ASSERT_TRUE(attach);
  const TMSGProperty* object = attach->SubProperties().GetPropertyByTag(PR_ATTACH_DATA_OBJ, false, false);
  ASSERT_TRUE(object);
  EXPECT_TRUE(object->SubProperties().IsEmpty());
  const auto* bytes = std::get_if<QByteArray>(&object->Value);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(object->ValueLength, bytes->size());
  // Opens the value as a standalone compound file. Had the reader returned the storage's items
  // instead, Value would not hold a QByteArray and the assertion above would already have stopped
  // the test.
  const auto copy = compound::TCompoundStorage::OpenFromBytes(*bytes);  // a compound file of its own
  EXPECT_EQ(copy.ClassId(), excel);
  EXPECT_TRUE(copy.OpenStream(QStringLiteral("\001CompObj")));
  EXPECT_EQ(copy.OpenStream(QStringLiteral("Workbook"))->ReadAll(), QByteArray(3000, 'w'));

  // At the root, the stream named Workbook is found under the same tag and holds its raw bytes.
  const TMSGProperty* root = message.Properties().GetPropertyByTag(PR_ATTACH_DATA_OBJ, false, false);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->Value, TMSGValue(QByteArray("a spreadsheet at the root")));
}

// Every root element becomes an item unless it is skipped. An empty value stream gives an item
// with an empty value, and the short hexadecimal name "1" is read as tag 0x00000001. The
// "Olk10SideProps_0001" stream is left out, and the property stream holding only its header has no
// sub-items. That makes three items in all.
TEST(OxMSGFile, ElementsBecomeItems) {
  TMsgBuilder builder;
  builder.Root().Stream(test::ValueStreamName(PR_SUBJECT_W), {});  // size 0
  builder.Root().Stream(QStringLiteral("1"), "x");                 // short hexadecimal name
  builder.Root().Stream(QStringLiteral("Olk10SideProps_0001"), "skipped");
  // Writes the root property stream with its 32-byte header and nothing after it.
  builder.Root().HeaderSize(32);
  TOxMSGTreeFile message;
  Load(message, builder);
  const TMSGProperty* empty = message.Properties().GetPropertyByTag(PR_SUBJECT_W, false, false);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->Value, TMSGValue());
  EXPECT_TRUE(message.Properties().GetPropertyByTag(0x00000001, false, false));
  const TMSGProperty* props = ItemNamed(message.Properties(), QStringLiteral("__properties_version1.0"));
  ASSERT_TRUE(props);
  EXPECT_TRUE(props->SubProperties().IsEmpty());  // a 32-byte stream: the header alone
  EXPECT_EQ(message.Properties().Count(), 3);
}

// Each load starts from empty. The second message replaces the first one's subject and drops its
// date, which becomes 0.0. A failed load throws TMsgError and leaves no properties, so every
// accessor returns its empty value. A missing file and a file that is not a compound file give
// different error texts, and a good file loads into the same object after the failures.
TEST(OxMSGFile, LoadFailuresAndReloads) {
  TOxMSGTreeFile message;
  TMsgBuilder first;
  first.Root().Unicode(PR_SUBJECT_W, QStringLiteral("first")).FileTime(PR_CREATION_TIME, Utc(2015, 1, 1));
  Load(message, first);
  EXPECT_EQ(message.GetSubject(), QStringLiteral("first"));
  TMsgBuilder second;
  second.Root().Unicode(PR_SUBJECT_W, QStringLiteral("second"));
  Load(message, second);  // replaces everything
  EXPECT_EQ(message.GetSubject(), QStringLiteral("second"));
  EXPECT_EQ(message.GetMessageDate(), 0.0);

  // Neither an empty array nor plain mail text is a compound file.
  for (const QByteArray& junk : {QByteArray(), QByteArray("From: a@b\r\n\r\nbody")}) {
    TMemoryStream stream(junk);
    EXPECT_THROW(message.LoadFromStream(stream), TMsgError);
    EXPECT_EQ(message.Properties().Count(), 0);
    EXPECT_EQ(message.GetSubject(), QString());
    EXPECT_EQ(message.GetSenderName(), QString());
    EXPECT_EQ(message.GetSenderAddress(), QString());
    EXPECT_EQ(message.GetMessageDate(), 0.0);
  }
  // Returns the TMsgError text, or "loaded" when LoadFromFile returns normally. The message object
  // is shared, so the final good load leaves its subject in place for the check after it.
  const auto fileError = [&](const QString& APath) {
    try {
      message.LoadFromFile(APath);
    } catch (const TMsgError& error) {
      return std::string(error.what());
    }
    return std::string("loaded");
  };
  EXPECT_EQ(fileError(QStringLiteral("/nonexistent/x.msg")), "File /nonexistent/x.msg is not found.");
  QTemporaryDir dir;
  const QString junk = test::WriteFile(dir.path(), QStringLiteral("junk.msg"), "no compound file");
  EXPECT_EQ(fileError(junk), "File " + junk.toStdString() + " is not valid file (compound storage)");
  const QString good = test::WriteFile(dir.path(), QStringLiteral("good.msg"), first.Build());
  EXPECT_EQ(fileError(good), "loaded");
  EXPECT_EQ(message.GetSubject(), QStringLiteral("first"));
}

// The reader the programs use loads from a stream or a file only the values the accessors read,
// through our own compound-file reader, and answers as the whole tree does.
TEST(OxMSGFile, AskedValuesLoadFromStreamAndFile) {
  // The whole tree is loaded first and serves as the reference. The asked-values reader must agree
  // with it on every accessor, yet read only the recipient values that the recipient accessor
  // reads.
  TMsgBuilder builder;
  builder.Root()
      .Unicode(PR_SUBJECT_W, QStringLiteral("Angebot"))
      .Unicode(PR_SENT_REPRESENTING_NAME_W, QStringLiteral("Hans Mueller"))
      .FileTime(PR_CLIENT_SUBMIT_TIME, Utc(2015, 2, 3, 8, 15));
  // A subject stored on a recipient. It must neither become the message's subject nor be loaded by
  // the asked-values reader.
  builder.Root().Recipient().Unicode(PR_SUBJECT_W, QStringLiteral("not the message's"));
  const QByteArray bytes = builder.Build();
  TOxMSGTreeFile whole;
  whole.LoadFromBytes(bytes);
  ASSERT_TRUE(whole.Properties().GetPropertyByTag(TAG_RECIPIENT_STORAGE, false, false));

  TOxMSGFile message;
  TMemoryStream stream(bytes);
  message.LoadFromStream(stream);
  EXPECT_EQ(message.GetSubject(), QStringLiteral("Angebot"));
  EXPECT_EQ(message.GetSenderDisplayName(), QStringLiteral("Hans Mueller"));
  EXPECT_EQ(message.GetMessageInstant(), Utc(2015, 2, 3, 8, 15));
  EXPECT_EQ(message.GetSenderName(), whole.GetSenderName());
  // Of a recipient only the values the recipient accessor reads.
  const TMSGProperty* recipient = message.Properties().GetPropertyByTag(TAG_RECIPIENT_STORAGE, false, false);
  ASSERT_TRUE(recipient);
  EXPECT_FALSE(recipient->SubProperties().GetPropertyByTag(PR_SUBJECT_W, false, true));

  QTemporaryDir dir;
  const QString good = test::WriteFile(dir.path(), QStringLiteral("good.msg"), bytes);
  TOxMSGFile fromFile;
  fromFile.LoadFromFile(good);
  EXPECT_EQ(fromFile.GetSubject(), QStringLiteral("Angebot"));
  EXPECT_EQ(fromFile.GetMessageInstant(), Utc(2015, 2, 3, 8, 15));

  const auto fileError = [&](const QString& APath) {
    try {
      fromFile.LoadFromFile(APath);
    } catch (const TMsgError& error) {
      return std::string(error.what());
    }
    return std::string("loaded");
  };
  EXPECT_EQ(fileError(QStringLiteral("/nonexistent/x.msg")), "File /nonexistent/x.msg is not found.");
  const QString junk = test::WriteFile(dir.path(), QStringLiteral("junk.msg"), "no compound file");
  EXPECT_EQ(fileError(junk), "File " + junk.toStdString() + " is not valid file (compound storage)");
  // The failed file load empties fromFile, even though it held good.msg just before.
  EXPECT_EQ(fromFile.Properties().Count(), 0);
  TMemoryStream junkStream(QByteArray("From: a@b\r\n\r\nbody"));
  // The stream route fails the same way and also leaves nothing behind.
  EXPECT_THROW(message.LoadFromStream(junkStream), TMsgError);
  EXPECT_EQ(message.Properties().Count(), 0);
  EXPECT_EQ(message.GetSubject(), QString());
}

// The body is decoded when its item is asked for, not while loading (the accessors never ask).
TEST(OxMSGFile, RtfBodyIsDecodedWhenAskedFor) {
  TMsgBuilder builder;
  builder.Root().Binary(PR_RTF_COMPRESSED,
                        QByteArray::fromHex("1a0000001c0000004c5a4675e2d44b51410004205758595a0d6e7d010eb0"));
  builder.Root().Unicode(PR_SUBJECT_W, QStringLiteral("Angebot"));
  TOxMSGTreeFile message;
  int decoded = 0;
  // Counts decodes through the hook. Loading and GetSubject leave the count at 0, and
  // MessageFormat is already mfRTF before any lookup. Looking up the PR_RTF_COMPRESSED item calls
  // the hook exactly once.
  message.OnDecompressRTF = [&decoded](TMSGProperty&, TStream&, int32_t, QString&) { ++decoded; };
  Load(message, builder);
  EXPECT_EQ(message.GetSubject(), QStringLiteral("Angebot"));
  EXPECT_EQ(decoded, 0);
  EXPECT_EQ(message.Properties().MessageFormat, TOxMessageFormat::mfRTF);
  ASSERT_TRUE(message.Properties().GetPropertyByTag(PR_RTF_COMPRESSED, false, false));
  EXPECT_EQ(decoded, 1);
  // With the hook cleared, the next lookup decodes with the built-in decoder, giving the RTF text
  // of the compressed example.
  message.OnDecompressRTF = nullptr;
  Load(message, builder);
  const TMSGProperty* body = message.Properties().GetPropertyByTag(PR_RTF_COMPRESSED, false, false);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->AsString(), QStringLiteral("{\\rtf1 WXYZWXYZWXYZWXYZWXYZ}"));
  EXPECT_EQ(message.Properties().MessageFormat, TOxMessageFormat::mfRTF);
}

// True when every character is a hex digit of either case, and true for the empty string, since no
// character fails. "rsion1.0" is the last 8 characters of "__properties_version1.0", so that
// element is never taken for a tag.
TEST(OxMSGFile, IsDigitTestsHexadecimalDigits) {
  EXPECT_TRUE(TOxMSGFile::IsDigit(u"0037001F"));
  EXPECT_TRUE(TOxMSGFile::IsDigit(u"abcdef09"));
  EXPECT_TRUE(TOxMSGFile::IsDigit(u""));
  EXPECT_FALSE(TOxMSGFile::IsDigit(u"rsion1.0"));
  EXPECT_FALSE(TOxMSGFile::IsDigit(u"0037001G"));
}

// The first To recipient, from the recipient storages (MS-OXMSG 2.2.1), else from PR_DISPLAY_TO;
// both loads answer alike.
TEST(OxMSGFile, FirstRecipient) {
  const QString x500 = QStringLiteral("/O=ORG/OU=EXCHANGE ADMINISTRATIVE GROUP/CN=RECIPIENTS/CN=CHEF");
  using TAddress = std::optional<mime::TMailAddress>;
  struct TCase {
    const char* Name;
    std::function<void(TMsgBuilder::TScope&)> Setup;
    TAddress Expected;
  };
  // The first recipient whose type is To, ignoring a flag bit above the type, or that has no type
  // at all. With SMTP as address type, PR_EMAIL_ADDRESS is the address; with EX, PR_SMTP_ADDRESS
  // is used, or an empty address when it is missing. PR_DISPLAY_TO serves only when the To storage
  // has no name, and its first non-blank entry is taken, "Anna Berg" from " ; Anna Berg; Carl". A
  // To storage with no values gives an empty address, while no To at all gives nullopt.
  const TCase cases[] = {
      {"smtp_recipient",
       [](auto& m) {
         m.Recipient()
             .Long(PR_RECIPIENT_TYPE, RecipientTypeTo)
             .Unicode(PR_DISPLAY_NAME_W, QStringLiteral("Anna Berg"))
             .Unicode(PR_ADDRTYPE_W, QStringLiteral("SMTP"))
             .Unicode(PR_EMAIL_ADDRESS_W, QStringLiteral("anna@example.com"));
       },
       mime::TMailAddress{QStringLiteral("Anna Berg"), QStringLiteral("anna@example.com")}},
      {"exchange_recipient_smtp_address",
       [&](auto& m) {
         m.Recipient()
             .Long(PR_RECIPIENT_TYPE, RecipientTypeTo)
             .Unicode(PR_DISPLAY_NAME_W, QStringLiteral("Chef"))
             .Unicode(PR_ADDRTYPE_W, QStringLiteral("EX"))
             .Unicode(PR_EMAIL_ADDRESS_W, x500)
             .Unicode(PR_SMTP_ADDRESS_W, QStringLiteral("chef@example.com"));
       },
       mime::TMailAddress{QStringLiteral("Chef"), QStringLiteral("chef@example.com")}},
      {"exchange_recipient_without_smtp_address",
       [&](auto& m) {
         m.Recipient()
             .Long(PR_RECIPIENT_TYPE, RecipientTypeTo)
             .Unicode(PR_DISPLAY_NAME_W, QStringLiteral("Chef"))
             .Unicode(PR_ADDRTYPE_W, QStringLiteral("EX"))
             .Unicode(PR_EMAIL_ADDRESS_W, x500);
       },
       mime::TMailAddress{QStringLiteral("Chef"), QString()}},
      {"ansi_name_in_the_message_code_page",
       [](auto& m) {
         m.Long(PR_MESSAGE_CODEPAGE, 1252);
         // The ANSI name is decoded in the message's code page 1252, so "J\xFCrgen" becomes
         // "Jürgen".
         m.Recipient().Long(PR_RECIPIENT_TYPE, RecipientTypeTo).Ansi(PR_DISPLAY_NAME_A, "J\xFCrgen");
       },
       mime::TMailAddress{QStringLiteral(u"Jürgen"), QString()}},
      {"cc_before_to",
       [](auto& m) {
         // The Cc storage comes first, and the search passes over it to the To storage after it.
         m.Recipient().Long(PR_RECIPIENT_TYPE, 2).Unicode(PR_DISPLAY_NAME_W, QStringLiteral("Carl"));
         m.Recipient().Long(PR_RECIPIENT_TYPE, RecipientTypeTo).Unicode(PR_DISPLAY_NAME_W, QStringLiteral("Anna"));
       },
       mime::TMailAddress{QStringLiteral("Anna"), QString()}},
      {"type_with_flags",  // MAPI_P1 | RecipientTypeTo
       [](auto& m) {
         m.Recipient().Long(PR_RECIPIENT_TYPE, 0x10000001).Unicode(PR_DISPLAY_NAME_W, QStringLiteral("Anna"));
       },
       mime::TMailAddress{QStringLiteral("Anna"), QString()}},
      {"no_type_is_to", [](auto& m) { m.Recipient().Unicode(PR_SMTP_ADDRESS_W, QStringLiteral("anna@example.com")); },
       mime::TMailAddress{QString(), QStringLiteral("anna@example.com")}},
      {"display_to_when_no_storage_names_one",
       [](auto& m) {
         m.Unicode(PR_DISPLAY_TO_W, QStringLiteral(" ; Anna Berg; Carl"));
         m.Recipient().Long(PR_RECIPIENT_TYPE, RecipientTypeTo);
       },
       mime::TMailAddress{QStringLiteral("Anna Berg"), QString()}},
      {"to_recipient_without_values", [](auto& m) { m.Recipient().Long(PR_RECIPIENT_TYPE, RecipientTypeTo); },
       mime::TMailAddress{}},
      {"only_cc",
       [](auto& m) { m.Recipient().Long(PR_RECIPIENT_TYPE, 2).Unicode(PR_DISPLAY_NAME_W, QStringLiteral("Carl")); },
       std::nullopt},
      {"none", [](auto&) {}, std::nullopt},
      // Only the first MaxRecipientsRead storages are looked at.
      {"to_beyond_the_bound",
       [](auto& m) {
         // MaxRecipientsRead Cc storages fill the bound. The To storage after them is never looked
         // at, so the result is nullopt.
         for (int i = 0; i < MaxRecipientsRead; ++i) m.Recipient().Long(PR_RECIPIENT_TYPE, 2);
         m.Recipient().Long(PR_RECIPIENT_TYPE, RecipientTypeTo).Unicode(PR_DISPLAY_NAME_W, QStringLiteral("Anna"));
       },
       std::nullopt},
  };
  for (const auto& c : cases) {
    TMsgBuilder builder;
    c.Setup(builder.Root());
    TOxMSGTreeFile whole;
    Load(whole, builder);
    TOxMSGFile asked;
    asked.LoadAskedValuesFromBytes(builder.Build());
    // Both loads are checked through the TOxMessage base, so the whole tree and the asked-values
    // load must give the same first recipient.
    for (const TOxMessage* message : {static_cast<const TOxMessage*>(&whole), static_cast<const TOxMessage*>(&asked)}) {
      const TAddress got = message->GetFirstRecipient();
      ASSERT_EQ(got.has_value(), c.Expected.has_value()) << c.Name;
      if (got) {
        EXPECT_EQ(got->Name, c.Expected->Name) << c.Name;
        EXPECT_EQ(got->Address, c.Expected->Address) << c.Name;
      }
    }
  }
}
