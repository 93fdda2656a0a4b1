// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "mime/MimeHeader.h"
#include "mime/Rfc2047.h"

#include <gtest/gtest.h>

using namespace kavio::mime;

namespace {

// Unlike the other test file's helper, every field must be given.
QDateTime Utc(int y, int mo, int d, int h, int mi, int s) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

}  // namespace

// Each case gives a raw header block and the From, Subject and Date expected after parsing; a
// default value means that field must come out empty or invalid.
TEST(MimeHeader, ParsesFromSubjectDate) {
  struct TCase {
    const char* Name;
    QByteArray Header;
    TMailAddress From;
    QString Subject;
    QDateTime Date;
  };
  // Among the rules pinned here: two-digit years 00 to 49 land in 20xx and 50 to 99 in 19xx, e.g.
  // 49 gives 2049 and 50 gives 1950; three digits add 1900, so 103 gives 2003. Zone names EST and
  // MEZ shift by -5 and +1 hours. Only the first Date counts, headers end at the first empty line,
  // a leading mbox "From " line is skipped, the first mailbox of a group is used, and a year
  // before 1601 gives no date.
  const TCase cases[] = {
      {"plain",
       "From: Hans Mueller <hans@example.org>\r\nSubject: Angebot\r\nDate: Tue, 3 Feb 2015 09:15:00 +0100\r\n\r\n",
       {"Hans Mueller", "hans@example.org"},
       "Angebot",
       Utc(2015, 2, 3, 8, 15, 0)},
      {"adjacent_b_words",
       "From: =?UTF-8?B?SsO8cmdlbg==?= =?UTF-8?B?IE3DvGxsZXI=?= <j@x.de>\n\n",
       {u8"Jürgen Müller", "j@x.de"},
       {},
       {}},
      {"adjacent_b_words_in_subject",
       "Subject: =?UTF-8?B?SsO8cmdlbg==?=\r\n =?UTF-8?B?IE3DvGxsZXI=?=\n\n",
       {},
       u8"Jürgen Müller",
       {}},
      {"q_word_latin1", "From: =?iso-8859-1?Q?M=FCller=2C_Hans?= <h@x.de>\n\n", {u8"Müller, Hans", "h@x.de"}, {}, {}},
      {"unknown_charset_is_1252", "Subject: =?x-unknown-thing?Q?Gr=FC=DFe?=\n\n", {}, u8"Grüße", {}},
      {"unknown_charset_utf8", "Subject: =?x-unknown-thing?B?R3LDvMOfZQ==?=\n\n", {}, u8"Grüße", {}},
      // Korean Outlook: Unified Hangul (CP949) under the name of KS C 5601, here with a syllable
      // (똠) that EUC-KR lacks.
      {"ks_c_5601_1987",
       "From: =?ks_c_5601-1987?B?sejDtrz2?= <kim@x.kr>\nSubject: =?ks_c_5601-1987?B?jGO55rCix88=?=\n\n",
       {u8"김철수", "kim@x.kr"},
       u8"똠방각하",
       {}},
      {"character_split_between_words",
       "From: =?UTF-8?B?SsM=?=\r\n =?utf-8?B?vHJnZW4=?= <j@x.de>\n\n",
       {u8"Jürgen", "j@x.de"},
       {},
       {}},
      {"character_split_between_q_words",
       "Subject: =?utf-8?Q?Gr=C3?= =?UTF-8?Q?=BC=C3?= =?UTF-8?Q?=9Fe?=\n\n",
       {},
       u8"Grüße",
       {}},
      {"folded_display_name", "From: Hans\r\n\tMueller <h@x.de>\r\n\r\n", {"Hans Mueller", "h@x.de"}, {}, {}},
      {"blanks_in_display_name", "From: Hans \t  Mueller\r\n <h@x.de>\n\n", {"Hans Mueller", "h@x.de"}, {}, {}},
      {"quoted_name_keeps_inside",
       "From: \"Hans\r\n\tMueller  Jr\" <h@x.de>\n\n",
       {"Hans\tMueller  Jr", "h@x.de"},
       {},
       {}},
      {"open_words_without_end",
       "Subject: " + QByteArray("=?").repeated(1000) + " =?UTF-8?Q?x?=\n\n",
       {},
       QString("=?").repeated(1000) + " x",
       {}},
      {"raw_utf8",
       "From: J\xc3\xbcrgen <j@x.de>\nSubject: Gr\xc3\xbc\xc3\x9f"
       "e\n\n",
       {u8"Jürgen", "j@x.de"},
       u8"Grüße",
       {}},
      {"raw_1252",
       "From: J\xfcrgen <j@x.de>\nSubject: Gr\xfc\xdf"
       "e\n\n",
       {u8"Jürgen", "j@x.de"},
       u8"Grüße",
       {}},
      {"group_first_member", "From: Team: Anna <anna@x.de>, Bert <b@x.de>;\n\n", {"Anna", "anna@x.de"}, {}, {}},
      {"empty_group_then_mailbox", "From: undisclosed-recipients:;, Bert <b@x.de>\n\n", {"Bert", "b@x.de"}, {}, {}},
      {"address_only", "From: info.service@shop\n\n", {"", "info.service@shop"}, {}, {}},
      {"missing_from", "Subject: x\n\n", {}, "x", {}},
      {"empty_from", "From: \n\n", {}, {}, {}},
      {"folded_and_case",
       "FROM: \"Dr. Hans\"\r\n\t<dr@x.de>\r\ndate: 3 Feb 2015\r\n 09:15:00 +0000\r\n\r\n",
       {"Dr. Hans", "dr@x.de"},
       {},
       Utc(2015, 2, 3, 9, 15, 0)},
      {"first_of_two_dates",
       "Date: 1 Jan 2001 00:00:00 +0000\nDate: 1 Jan 2002 00:00:00 +0000\n\n",
       {},
       {},
       Utc(2001, 1, 1, 0, 0, 0)},
      {"obs_two_digit_year_49", "Date: 1 Jan 49 00:00:00 +0000\n\n", {}, {}, Utc(2049, 1, 1, 0, 0, 0)},
      {"obs_two_digit_year_50", "Date: 1 Jan 50 00:00:00 +0000\n\n", {}, {}, Utc(1950, 1, 1, 0, 0, 0)},
      {"obs_two_digit_year_69", "Date: Wed, 1 Jan 69 12:00:00 +0000\n\n", {}, {}, Utc(1969, 1, 1, 12, 0, 0)},
      {"obs_three_digit_year", "Date: 1 Jan 103 00:00:00 +0000\n\n", {}, {}, Utc(2003, 1, 1, 0, 0, 0)},
      {"zone_name_est", "Date: Tue, 3 Feb 2015 09:15:00 EST\n\n", {}, {}, Utc(2015, 2, 3, 14, 15, 0)},
      {"zone_name_mez", "Date: Tue, 3 Feb 2015 09:15:00 MEZ\n\n", {}, {}, Utc(2015, 2, 3, 8, 15, 0)},
      {"unreadable_date", "Date: gestern\n\n", {}, {}, {}},
      {"year_before_1601", "Date: 1 Jan 1500 00:00:00 +0000\n\n", {}, {}, {}},
      {"comment_after_zone", "Date: Tue, 3 Feb 2015 09:15:00 +0100 (CET)\n\n", {}, {}, Utc(2015, 2, 3, 8, 15, 0)},
      {"dashed_date", "Date: 3-Feb-2015 09:15 +0000\n\n", {}, {}, Utc(2015, 2, 3, 9, 15, 0)},
      {"empty_date", "Date:\n\n", {}, {}, {}},
      {"headers_end_at_empty_line", "Subject: a\n\nFrom: body@x.de\nDate: 1 Jan 2001 00:00:00 +0000\n", {}, "a", {}},
      {"mbox_from_line_skipped", "From nobody Thu Jan  1 00:00:00 1970\nFrom: a@b.c\n\n", {"", "a@b.c"}, {}, {}},
      {"no_empty_line", "Subject: only", {}, "only", {}},
      {"empty", "", {}, {}, {}},
  };
  // A new TIdMessage is used for each case, so no value parsed in one case can survive into the
  // next.
  for (const auto& c : cases) {
    TIdMessage message;
    message.LoadHeaders(c.Header);
    // Name and address are compared separately so a failure shows which half differs.
    EXPECT_EQ(message.From().Name, c.From.Name) << c.Name;
    EXPECT_EQ(message.From().Address, c.From.Address) << c.Name;
    EXPECT_EQ(message.Subject(), c.Subject) << c.Name;
    EXPECT_EQ(message.Date(), c.Date) << c.Name;
  }
}

