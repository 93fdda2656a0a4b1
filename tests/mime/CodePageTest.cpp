// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "mime/CodePage.h"

#include <gtest/gtest.h>
#include <iconv.h>

using namespace kavio::mime;

TEST(CodePage, DecodesWindowsCodePages) {
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    unsigned CodePage;
    QString Expected;
  };
  const TCase cases[] = {
      {"cp1252_umlauts_and_euro", QByteArray("M\xfcller \x80"), 1252, QStringLiteral(u"Müller €")},
      {"cp1251_cyrillic", QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2"), 1251, QStringLiteral(u"Привет")},
      {"cp932_japanese", QByteArray("\x93\xfa\x96\x7b"), 932, QStringLiteral(u"日本")},
      {"cp950_traditional", QByteArray("\xa4\xa4\xa4\xe5"), 950, QStringLiteral(u"中文")},
      {"utf8_65001", QByteArray("\xc3\xa4"), 65001, QStringLiteral(u"ä")},
      {"unknown_is_1252", QByteArray("\xe4"), 4711, QStringLiteral(u"ä")},
      {"truncated_sequence_replaced", QByteArray("az\x81"), 932, QStringLiteral(u"az\uFFFD")},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeCodePage(c.Bytes, c.CodePage), c.Expected) << c.Name;
}

// Plain ASCII text is decoded without iconv in the code pages that keep ASCII; iconv, made to
// run by one more byte, reads it the same.
TEST(CodePage, AsciiReadsAsIconvReadsIt) {
  QByteArray ascii;
  for (int c = 1; c < 0x80; ++c) ascii += char(c);
  for (const unsigned codePage : {874u, 936u, 949u, 950u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u,
                                  20127u, 28591u, 65001u}) {
    const QString viaIconv = DecodeCodePage(ascii + "\xff", codePage).chopped(1);
    EXPECT_EQ(DecodeCodePage(ascii, codePage), viaIconv) << codePage;
    EXPECT_EQ(viaIconv, QString::fromLatin1(ascii)) << codePage;
  }
}

// Windows-1252 is decoded from a table; iconv reads every byte the same (U+FFFD where it
// refuses one).
TEST(CodePage, Windows1252ReadsAsIconvReadsIt) {
  iconv_t cd = iconv_open("UTF-16LE", "CP1252");
  ASSERT_NE(cd, iconv_t(-1));
  QByteArray all;
  QString expected;
  for (int b = 1; b < 256; ++b) {
    char in = char(b);
    char16_t out = 0;
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(&out);
    size_t inLeft = 1, outLeft = 2;
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    all += char(b);
    expected += ok ? QChar(out) : QChar::ReplacementCharacter;
  }
  iconv_close(cd);
  EXPECT_EQ(DecodeCodePage(all, 1252), expected);
  EXPECT_EQ(expected.count(QChar::ReplacementCharacter), 5);
}

TEST(CodePage, AnsiCodePageOfLocale) {
  EXPECT_EQ(AnsiCodePageOfLocale(1031), 1252u);  // German
  EXPECT_EQ(AnsiCodePageOfLocale(1049), 1251u);  // Russian
  EXPECT_EQ(AnsiCodePageOfLocale(1041), 932u);   // Japanese
  EXPECT_EQ(AnsiCodePageOfLocale(1028), 950u);   // Chinese (Taiwan)
  EXPECT_EQ(AnsiCodePageOfLocale(2052), 936u);   // Chinese (PRC)
  EXPECT_EQ(AnsiCodePageOfLocale(0x0407), 1252u);
  EXPECT_EQ(AnsiCodePageOfLocale(0x7F), 0u);  // invariant: none
}

TEST(CodePage, Utf8OrWindows1252) {
  EXPECT_EQ(DecodeUtf8OrWindows1252("J\xc3\xbcrgen"), QStringLiteral(u"Jürgen"));
  EXPECT_EQ(DecodeUtf8OrWindows1252("J\xfcrgen"), QStringLiteral(u"Jürgen"));
  QString out;
  EXPECT_FALSE(DecodeCharset("x", "no-such-charset", out));
  EXPECT_TRUE(DecodeCharset("\xe4", "iso-8859-1", out));
  EXPECT_EQ(out, QStringLiteral(u"ä"));
}

// Conversion descriptors are kept between calls: each call must start in the initial state, and
// charsets beyond what is kept still convert.
TEST(CodePage, EveryConversionStartsAfresh) {
  QString out;
  // ISO-2022-JP left shifted into JIS X 0208 ("ESC $ B" without the "ESC ( B" back).
  ASSERT_TRUE(DecodeCharset("\x1b$B;3", "ISO-2022-JP", out));
  EXPECT_EQ(out, QStringLiteral(u"山"));
  ASSERT_TRUE(DecodeCharset("abc", "ISO-2022-JP", out));
  EXPECT_EQ(out, QStringLiteral("abc"));
  for (int i = 0; i < 40; ++i) EXPECT_FALSE(DecodeCharset("x", "x-no-such-charset-" + QByteArray::number(i), out)) << i;
  ASSERT_TRUE(DecodeCharset("\xa4", "ISO-8859-15", out));
  EXPECT_EQ(out, QStringLiteral(u"€"));
  EXPECT_EQ(DecodeCodePage("\xcf\xf0", 1251), QStringLiteral(u"Пр"));
}

// MIME charset names as mail writes them: through GMime's alias table, read by the decoder of
// the superset mail clients use; an unknown charset reads as UTF-8 when the bytes are UTF-8.
TEST(CodePage, MimeCharsetsAsMailWritesThem) {
  struct TCase {
    const char* Name;
    QByteArray Charset;
    QByteArray Bytes;
    QString Expected;
  };
  const TCase cases[] = {
      {"ks_c_5601_1987_is_cp949", "ks_c_5601-1987", "\x8c\x63\xb9\xe6", QStringLiteral(u"똠방")},
      {"gb2312_is_gb18030", "gb2312", "\x81\x30\x81\x30", QStringLiteral(u"\u0080")},
      {"latin1_alias", "latin1", "\xe4", QStringLiteral(u"ä")},
      {"iso_8859_1_is_cp1252", "ISO-8859-1", "\x80", QStringLiteral(u"€")},
      {"utf8_without_dash", "utf8", "\xc3\xa4", QStringLiteral(u"ä")},
      {"windows_1252", "windows-1252", "\x9c", QStringLiteral(u"œ")},
      {"unknown_utf8", "x-no-such-charset", "\xc3\xa4", QStringLiteral(u"ä")},
      {"unknown_not_utf8_is_1252", "x-no-such-charset", "\xe4", QStringLiteral(u"ä")},
      {"unknown_8bit_utf8", "unknown-8bit", "\xc3\xa4", QStringLiteral(u"ä")},
      {"empty_name", "", "\xe4", QStringLiteral(u"ä")},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeMimeCharset(c.Bytes, c.Charset), c.Expected) << c.Name;
}
