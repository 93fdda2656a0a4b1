// SPDX-License-Identifier: GPL-3.0-or-later
#include "msgfile/PropertyValue.h"

#include "mime/CodePage.h"
#include "msgfile/MapiTags.h"
#include "platform/DateTime.h"

#include <QDateTime>
#include <cmath>

namespace kavio::msgfile {

namespace {

// Reinterprets the 64 bits as an IEEE double through memcpy rather than a pointer cast, so the bit
// pattern is kept exactly; AsFloat below does the same with 32 bits.
double AsDouble(uint64_t ABits) {
  double value;
  std::memcpy(&value, &ABits, sizeof value);
  return value;
}

float AsFloat(uint32_t ABits) {
  float value;
  std::memcpy(&value, &ABits, sizeof value);
  return value;
}

// A NaN, an infinity or a day count outside the range returns a default TMSGTime. Otherwise Local
// keeps the day count exactly as stored, and Instant is the platform's conversion of it.
TMSGTime AppTime(double ADays) {
  TMSGTime time;
  if (!std::isfinite(ADays) || ADays < -693593.0 || ADays > 2958466.0) return time;  // years 1 to 9999
  time.Local = ADays;
  time.Instant = platform::DateTimeToInstant(ADays);
  return time;
}

// Each row gives the type, how a whole value stream decodes it, how an 8-byte entry slot decodes
// it, and the length and tag type the entry's item then gets. For example, PT_FLOAT in an entry
// reads 4 bytes and its item becomes PT_DOUBLE with length 4. Rows whose Stream is None are only
// read from entries, and rows whose Entry is None only from value streams.
constexpr TPropertyTypeInfo PropertyTypes[] = {
    {PT_SHORT, TValueKind::Short, TValueKind::Short, 2, PT_SHORT},
    {0x0012, TValueKind::None, TValueKind::Short, 2, PT_SHORT},
    {0x0010, TValueKind::None, TValueKind::Byte, 2, PT_SHORT},
    {0x0011, TValueKind::None, TValueKind::Byte, 2, PT_SHORT},
    {PT_LONG, TValueKind::Long, TValueKind::Long, 4, PT_LONG},
    {0x0013, TValueKind::None, TValueKind::Long, 4, PT_LONG},
    {PT_FLOAT, TValueKind::Float, TValueKind::Float, 4, PT_DOUBLE},
    {PT_DOUBLE, TValueKind::Double, TValueKind::Double, 8, PT_DOUBLE},
    {PT_CURRENCY, TValueKind::Int64AsDouble, TValueKind::Currency, 8, PT_CURRENCY},
    {PT_APPTIME, TValueKind::AppTime, TValueKind::AppTime, 8, PT_APPTIME},
    {0x0008, TValueKind::None, TValueKind::CountedAnsi, 0, PT_UNICODE},
    {PT_ERROR, TValueKind::Error, TValueKind::None, 0, PT_UNSPECIFIED},
    {PT_BOOLEAN, TValueKind::Boolean16, TValueKind::Boolean8, 1, PT_BOOLEAN},
    {PT_OBJECT, TValueKind::Bytes, TValueKind::None, 0, PT_UNSPECIFIED},
    {0x000E, TValueKind::None, TValueKind::Bytes8, 8, PT_BINARY},  // 16 bytes would reach into the next entry
    {PT_I8, TValueKind::Int64AsDouble, TValueKind::Int64AsDouble, 8, PT_I8},
    {0x0015, TValueKind::None, TValueKind::Int64AsDouble, 8, PT_I8},
    {0x0019, TValueKind::None, TValueKind::Long, 4, PT_ERROR},
    {PT_STRING8, TValueKind::Ansi, TValueKind::Bytes4, 4, PT_STRING8},  // the entry holds the size
    {PT_UNICODE, TValueKind::Unicode, TValueKind::None, 0, PT_UNSPECIFIED},
    {PT_SYSTIME, TValueKind::SysTime, TValueKind::SysTime, 8, PT_SYSTIME},
    {PT_CLSID, TValueKind::Clsid, TValueKind::None, 0, PT_UNSPECIFIED},
    {PT_BINARY, TValueKind::Bytes, TValueKind::Bytes8, 8, PT_BINARY},
    {PT_MV_STRING8, TValueKind::Ansi, TValueKind::None, 0, PT_UNSPECIFIED},
    {PT_MV_UNICODE, TValueKind::Unicode, TValueKind::None, 0, PT_UNSPECIFIED},
    {0x8008, TValueKind::Ansi, TValueKind::None, 0, PT_UNSPECIFIED},
    {0x8013, TValueKind::Ansi, TValueKind::None, 0, PT_UNSPECIFIED},
};

}  // namespace

// Searches the table linearly. An unlisted type gets a static row with both kinds None, length 0
// and PT_UNSPECIFIED, so FixedValue for it yields an empty text.
const TPropertyTypeInfo& PropertyTypeInfo(uint16_t AType) {
  static constexpr TPropertyTypeInfo Unknown{0, TValueKind::None, TValueKind::None, 0, PT_UNSPECIFIED};
  for (const TPropertyTypeInfo& info : PropertyTypes)
    if (info.Type == AType) return info;
  return Unknown;
}

// Every kind not listed reports 8, the size of an entry slot. This covers Double, Int64AsDouble,
// Currency, AppTime, SysTime and Bytes8, and also None and the variable kinds.
int FixedSize(TValueKind AKind) {
  switch (AKind) {
    case TValueKind::Byte:
    case TValueKind::Boolean8:
      return 1;
    case TValueKind::Short:
    case TValueKind::Boolean16:
      return 2;
    case TValueKind::Long:
    case TValueKind::Error:
    case TValueKind::Float:
    case TValueKind::Bytes4:
      return 4;
    case TValueKind::Clsid:
      return 16;
    default:
      return 8;
  }
}

// AData must hold at least FixedSize(AKind) bytes. Every multi-byte read goes through
// LittleEndianAt, so the result does not depend on the host's byte order. Int64AsDouble loses
// exact integers beyond 2^53.
TMSGValue FixedValue(TValueKind AKind, const uint8_t* AData) {
  switch (AKind) {
    case TValueKind::Short:
      return LittleEndianAt<int16_t>(AData);
    case TValueKind::Byte:
      return AData[0];
    case TValueKind::Long:
      return LittleEndianAt<int32_t>(AData);
    case TValueKind::Error:
      return LittleEndianAt<uint32_t>(AData);
    case TValueKind::Float:
      return double(AsFloat(LittleEndianAt<uint32_t>(AData)));
    case TValueKind::Double:
      return AsDouble(LittleEndianAt<uint64_t>(AData));
    case TValueKind::Int64AsDouble:
      return double(LittleEndianAt<int64_t>(AData));
    case TValueKind::Currency:
      return TCurrency{LittleEndianAt<int64_t>(AData)};
    case TValueKind::AppTime:
      return AppTime(AsDouble(LittleEndianAt<uint64_t>(AData)));
    case TValueKind::SysTime:
      return FileTimeToElapsedTime(LittleEndianAt<int64_t>(AData));
    case TValueKind::Boolean16:
      return LittleEndianAt<uint16_t>(AData) != 0;
    case TValueKind::Boolean8:
      return AData[0] != 0;
    case TValueKind::Clsid:
      return ClsidToString(AData);
    case TValueKind::Bytes4:
      return QByteArray(reinterpret_cast<const char*>(AData), 4);
    case TValueKind::Bytes8:
      return QByteArray(reinterpret_cast<const char*>(AData), 8);
    default:
      return QString();
  }
}

// Clamps the count to what lies between the position and the end, so a declared size larger than
// the stream allocates no more than the stream holds. For example, ACount 100 with size 60 and
// position 10 asks for 50 bytes. A short read truncates the result instead of leaving
// uninitialized bytes.
QByteArray ReadBytes(TStream& AStream, int32_t ACount) {
  if (ACount <= 0) return {};
  const int64_t available = std::max<int64_t>(AStream.Size() - AStream.Position(), 0);
  QByteArray bytes(static_cast<qsizetype>(std::min<int64_t>(ACount, available)), Qt::Uninitialized);
  const int64_t got = AStream.Read(bytes.data(), bytes.size());
  bytes.truncate(static_cast<qsizetype>(got));
  return bytes;
}

// An odd final byte is dropped, so 5 bytes give 2 units. Units are copied one by one without
// validation, so unpaired surrogates pass through as they are.
QString Utf16LittleEndian(const QByteArray& ABytes) {
  const qsizetype units = ABytes.size() / 2;
  QString text(units, Qt::Uninitialized);
  const auto* data = reinterpret_cast<const uint8_t*>(ABytes.constData());
  for (qsizetype i = 0; i < units; ++i) text[i] = QChar(LittleEndianAt<uint16_t>(data + 2 * i));
  return text;
}

// The fallback is taken only when the asked code page produced a replacement character and
// Windows-1252 produces none. Otherwise the first decoding stands, replacement characters
// included.
QString DecodeAnsi(const QByteArray& ABytes, unsigned ACodePage) {
  const qsizetype nul = ABytes.indexOf('\0');
  const QByteArray text = nul >= 0 ? ABytes.left(nul) : ABytes;
  QString decoded = mime::DecodeCodePage(text, ACodePage);
  if (ACodePage != mime::CodePageWindows1252 && decoded.contains(QChar::ReplacementCharacter)) {
    QString fallback = mime::DecodeCodePage(text, mime::CodePageWindows1252);
    if (!fallback.contains(QChar::ReplacementCharacter)) return fallback;
  }
  return decoded;
}

TMSGTime FileTimeToElapsedTime(int64_t AFileTime) {
  // 1601-01-01 to 1970-01-01 in 100-ns intervals.
  constexpr int64_t UnixEpochAsFileTime = 116444736000000000LL;
  TMSGTime time;
  // Zero and negative FILETIMEs mean "no time" and return a default TMSGTime.
  if (AFileTime <= 0) return time;
  // Integer division truncates toward zero, so for times before 1970 the sub-millisecond part
  // rounds toward the epoch. A FILETIME equal to UnixEpochAsFileTime gives 0 ms.
  const int64_t msecs = (AFileTime - UnixEpochAsFileTime) / 10000;
  const QDateTime instant = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
  if (!instant.isValid()) return time;
  const int year = instant.date().year();  // in UTC: the time-zone rules are asked only once, below
  if (year < 1 || year > 9999) return time;
  time.Instant = instant;
  time.Local = platform::InstantToDateTime(instant);
  return time;
}

// The first three fields are read little-endian, and the last eight bytes are written in their
// stored order with a hyphen after the second of them. The result is uppercase and braced, 38
// characters in all.
QString ClsidToString(const uint8_t AGuid[16]) {
  const auto hex = [](uint64_t AValue, int ADigits) {
    return QStringLiteral("%1").arg(AValue, ADigits, 16, QLatin1Char('0')).toUpper();
  };
  QString text = QLatin1Char('{') + hex(LittleEndianAt<uint32_t>(AGuid), 8) + QLatin1Char('-') +
                 hex(LittleEndianAt<uint16_t>(AGuid + 4), 4) + QLatin1Char('-') +
                 hex(LittleEndianAt<uint16_t>(AGuid + 6), 4) + QLatin1Char('-');
  for (int i = 8; i < 16; ++i) {
    if (i == 10) text += QLatin1Char('-');
    text += hex(AGuid[i], 2);
  }
  return text + QLatin1Char('}');
}

}  // namespace kavio::msgfile