// A Date value is a date only when day, time and zone are all read; nothing is guessed.
TEST(MimeHeader, DatesAreReadWholeOrNotAtAll) {
  struct TCase {
    const char* Name;
    QByteArray Value;
    QDateTime Expected;  // invalid: no date
  };
  // Every accepted case denotes this instant; for example 09:15 +0100 and 01:15 PDT (UTC-7) are
  // both 08:15 UTC.
  const QDateTime t0815 = Utc(2015, 2, 3, 8, 15, 0);
  // A leap second 60 is read as 59; offsets up to ±14 hours are accepted, while +1401, minute 60,
  // missing zones, unsigned or three-digit offsets and ambiguous names such as IST are refused.
  // local_year_9999 at 22:00 UTC stays in year 9999 even one hour ahead, while local_year_10000
  // reaches 00:30 UTC on 1 Jan 10000 and is refused.
  const TCase cases[] = {
      {"rfc5322", "Tue, 3 Feb 2015 09:15:00 +0100", t0815},
      {"fraction_of_second", "Tue, 3 Feb 2015 09:15:00.123 +0100", t0815},
      {"colon_in_offset", "Tue, 3 Feb 2015 09:15:00 +01:00", t0815},
      {"without_seconds", "3 Feb 2015 09:15 +0100", t0815},
      {"full_month_name", "3 February 2015 09:15:00 +0100", t0815},
      {"numeric_zone_then_name", "Tue, 3 Feb 2015 09:15:00 +0100 CET", t0815},
      {"zone_cet", "Tue, 3 Feb 2015 09:15:00 CET", t0815},
      {"zone_mez", "Tue, 3 Feb 2015 09:15:00 mez", t0815},
      {"zone_cest", "Tue, 3 Feb 2015 10:15:00 CEST", t0815},
      {"zone_mesz", "Tue, 3 Feb 2015 10:15:00 MESZ", t0815},
      {"zone_eet", "Tue, 3 Feb 2015 10:15:00 EET", t0815},
      {"zone_eest", "Tue, 3 Feb 2015 11:15:00 EEST", t0815},
      {"zone_wet", "Tue, 3 Feb 2015 08:15:00 WET", t0815},
      {"zone_west", "Tue, 3 Feb 2015 09:15:00 WEST", t0815},
      {"zone_gmt", "Tue, 3 Feb 2015 08:15:00 GMT", t0815},
      {"zone_ut", "Tue, 3 Feb 2015 08:15:00 UT", t0815},
      {"zone_z", "Tue, 3 Feb 2015 08:15:00 Z", t0815},
      {"zone_pdt", "Tue, 3 Feb 2015 01:15:00 PDT", t0815},
      {"leap_second", "31 Dec 2016 23:59:60 +0000", Utc(2016, 12, 31, 23, 59, 59)},
      {"offset_14_hours", "3 Feb 2015 22:15:00 +1400", t0815},
      {"offset_minus_14_hours", "2 Feb 2015 18:15:00 -1400", t0815},
      {"local_year_9999", "31 Dec 9999 22:00:00 +0000", Utc(9999, 12, 31, 22, 0, 0)},
      {"dotted_time", "Tue, 3 Feb 2015 09.15.00 +0100", {}},
      {"three_digit_offset", "Tue, 3 Feb 2015 09:15:00 +100", {}},
      {"unsigned_offset", "Tue, 3 Feb 2015 09:15:00 0100", {}},
      {"offset_beyond_14_hours", "Tue, 3 Feb 2015 09:15:00 +1401", {}},
      {"offset_minutes_60", "Tue, 3 Feb 2015 09:15:00 +0160", {}},
      {"no_zone", "Tue, 3 Feb 2015 09:15:00", {}},
      {"no_time", "Tue, 3 Feb 2015 +0100", {}},
      {"ambiguous_zone_name", "Tue, 3 Feb 2015 09:15:00 IST", {}},
      {"military_zone_letter", "Tue, 3 Feb 2015 09:15:00 A", {}},
      {"asctime", "Tue Feb  3 09:15:00 2015", {}},
      {"iso_8601", "2015-02-03T09:15:00+01:00", {}},
      {"fraction_without_seconds", "3 Feb 2015 09:15.5 +0100", {}},
      {"hour_24", "3 Feb 2015 24:00:00 +0000", {}},
      {"february_30", "30 Feb 2015 09:15:00 +0000", {}},
      {"trailing_words", "3 Feb 2015 09:15:00 +0100 CET extra", {}},
      {"open_comment", "3 Feb 2015 09:15:00 +0100 (CET", {}},
      {"year_of_many_digits", "3 Feb 99999999999999 09:15:00 +0100", {}},
      {"local_year_10000", "31 Dec 9999 23:30:00 -0100", {}},  // 01.01.10000 01:30 in Berlin
  };
  // ParseMailDate is given only the field value, without a "Date:" prefix.
  for (const auto& c : cases) EXPECT_EQ(ParseMailDate(c.Value), c.Expected) << c.Name;
}

