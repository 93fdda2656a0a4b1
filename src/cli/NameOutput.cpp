// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/NameOutput.h"

#include <QJsonDocument>

namespace kavio::cli {

namespace {

const char HexDigits[] = "0123456789abcdef";

void AppendHex(QString& AOut, char APrefix, char32_t ACode, int ADigits) {
  AOut += QLatin1Char('\\');
  AOut += QLatin1Char(APrefix);
  for (int shift = (ADigits - 1) * 4; shift >= 0; shift -= 4) AOut += QLatin1Char(HexDigits[(ACode >> shift) & 0xF]);
}

// The length of the valid UTF-8 sequence at AData[AIndex] and its code point; 0 when the bytes
// there are not valid UTF-8 (stray continuation byte, overlong form, surrogate, beyond U+10FFFF,
// cut short).
int Utf8SequenceAt(const QByteArray& AData, qsizetype AIndex, char32_t& ACode) {
  const auto byteAt = [&](qsizetype AAt) { return static_cast<unsigned char>(AData[AAt]); };
  const unsigned char lead = byteAt(AIndex);
  int length = 0;
  char32_t code = 0, minimum = 0;
  if (lead < 0x80) {
    ACode = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (AIndex + length > AData.size()) return 0;
  for (int i = 1; i < length; ++i) {
    const unsigned char next = byteAt(AIndex + i);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  ACode = code;
  return length;
}

}  // namespace

bool IsTerminalControl(char32_t ACode) {
  return ACode < 0x20 || (ACode >= 0x7F && ACode <= 0x9F) || (ACode >= 0x202A && ACode <= 0x202E) ||
         (ACode >= 0x2066 && ACode <= 0x2069);
}

QString EscapedName(const QByteArray& AName) {
  QString out;
  out.reserve(AName.size());
  for (qsizetype i = 0; i < AName.size();) {
    char32_t code = 0;
    const int length = Utf8SequenceAt(AName, i, code);
    if (length == 0) {
      AppendHex(out, 'x', static_cast<unsigned char>(AName[i]), 2);
      ++i;
      continue;
    }
    i += length;
    if (code == U'\\')
      out += QLatin1String("\\\\");
    else if (code == U'\t')
      out += QLatin1String("\\t");
    else if (code == U'\n')
      out += QLatin1String("\\n");
    else if (code == U'\r')
      out += QLatin1String("\\r");
    else if (code < 0x20 || code == 0x7F)
      AppendHex(out, 'x', code, 2);
    else if (IsTerminalControl(code))
      AppendHex(out, 'u', code, 4);
    else
      out += QString::fromUcs4(&code, 1);
  }
  return out;
}

QString EscapedText(const QString& AText) {
  QString out;
  out.reserve(AText.size());
  for (const QChar character : AText) {
    const char16_t code = character.unicode();
    if (!IsTerminalControl(code))
      out += character;
    else if (code < 0x80)
      AppendHex(out, 'x', code, 2);
    else
      AppendHex(out, 'u', code, 4);
  }
  return out;
}

QString ReadableName(const QByteArray& AName) { return QString::fromUtf8(AName); }

void InsertName(QJsonObject& AObject, const QString& AKey, const QByteArray& AName) {
  AObject.insert(AKey, ReadableName(AName));
  AObject.insert(AKey + QLatin1String("_base64"), QString::fromLatin1(AName.toBase64()));
}

QString JsonLine(const QJsonObject& AObject) {
  // QJsonDocument escapes '"', '\\' and the C0 controls; the rest is done here. Outside of
  // strings a JSON text holds none of these characters, so each one is inside a string, where
  // \uNNNN stands for it.
  const QString text = QString::fromUtf8(QJsonDocument(AObject).toJson(QJsonDocument::Compact));
  QString out;
  out.reserve(text.size());
  for (const QChar character : text) {
    if (IsTerminalControl(character.unicode()))
      AppendHex(out, 'u', character.unicode(), 4);
    else
      out += character;
  }
  return out;
}

}  // namespace kavio::cli
