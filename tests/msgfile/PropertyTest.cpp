// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "msgfile/MapiTags.h"
#include "msgfile/OxMessage.h"

#include <gtest/gtest.h>
#include <QTimeZone>
#include <QtEndian>

using namespace kavio;
using namespace kavio::msgfile;

namespace {

// Encodes the value as eight little-endian bytes, the layout used by both the value streams and
// the eight-byte slots of property entries.
QByteArray Le64(int64_t AValue) {
  QByteArray bytes(8, '\0');
  qToLittleEndian(AValue, bytes.data());
  return bytes;
}

// Builds the instant in UTC, so the expected instants do not depend on the zone the test runs in.
QDateTime Utc(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond) {
  return QDateTime(QDate(AYear, AMonth, ADay), QTime(AHour, AMinute, ASecond), Qt::UTC);
}

// FILETIME counts 100-nanosecond ticks from 1601-01-01 UTC: milliseconds times 10000 gives ticks,
// and the constant is the tick count from 1601 to 1970, so the Unix epoch maps to
// 116444736000000000.
int64_t FileTimeOf(const QDateTime& AInstant) { return AInstant.toMSecsSinceEpoch() * 10000 + 116444736000000000LL; }

// Decodes AValue as a whole value stream of ATag.
struct TDecoded {
  // The owner holds the property collection and the decoding hooks; Item points into that
  // collection, so it is only valid while Owner lives.
  TOxMSGFile Owner;
  TMSGProperty* Item = nullptr;
};

// The tag must be set before ApplyValue, because its low 16 bits choose how the stream is decoded;
// ABrLen is the size handed to the decoder, which may differ from the stream's real length.
void Decode(TDecoded& AResult, uint32_t ATag, const QByteArray& AValue, int32_t ABrLen) {
  AResult.Item = &AResult.Owner.Properties().Add();
  AResult.Item->TagID = ATag;
  TMemoryStream stream(AValue);
  AResult.Item->ApplyValue(stream, ABrLen);
}

}  // namespace

// Each case picks the decoder through the type in the tag's low word. A BrLen of 0 shows that
// fixed-size types read their own width, and long_from_short_stream shows that a 2-byte stream for
// a 4-byte long still yields 0x0201 and length 4. String8 drops one terminator ("Hallo", length
// 5), while Unicode keeps its trailing NUL and length 10. Currency stays 123456.0 rather than
// being scaled, the CLSID's first three groups are read little-endian, and an unknown type gives
// empty text.
TEST(ApplyValue, DecodesByType) {
  struct TCase {
    const char* Name;
    uint32_t Tag;
    QByteArray Bytes;
    int32_t BrLen;
    TMSGValue Expected;
    int32_t Length;
  };
  const TCase cases[] = {
      {"string8_drops_one_terminator", 0x0037001E, QByteArray("Hallo\0", 6), 6, TAnsiString{"Hallo", 0}, 5},
      {"unicode_keeps_its_terminator", 0x0037001F, QByteArray("a\0b\0c\0d\0\0\0", 10), 10,
       QString(QStringLiteral("abcd") + QChar(0)), 10},
      {"unicode_odd_byte_ignored", 0x0037001F, QByteArray("a\0b", 3), 3, QStringLiteral("a"), 3},
      {"long", 0x0E080003, QByteArray("\x10\x27\0\0", 4), 4, int32_t(10000), 4},
      {"short_without_size", 0x00170002, QByteArray("\x02\0", 2), 0, int16_t(2), 2},
      {"long_from_short_stream", 0x0E080003, QByteArray("\x01\x02", 2), 4, int32_t(0x0201), 4},
      {"boolean", 0x0E1B000B, QByteArray("\x01\0", 2), 0, true, 2},
      {"float_as_double", 0x00010004, QByteArray("\0\0\xc0\x3f", 4), 0, 1.5, 4},
      {"currency_not_divided", 0x00010006, Le64(123456), 0, 123456.0, 8},
      {"i8", 0x00010014, Le64(-5), 0, -5.0, 8},
      {"error", 0x0001000A, QByteArray("\x0f\x01\x04\x80", 4), 0, uint32_t(0x8004010F), 4},
      {"binary_keeps_zero_bytes", 0x00010102, QByteArray("\0a\0", 3), 3, QByteArray("\0a\0", 3), 3},
      {"clsid_in_registry_form", 0x00010048, QByteArray::fromHex("0b0d020000000000c000000000000046"), 16,
       QStringLiteral("{00020D0B-0000-0000-C000-000000000046}"), 16},
      {"other_type_is_empty_text", 0x000100FB, QByteArray("xyz"), 3, QString(), 3},
  };
  for (const auto& c : cases) {
    TDecoded decoded;
    Decode(decoded, c.Tag, c.Bytes, c.BrLen);
    // The case name is streamed into the failure message so a broken row can be identified in the
    // loop.
    EXPECT_EQ(decoded.Item->Value, c.Expected) << c.Name;
    EXPECT_EQ(decoded.Item->ValueLength, c.Length) << c.Name;
  }
}