// The plain sender forms are read without GMime; they must come out as GMime reads them.
TEST(MimeHeader, PlainSendersReadAsGMimeReadsThem) {
  // Sender forms that the plain parser handles itself: bare and angled addresses, quoted and
  // encoded names, dotted names, odd local parts, a trailing comment, and a list of two mailboxes.
  const QByteArray values[] = {
      "hans@example.org",
      "<hans@example.org>",
      "Hans Mueller <hans.mueller@mail.example.org>",
      "Hans Mueller<h@x.de>",
      "O'Brien-Smith <o_brien+tag@x-y.ie>",
      "\"Mueller, Hans (HM)\" <h@x.de>",
      "\"Dr. Hans\" <dr@x.de>",
      "=?UTF-8?B?SsO8cmdlbiBNw7xsbGVy?= <j@x.de>",
      "=?utf-8?q?J=C3=BCrgen?= <j@x.de>",
      "Hans  Mueller <h@x.de>",
      "\" Hans \" <h@x.de>",
      "\"\" <h@x.de>",
      "Dr. Hans <h@x.de>",
      "Dr. Hans Mueller <h@x.de>",
      ".Hans. <h@x.de>",
      "H.. M <h@x.de>",
      "Hans . M. <h@x.de>",
      "Mueller, Hans <h@x.de>",
      "a..b@x.de",
      ".a@x.de",
      "a@x.de.",
      "a@x",
      "Hans <a@x.de> (Kommentar)",
      "Anna <a@x.de>, Bert <b@x.de>",
  };
  // For each value the plain parser must return exactly what the GMime parser returns, including
  // for the first mailbox of a list.
  for (const QByteArray& value : values)
    EXPECT_EQ(ParseFirstMailbox(value), ParseFirstMailboxGMime(value)) << value.constData();
}

