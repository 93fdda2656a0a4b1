// SPDX-License-Identifier: GPL-3.0-or-later
#include "MsgBuilder.h"
#include "TestSupport.h"
#include "extract/TFormViewMail.h"
#include "mime/MimeHeader.h"
#include "msgfile/MapiTags.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

using namespace kavio;
using namespace kavio::msgfile;
using test::TMsgBuilder;

namespace {

// Builds an instant in UTC from calendar fields; leaving out the time gives noon, so a date-only
// call such as Utc(2015, 7, 3) is 2015-07-03 12:00:00 UTC.
QDateTime Utc(int AYear, int AMonth, int ADay, int AHour = 12, int AMinute = 0, int ASecond = 0) {
  return QDateTime(QDate(AYear, AMonth, ADay), QTime(AHour, AMinute, ASecond), Qt::UTC);
}

// Outcome of one read: Stream holds what GetMsgData_OxMsg produced, and Header is parsed from it
// only when Ok is true; otherwise it stays default-constructed.
struct TRead {
  bool Ok = false;
  QByteArray Stream;
  mime::TIdMessage Header;
};

// Writes the given bytes as mail.msg into a fresh temporary directory, reads that file, and parses
// the header block that comes back. The directory and file are removed when dir goes out of scope
// at return, so the file exists only during the call and only the copied-out stream survives.
TRead ReadMsg(const QByteArray& AFile) {
  QTemporaryDir dir;
  const QString path = test::WriteFile(dir.path(), QStringLiteral("mail.msg"), AFile);
  TRead read;
  extract::TFormViewMail viewMail;
  read.Ok = viewMail.GetMsgData_OxMsg(path, read.Stream);
  if (read.Ok) read.Header.LoadHeaders(read.Stream);
  return read;
}

}  // namespace

TEST(GetMsgDataOxMsg, WritesSubjectPlainSenderAndDate) {
  const QString x500 = QStringLiteral("/O=EXCHANGELABS/OU=EXCHANGE ADMINISTRATIVE GROUP/CN=RECIPIENTS/CN=HANS");
  struct TCase {
    const char* Name;
    std::function<void(TMsgBuilder::TScope&)> Setup;
    mime::TMailAddress From;
  };
  const TCase cases[] = {
      {"smtp_sender",
       [](auto& m) {
         m.Unicode(PR_SENT_REPRESENTING_NAME_W, QStringLiteral(u"Hans Müller"))
             .Unicode(PR_SENT_REPRESENTING_ADDRTYPE_W, QStringLiteral("SMTP"))
             .Unicode(PR_SENT_REPRESENTING_EMAIL_ADDRESS_W, QStringLiteral("hans@example.com"));
       },
       {QStringLiteral(u"Hans Müller"), QStringLiteral("hans@example.com")}},
      {"exchange_sender_smtp_address",
       [&](auto& m) {
         m.Unicode(PR_SENT_REPRESENTING_NAME_W, QStringLiteral("Hans Mueller"))
             .Unicode(PR_SENT_REPRESENTING_ADDRTYPE_W, QStringLiteral("EX"))
             .Unicode(PR_SENT_REPRESENTING_EMAIL_ADDRESS_W, x500)
             .Unicode(PR_SENT_REPRESENTING_SMTP_ADDRESS_W, QStringLiteral("hans@example.com"));
       },
       {QStringLiteral("Hans Mueller"), QStringLiteral("hans@example.com")}},
      {"exchange_sender_via_sender_smtp",
       [&](auto& m) {
         // The same Exchange sender in ANSI (8-bit) properties, with the SMTP address coming from
         // PR_SENDER_SMTP_ADDRESS_A rather than the sent-representing one.
         m.Ansi(PR_SENT_REPRESENTING_NAME_A, "Hans")
             .Ansi(PR_SENT_REPRESENTING_ADDRTYPE_A, "EX")
             .Ansi(PR_SENT_REPRESENTING_EMAIL_ADDRESS_A, x500.toLatin1())
             .Ansi(PR_SENDER_SMTP_ADDRESS_A, "hans@example.com");
       },
       {QStringLiteral("Hans"), QStringLiteral("hans@example.com")}},
      {"address_without_name",
       [](auto& m) { m.Unicode(PR_SENT_REPRESENTING_EMAIL_ADDRESS_W, QStringLiteral("hans@example.com")); },
       {QString(), QStringLiteral("hans@example.com")}},
  };
  // Each case gets its own builder, so sender properties from one case never reach the next.
  for (const auto& c : cases) {
    TMsgBuilder builder;
    builder.Root()
        .Unicode(PR_SUBJECT_W, QStringLiteral(u"Angebot für Привет €"))
        .FileTime(PR_CLIENT_SUBMIT_TIME, Utc(2015, 7, 3, 9, 15));
    // The case's sender properties are added to the same root that already holds the shared
    // subject and submit time.
    c.Setup(builder.Root());
    const TRead read = ReadMsg(builder.Build());
    ASSERT_TRUE(read.Ok) << c.Name;
    // On failure the whole generated header block is printed to show what the reader wrote.
    EXPECT_EQ(read.Header.From(), c.From) << c.Name << "\n" << read.Stream.toStdString();
    // Texts outside Windows-1252 come through: no 8-bit round trip.
    EXPECT_EQ(read.Header.Subject(), QStringLiteral(u"Angebot für Привет €")) << c.Name;
    // The Date header is expected to carry exactly PR_CLIENT_SUBMIT_TIME, here 09:15 UTC.
    EXPECT_EQ(read.Header.Date(), Utc(2015, 7, 3, 9, 15)) << c.Name;
  }
}