TEST(ApplyValue, FileTimeBecomesLocalTimeAtThatInstant) {
  // TZ is Europe/Berlin: UTC+1 in February, UTC+2 in July, whatever the date of the test run.
  struct TCase {
    const char* Name;
    QDateTime Instant;
    QTime Local;
  };
  const TCase cases[] = {
      {"winter", Utc(2015, 2, 28, 11, 40, 20), QTime(12, 40, 20)},
      {"summer", Utc(2015, 7, 28, 11, 40, 20), QTime(13, 40, 20)},
  };
  // Both views are checked: Instant must round-trip the UTC input, and Local, a day count, must
  // show the zone's offset in effect on that date, +1 hour in February and +2 in July.
  for (const auto& c : cases) {
    TDecoded decoded;
    Decode(decoded, PR_CLIENT_SUBMIT_TIME, Le64(FileTimeOf(c.Instant)), 8);
    const auto* time = std::get_if<TMSGTime>(&decoded.Item->Value);
    ASSERT_TRUE(time) << c.Name;
    EXPECT_EQ(time->Instant, c.Instant) << c.Name;
    EXPECT_EQ(platform::DayCountToLocal(time->Local).time(), c.Local) << c.Name;
  }
  // Zero, the largest int64 and -1 each decode to a default TMSGTime instead of failing.
  for (const int64_t bad : {int64_t(0), std::numeric_limits<int64_t>::max(), int64_t(-1)}) {
    TDecoded decoded;
    Decode(decoded, PR_CLIENT_SUBMIT_TIME, Le64(bad), 8);
    EXPECT_EQ(decoded.Item->Value, TMSGValue(TMSGTime{})) << bad;
  }
}