// GMime gives a domain in IDNA form as Unicode; the address is read as the mail writes it, on
// both paths.
TEST(MimeHeader, AddressesAreReadAsWritten) {
  struct TCase {
    const char* Name;
    QByteArray Value;
    TMailAddress Expected;
  };
  // Neither path may turn an xn-- domain into Unicode or change its case, and a raw UTF-8 domain
  // is kept as UTF-8.
  const TCase cases[] = {
      // Found by the mail-header fuzzer: a domain that looks like IDNA but is none.
      {"crash_punycode_lookalike_domain", "Fro@xn--examp", {"", "Fro@xn--examp"}},
      {"idna_domain", "a@xn--mller-kva.de", {"", "a@xn--mller-kva.de"}},
      {"idna_domain_in_angles", "Hans <a@xn--mller-kva.de>", {"Hans", "a@xn--mller-kva.de"}},
      {"idna_domain_upper_case", "a@XN--MLLER-KVA.DE", {"", "a@XN--MLLER-KVA.DE"}},
      {"idna_domain_with_comment", "Hans <a@xn--examp.de> (Kommentar)", {"Hans", "a@xn--examp.de"}},
      {"idna_domain_after_lookalike_in_name",
       "\"x@xn--mller-kva.de\" <a@xn--examp.de>",
       {"x@xn--mller-kva.de", "a@xn--examp.de"}},
      {"utf8_domain", "a@m\xc3\xbcller.de", {"", u8"a@müller.de"}},
      {"utf8_and_idna_labels", "a@m\xc3\xbcller.xn--p1ai", {"", u8"a@müller.xn--p1ai"}},
  };
  // Both parsers are checked against the same expectation, not merely against each other.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseFirstMailbox(c.Value), c.Expected) << c.Name;
    EXPECT_EQ(ParseFirstMailboxGMime(c.Value), c.Expected) << c.Name;
  }
}