// Without any time property the block has no Date line at all rather than an empty or default one;
// the 1252 code page does not get in the way of the Unicode subject.
TEST(GetMsgDataOxMsg, NoTimeNoDateHeader) {
  TMsgBuilder builder;
  builder.Root().Unicode(PR_SUBJECT_W, QStringLiteral("Entwurf")).Long(PR_MESSAGE_CODEPAGE, 1252);
  const TRead read = ReadMsg(builder.Build());
  ASSERT_TRUE(read.Ok);
  EXPECT_FALSE(read.Stream.contains("Date:"));
  EXPECT_FALSE(read.Header.Date().isValid());
  EXPECT_EQ(read.Header.Subject(), QStringLiteral("Entwurf"));
}

// A read that fails must leave the caller's buffer exactly as it was.
TEST(GetMsgDataOxMsg, FailuresLeaveTheStream) {
  extract::TFormViewMail viewMail;
  QTemporaryDir dir;
  // An empty file and a plain text mail are both not compound files; the same path is overwritten
  // on each pass.
  for (const QByteArray& junk : {QByteArray(), QByteArray("From: a@b\r\n\r\n")}) {
    const QString path = test::WriteFile(dir.path(), QStringLiteral("junk.msg"), junk);
    QByteArray stream("what the caller had");
    EXPECT_FALSE(viewMail.GetMsgData_OxMsg(path, stream));
    EXPECT_EQ(stream, "what the caller had");
  }
  QByteArray stream("kept");
  // A path that does not exist and a path that is a directory both fail, and neither touches the
  // stream.
  EXPECT_FALSE(viewMail.GetMsgData_OxMsg(dir.path() + QStringLiteral("/missing.msg"), stream));
  EXPECT_FALSE(viewMail.GetMsgData_OxMsg(dir.path(), stream));  // a folder
  EXPECT_EQ(stream, "kept");
}