// Every entry consumes exactly its 8-byte slot, whatever its type, so the next entry stays
// aligned. The item's tag is identifier << 16 | type, but some types are rewritten: 0x0010 becomes
// 0x0002, 0x0004 becomes 0x0005, 0x0008 becomes 0x001F, 0x000E becomes 0x0102, and a Unicode entry
// becomes type 0 with no value.
TEST(ApplyGeneralProperty, EveryEntryTakesItsEightByteSlot) {
  struct TCase {
    const char* Name;
    uint16_t Type;
    QByteArray Slot;
    uint32_t Tag;  // identifier 0x1234 with the type the item gets
    TMSGValue Expected;
    int32_t Length;
  };
  const TCase cases[] = {
      {"long", 0x0003, QByteArray("\x05\0\0\0", 4), 0x12340003, int32_t(5), 4},
      {"short", 0x0002, QByteArray("\xff\xff", 2), 0x12340002, int16_t(-1), 2},
      {"byte_types_as_short", 0x0010, QByteArray("\x07", 1), 0x12340002, uint8_t(7), 2},
      {"float_as_double", 0x0004, QByteArray("\0\0\xc0\x3f", 4), 0x12340005, 1.5, 4},
      {"currency", 0x0006, Le64(42), 0x12340006, TCurrency{42}, 8},
      {"boolean", 0x000B, QByteArray("\x01", 1), 0x1234000B, true, 1},
      {"counted_string_within_the_slot", 0x0008, QByteArray("\x03\0abc", 5), 0x1234001F, TAnsiString{"abc", 0}, 3},
      {"sixteen_byte_type_keeps_to_the_slot", 0x000E, QByteArray("12345678"), 0x12340102, QByteArray("12345678"), 8},
      {"unicode_entry_is_untyped", 0x001F, QByteArray("\x0a\0\0\0", 4), 0x12340000, QString(), 0},
      {"string8_entry_holds_the_size", 0x001E, QByteArray("\x0a\0\0\0", 4), 0x1234001E, QByteArray("\x0a\0\0\0", 4), 4},
      {"unconvertible_time", 0x0040, Le64(std::numeric_limits<int64_t>::max()), 0x12340040, TMSGTime{}, 8},
  };
  for (const auto& c : cases) {
    TOxMSGFile owner;
    TMSGProperty& item = owner.Properties().Add();
    QByteArray slot = c.Slot;
    // Pads the slot with zeros to 8 bytes; the trailing "next entry" bytes make any read past the
    // slot show up as a position other than 8.
    slot.resize(8, '\0');
    TMemoryStream stream(slot + QByteArray("next entry"));
    item.ApplyGeneralProperty(stream, 0x1234, c.Type);
    EXPECT_EQ(item.TagID, c.Tag) << c.Name;
    EXPECT_EQ(item.Value, c.Expected) << c.Name;
    EXPECT_EQ(item.ValueLength, c.Length) << c.Name;
    EXPECT_EQ(stream.Position(), 8) << c.Name;
  }
}

TEST(Properties, SearchesOneLevelThenDepthFirst) {
  TOxMSGFile owner;
  TMSGProperties& top = owner.Properties();
  TMSGProperty& branchA = top.Add();
  TMSGProperty& deepA = branchA.SubProperties().Add().SubProperties().Add();  // level 3 under A
  deepA.TagID = 0x00370040;
  deepA.Value = QStringLiteral("deep in A");
  TMSGProperty& branchB = top.Add();
  TMSGProperty& shallowB = branchB.SubProperties().Add();  // level 2 under B
  shallowB.TagID = 0x00370040;
  shallowB.Value = QStringLiteral("level 2 in B");
  TMSGProperty& typed = branchB.SubProperties().Add();
  typed.TagID = 0x0037001F;

  // The third argument turns on descent into sub-properties; without it nothing matches, since no
  // top-level item carries the tag.
  EXPECT_EQ(top.GetPropertyByTag(0x00370040, false, false), nullptr);
  // Branch A is searched to its full depth before branch B, so the level-3 item wins over B's
  // level-2 item.
  EXPECT_EQ(top.GetPropertyByTag(0x00370040, false, true), &deepA);  // branch A first, all of it
  // With the second argument true, only the identifier 0x0037 is compared, so the type 0x001E in
  // the query is ignored.
  EXPECT_EQ(top.GetPropertyByTag(0x0037001E, true, true), &deepA);   // by identifier
  EXPECT_EQ(top.GetPropertyByTag(0x0037001F, false, true), &typed);
  EXPECT_EQ(top.GetPropertyAsString(0x00370040, false, true), QStringLiteral("deep in A"));
  // A tag that is not found yields an empty string, not an error.
  EXPECT_EQ(top.GetPropertyAsString(0x00990040, false, true), QString());
  EXPECT_TRUE(top.IsMainProperties());
  EXPECT_FALSE(branchB.SubProperties().IsMainProperties());
  EXPECT_EQ(&shallowB.Collection(), &branchB.SubProperties());
  EXPECT_EQ(branchB.SubProperties().ParentProperty(), &branchB);
}