TEST(MimeHeader, GeneratedBlockReadsBackTheSameValues) {
  struct TCase {
    const char* Name;
    QString Subject;
    QDateTime Date;
    QString Sender;
    QString Address;
  };
  // Four repeats give a long non-ASCII subject that cannot fit in one encoded word or one line, so
  // folding and splitting are exercised.
  const QString longSubject = QString(u8"Größenänderung der Anlagen für das nächste Treffen ").repeated(4);
  // Names and addresses with specials, text that looks like an encoded word, and addresses that
  // are no dot-atom must all come back unchanged, as must an empty sender, a missing date and a
  // date from 1870.
  const TCase cases[] = {
      {"ascii", "Angebot", Utc(2015, 2, 3, 8, 15, 0), "Hans Mueller", "hans@example.org"},
      {"umlauts", u8"Grüße aus Köln", Utc(2015, 7, 1, 22, 30, 0), u8"Jürgen Müller", "j@x.de"},
      {"long_non_ascii_subject", longSubject, Utc(2015, 2, 3, 8, 15, 0), "A", "a@x.de"},
      {"cjk_and_emoji", u8"會議 😀", Utc(2020, 2, 29, 23, 59, 59), u8"王小明", "wang@x.tw"},
      {"quotes_and_specials", "Re: \"x\" <y>, z; (c)", Utc(2001, 1, 1, 0, 0, 0), "Mueller, Hans \"HM\"", "hm@x.de"},
      {"looks_like_encoded_word", "=?UTF-8?B?SGFsbG8=?=", Utc(2001, 1, 1, 0, 0, 0), "=?x?", "a@x.de"},
      {"address_looks_like_encoded_word", "s", Utc(2001, 1, 1, 0, 0, 0), "A", u8"=?ü?B?SGFsbG8=?=@x.de"},
      {"x500_address", "s", Utc(2001, 1, 1, 0, 0, 0), "Exchange User",
       "/O=First Organization/OU=Exchange Administrative Group (FYDIBOHF23SPDLT)/CN=RECIPIENTS/CN=USER"},
      // Addresses that match no dot-atom, which GMime reads as none or as another in angles.
      {"address_ending_in_a_dot", "s", Utc(2001, 1, 1, 0, 0, 0), "", "Hans@example."},
      {"local_part_ending_in_a_dot", "s", Utc(2001, 1, 1, 0, 0, 0), "A", "a.@x.de"},
      {"two_dots_in_the_domain", "s", Utc(2001, 1, 1, 0, 0, 0), "A", "a@x..de"},
      {"colon_in_the_domain", "s", Utc(2001, 1, 1, 0, 0, 0), "A", "a@x.de:25"},
      {"domain_literal", "s", Utc(2001, 1, 1, 0, 0, 0), "A", "a@[192.0.2.1]"},
      {"no_sender", "s", Utc(2001, 1, 1, 0, 0, 0), "", ""},
      {"name_without_address", "s", Utc(2001, 1, 1, 0, 0, 0), "Nur Name", ""},
      {"no_date", "s", QDateTime(), "A", "a@x.de"},
      {"local_mean_time_long_ago", "s", Utc(1870, 1, 1, 0, 0, 0), "A", "a@x.de"},
      {"empty_subject", "", Utc(2001, 1, 1, 0, 0, 0), "A", "a@x.de"},
  };
  for (const auto& c : cases) {
    // Each block is generated and parsed back; round-tripping is the only check on how values are
    // quoted or encoded.
    const QByteArray block = GenerateHeaderBlock(c.Subject, c.Date, c.Sender, c.Address);
    // The block must end with the empty line that closes the headers.
    EXPECT_TRUE(block.endsWith("\r\n\r\n")) << c.Name;
    // A Date line appears only for a valid date; the leading CRLF means Date is never the first
    // line.
    EXPECT_EQ(block.contains("\r\nDate: "), c.Date.isValid()) << c.Name;
    TIdMessage message;
    message.LoadHeaders(block);
    // On failure the generated block is printed alongside the case name.
    EXPECT_EQ(message.Subject(), c.Subject) << c.Name << "\n" << block.constData();
    EXPECT_EQ(message.Date(), c.Date) << c.Name << "\n" << block.constData();
    EXPECT_EQ(message.From().Name, c.Sender) << c.Name << "\n" << block.constData();
    EXPECT_EQ(message.From().Address, c.Address) << c.Name << "\n" << block.constData();
  }
}