// Public sample files of other projects' test suites: the whole route on real files.
TEST(GetMsgDataOxMsg, SampleFiles) {
  // Tests are skipped rather than failed when the sample directory is absent.
  const QDir samples(test::Samples(QStringLiteral("msg")));
  if (!samples.exists()) GTEST_SKIP() << "no samples in " << samples.path().toStdString();
  // Only regular files ending in .msg, sorted by name, so the loop order is stable.
  const QStringList names = samples.entryList({QStringLiteral("*.msg")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(names.isEmpty()) << "no sample files in " << samples.path().toStdString();
  struct TExpected {
    QString Subject;
    QString Sender;  // name, else address
    QDateTime Date;
  };
  // What the samples' own tools show for them.
  const QMap<QString, TExpected> expected = {
      {"poi_58214_with_attachment.msg", {"Master mail", "Bertrand Beyssac", Utc(2015, 8, 5, 12, 2, 22)}},
      {"poi_blank.msg", {"", "", Utc(2007, 7, 3, 16, 34, 38)}},
      {"poi_chinese_traditional.msg",
       {QStringLiteral(u"Alfresco MSG format testing ( MSG 格式測試 )"), QStringLiteral(u"Tests Chang@FT (張毓倫)"),
        Utc(2011, 3, 29, 8, 52, 48)}},
      {"poi_cyrillic_message.msg",
       {QStringLiteral(u"Автоматический ответ подсистемы обмена данными ФГУП \"Почта России\"."), "no-reply@niips.ru",
        Utc(2010, 5, 18, 7, 38, 39)}},
      {"poi_example_received_unicode.msg",
       {"This is a test message please ignore", "Mike Farman", Utc(2010, 1, 11, 16, 25, 7)}},
      {"poi_msgclassappointment.msg", {"Quick brown fox", "Allison, Timothy B.", Utc(2017, 2, 28, 18, 42, 23)}},
      {"poi_quick.msg", {"Test the content transformer", "Kevin Roast", Utc(2007, 6, 14, 9, 42, 53)}},
      {"poi_simple_test_msg.msg", {"test message", "Travis Ferguson", Utc(2007, 7, 6, 5, 27, 17)}},
  };
  // One reader object reads every sample in turn, so state left by one file must not spoil the
  // next.
  extract::TFormViewMail viewMail;
  // Counts files whose header has a subject, a sender name and a valid date.
  int withAll = 0;
  for (const QString& name : names) {
    QByteArray stream;
    ASSERT_TRUE(viewMail.GetMsgData_OxMsg(samples.filePath(name), stream)) << name.toStdString();
    mime::TIdMessage header;
    header.LoadHeaders(stream);
    if (!header.Subject().isEmpty() && !header.From().Name.isEmpty() && header.Date().isValid()) ++withAll;
    // Files without an entry in the table only have to be readable; listed ones are checked field
    // by field.
    if (expected.contains(name)) {
      const TExpected& e = expected[name];
      EXPECT_EQ(header.Subject(), e.Subject) << name.toStdString();
      EXPECT_EQ(header.From().Name.isEmpty() ? header.From().Address : header.From().Name, e.Sender)
          << name.toStdString();
      EXPECT_EQ(header.Date(), e.Date) << name.toStdString();
    }
  }
  // At least 6 samples must yield all three fields; poi_blank, with its empty subject and sender,
  // is one that cannot.
  EXPECT_GE(withAll, 6);
}

// The first To recipient goes into the header block as To; one the message has but cannot name
// is a To without mailbox, which a name template reports as unreadable.
TEST(GetMsgDataOxMsg, WritesTheFirstRecipient) {
  // HasTo is checked apart from To, since an unreadable recipient gives a To line whose mailbox is
  // empty.
  struct TCase {
    const char* Name;
    std::function<void(TMsgBuilder::TScope&)> Setup;
    bool HasTo;
    mime::TMailAddress To;
  };
  const TCase cases[] = {
      {"name_and_address",
       [](auto& m) {
         // A To recipient with both name and SMTP address; the comma in the name must survive the
         // To header.
         m.Recipient()
             .Long(PR_RECIPIENT_TYPE, RecipientTypeTo)
             .Unicode(PR_DISPLAY_NAME_W, QStringLiteral(u"Jürgen Müller, Vertrieb"))
             .Unicode(PR_SMTP_ADDRESS_W, QStringLiteral("j.mueller@example.com"));
       },
       true,
       {QStringLiteral(u"Jürgen Müller, Vertrieb"), QStringLiteral("j.mueller@example.com")}},
      {"name_only",
       [](auto& m) { m.Unicode(PR_DISPLAY_TO_W, QStringLiteral("Anna Berg")); },
       true,
       {QStringLiteral("Anna Berg"), QString()}},
      {"unreadable", [](auto& m) { m.Recipient().Long(PR_RECIPIENT_TYPE, RecipientTypeTo); }, true, {}},
      {"none", [](auto& m) { m.Recipient().Long(PR_RECIPIENT_TYPE, 3); }, false, {}},
  };
  // Each case starts from a new builder holding only the subject, so the recipient setup is the
  // only difference.
  for (const auto& c : cases) {
    TMsgBuilder builder;
    builder.Root().Unicode(PR_SUBJECT_W, QStringLiteral("Angebot"));
    c.Setup(builder.Root());
    const TRead read = ReadMsg(builder.Build());
    ASSERT_TRUE(read.Ok) << c.Name;
    // The raw stream is printed on failure so the written To line can be seen.
    EXPECT_EQ(read.Header.HasTo(), c.HasTo) << c.Name << ": " << read.Stream.toStdString();
    EXPECT_EQ(read.Header.To().Name, c.To.Name) << c.Name << ": " << read.Stream.toStdString();
    EXPECT_EQ(read.Header.To().Address, c.To.Address) << c.Name;
    EXPECT_EQ(read.Header.Subject(), QStringLiteral("Angebot")) << c.Name;
  }
}