// Applying a body tag sets MessageFormat. HTML outranks text and RTF outranks HTML, and a later
// plain-text body does not lower the format.
TEST(Properties, BodyKindAndClear) {
  TOxMSGFile owner;
  TMSGProperties& props = owner.Properties();
  const auto apply = [&](uint32_t ATag) {
    TMSGProperty& item = props.Add();
    item.TagID = ATag;
    TMemoryStream stream(QByteArray("x"));
    item.ApplyValue(stream, 1);
  };
  apply(PR_BODY_A);
  EXPECT_EQ(props.MessageFormat, TOxMessageFormat::mfText);
  apply(PR_BODY_HTML);
  apply(PR_BODY_W);  // text never replaces HTML or RTF
  EXPECT_EQ(props.MessageFormat, TOxMessageFormat::mfHTML);
  apply(PR_RTF_COMPRESSED);
  EXPECT_EQ(props.MessageFormat, TOxMessageFormat::mfRTF);
  // Clear empties the collection and also resets the detected format to mfUnknown.
  props.Clear();
  EXPECT_EQ(props.Count(), 0);
  EXPECT_EQ(props.MessageFormat, TOxMessageFormat::mfUnknown);
}

TEST(Properties, CompressedRtfValue) {
  const QByteArray example = QByteArray::fromHex("1a0000001c0000004c5a4675e2d44b51410004205758595a0d6e7d010eb0");
  {
    TDecoded decoded;
    Decode(decoded, PR_RTF_COMPRESSED, example, int32_t(example.size()));
    EXPECT_EQ(decoded.Item->Value, TMSGValue(QStringLiteral("{\\rtf1 WXYZWXYZWXYZWXYZWXYZ}")));
    // ValueLength is the length of the decompressed text, 28 characters, not the 30 input bytes.
    EXPECT_EQ(decoded.Item->ValueLength, 28);
  }
  {
    // Only the 16-byte header is present, so no data follows it to decompress.
    TDecoded decoded;  // 16 bytes or fewer: an empty byte string of length 0
    Decode(decoded, PR_RTF_COMPRESSED, example.left(16), 16);
    EXPECT_EQ(decoded.Item->Value, TMSGValue(QByteArray()));
    EXPECT_EQ(decoded.Item->ValueLength, 0);
  }
  {
    TDecoded decoded;  // the hook replaces the decoder
    int calls = 0;
    // When the hook is set, it receives the declared size and its result replaces the built-in
    // decoder; ValueLength then becomes that size, 30.
    decoded.Owner.OnDecompressRTF = [&](TMSGProperty&, TStream&, int32_t ASize, QString& AResult) {
      ++calls;
      AResult = QStringLiteral("decoded elsewhere, %1 bytes").arg(ASize);
    };
    Decode(decoded, PR_RTF_COMPRESSED, example, int32_t(example.size()));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(decoded.Item->Value, TMSGValue(QStringLiteral("decoded elsewhere, 30 bytes")));
    EXPECT_EQ(decoded.Item->ValueLength, 30);
  }
}

// In these cases, names containing a space with a non-ASCII letter, a comma, a dot or a colon are
// wrapped in double quotes, while a bare ASCII word is returned unchanged.
TEST(Properties, NormalizedName) {
  EXPECT_EQ(GetNormalizedName(QStringLiteral(u"Hans Müller")), QStringLiteral(u"\"Hans Müller\""));
  EXPECT_EQ(GetNormalizedName(QStringLiteral("Mueller")), QStringLiteral("Mueller"));
  EXPECT_EQ(GetNormalizedName(QStringLiteral("Mueller, H")), QStringLiteral("\"Mueller, H\""));
  EXPECT_EQ(GetNormalizedName(QStringLiteral("a.b")), QStringLiteral("\"a.b\""));
  EXPECT_EQ(GetNormalizedName(QStringLiteral("Re:x")), QStringLiteral("\"Re:x\""));
}