// The offset printed is the local one in force at that instant: +0100 in February and +0200 in
// July, so 22:30 UTC on 1 July becomes Thu, 02 Jul 00:30.
TEST(MimeHeader, DateIsWrittenWithTheOffsetInForceAtThatInstant) {
  EXPECT_EQ(FormatMailDate(Utc(2015, 2, 3, 8, 15, 0)), QByteArray("Tue, 03 Feb 2015 09:15:00 +0100"));
  EXPECT_EQ(FormatMailDate(Utc(2015, 7, 1, 22, 30, 0)), QByteArray("Thu, 02 Jul 2015 00:30:00 +0200"));
  // The ends of the name tables.
  EXPECT_EQ(FormatMailDate(Utc(2023, 12, 31, 12, 0, 5)), QByteArray("Sun, 31 Dec 2023 13:00:05 +0100"));
  // The local offset carries the instant past midnight on New Year's Eve, so day, month and year
  // all roll over to Mon, 01 Jan 2024.
  EXPECT_EQ(FormatMailDate(Utc(2023, 12, 31, 23, 0, 0)), QByteArray("Mon, 01 Jan 2024 00:00:00 +0100"));
}

// Every encoded word stays within 75 characters and uses B-encoded UTF-8, and decoding the joined
// words gives back the original text.
TEST(Rfc2047, EncodedWordsStayWithinTheirLength) {
  // 120 non-ASCII characters are far too many for one word, so the encoder has to split them,
  // separated here by spaces.
  const QByteArray words = EncodeWords(QString(u8"äöü").repeated(40), " ");
  for (const QByteArray& word : words.split(' ')) {
    EXPECT_LE(word.size(), 75);
    EXPECT_TRUE(word.startsWith("=?UTF-8?B?"));
  }
  EXPECT_EQ(DecodeUnstructured(words), QString(u8"äöü").repeated(40));
  // An emoji (a surrogate pair) is never split between words.
  const QString emoji = QString(u8"😀").repeated(30);
  // Thirty emoji use the default separator; a word ending in half a surrogate pair would not
  // decode back to the same string.
  EXPECT_EQ(DecodeUnstructured(EncodeWords(emoji)), emoji);
}
