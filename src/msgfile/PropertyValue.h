// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the two value decoders of TMSGProperty share: the property types and how a whole value
// stream and the 8-byte slot of a property-stream entry hold them, fixed-size values from their
// bytes, byte strings, 8-bit and UTF-16 text. Used inside msgfile only.

#include "msgfile/MSGProperty.h"
#include "msgfile/MsgStream.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <cstring>

namespace kavio::msgfile {

template <typename T>
T LittleEndianAt(const uint8_t* AData) {
  T value;
  std::memcpy(&value, AData, sizeof value);
  return qFromLittleEndian(value);
}

// How a value of one kind is stored and what it becomes.
enum class TValueKind {
  None,           // not decoded: an empty text
  Short,          // 2 bytes, signed
  Byte,           // 1 byte, unsigned
  Long,           // 4 bytes, signed
  Error,          // 4 bytes, unsigned
  Float,          // 4 bytes, single precision, as a double
  Double,         // 8 bytes
  Int64AsDouble,  // 8 bytes, the signed integer as a double
  Currency,       // 8 bytes, the signed integer itself
  AppTime,        // 8 bytes, a day-count double
  SysTime,        // 8 bytes, FILETIME
  Boolean16,      // 2 bytes, true when not 0
  Boolean8,       // 1 byte, true when not 0
  Clsid,          // 16 bytes, as registry text
  Bytes4,         // 4 bytes as a byte string
  Bytes8,         // 8 bytes as a byte string
  CountedAnsi,    // 16-bit length, then the text (in an entry: what fits the slot)
  Bytes,          // variable: the byte string
  Ansi,           // variable: 8-bit text, a final NUL dropped
  Unicode,        // variable: UTF-16LE text
};

// The property types (MS-OXCDATA 2.11.1) and how the two decoders read them: a whole value
// stream (ApplyValue), and the 8-byte slot of a property-stream entry (ApplyGeneralProperty)
// with the length and type its item gets.
struct TPropertyTypeInfo {
  uint16_t Type;
  TValueKind Stream;
  TValueKind Entry;
  int32_t EntryLength;
  uint16_t EntryTagType;
};

const TPropertyTypeInfo& PropertyTypeInfo(uint16_t AType);
// The bytes a fixed-size value of this kind takes.
int FixedSize(TValueKind AKind);
// A fixed-size value from its bytes (as many as FixedSize says).
TMSGValue FixedValue(TValueKind AKind, const uint8_t* AData);

// Reads up to ACount bytes (what arrives).
QByteArray ReadBytes(TStream& AStream, int32_t ACount);
QString Utf16LittleEndian(const QByteArray& ABytes);
// 8-bit text up to its first NUL, in the code page; text that this code page cannot decode but
// Windows-1252 can is read as Windows-1252 (a code-page property that does not fit the text).
QString DecodeAnsi(const QByteArray& ABytes, unsigned ACodePage);

}  // namespace kavio::msgfile
