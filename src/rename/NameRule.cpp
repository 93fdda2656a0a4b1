// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/NameRule.h"
#include "platform/Tr.h"

#include <cstring>

namespace kavio::rename {

namespace {

// The length of the UTF-8 sequence starting at AIndex and its code point; 0 when the bytes
// there are not a well-formed sequence (RFC 3629: no overlong forms, no surrogates).
int DecodeUtf8(const QByteArray& ABytes, qsizetype AIndex, char32_t& ACodePoint) {
  const auto byteAt = [&](qsizetype i) { return static_cast<unsigned char>(ABytes[i]); };
  const unsigned char lead = byteAt(AIndex);
  int length = 0;
  char32_t min = 0;
  // An ASCII byte is a whole sequence and is its own code point.
  if (lead < 0x80) {
    ACodePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    // A lead byte 110xxxxx starts two bytes. min is the smallest code point that needs this
    // length: C0 80 decodes to 0, which is below 0x80, so it is refused as overlong.
    length = 2, min = 0x80, ACodePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, min = 0x800, ACodePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, min = 0x10000, ACodePoint = lead & 0x07;
  } else {
    // Continuation bytes (10xxxxxx) and leads F8-FF cannot start a sequence.
    return 0;
  }
  // A sequence cut off by the end of the name counts as not UTF-8.
  if (AIndex + length > ABytes.size()) return 0;
  for (int k = 1; k < length; ++k) {
    const unsigned char next = byteAt(AIndex + k);
    // Each following byte must be 10xxxxxx, and its low six bits are shifted in.
    if ((next & 0xC0) != 0x80) return 0;
    ACodePoint = (ACodePoint << 6) | (next & 0x3F);
  }
  // ED A0 80 decodes to 0xD800, a surrogate, and F4 90 80 80 to 0x110000, above the range; both
  // give 0.
  if (ACodePoint < min || ACodePoint > 0x10FFFF || (ACodePoint >= 0xD800 && ACodePoint <= 0xDFFF)) return 0;
  return length;
}

// Only decoded code points reach this check, so a stray byte 0x85 in a non-UTF-8 name is not taken
// as a C1 control.
bool IsControl(char32_t ACodePoint) { return ACodePoint < 0x20 || (ACodePoint >= 0x7F && ACodePoint <= 0x9F); }

bool IsBidiControl(char32_t ACodePoint) {
  return (ACodePoint >= 0x202A && ACodePoint <= 0x202E) || (ACodePoint >= 0x2066 && ACodePoint <= 0x2069);
}

bool IsWindowsCharacter(char32_t ACodePoint) {
  // NUL is excluded because strchr with 0 would find the string's terminator and report a match.
  return ACodePoint < 0x80 && ACodePoint != 0 && std::strchr("<>:\"\\|?*", char(ACodePoint)) != nullptr;
}

// Whether the name without its extensions (up to the first ".", trailing blanks removed) is a
// device name of Windows: CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, in any case.
bool IsReservedName(const QByteArray& AName) {
  // The stem runs up to the first dot, so "com1.tar.gz" gives "COM1". Blanks before the dot are
  // then dropped, so "nul .txt" becomes "NUL".
  QByteArray stem = AName.left(AName.indexOf('.') < 0 ? AName.size() : AName.indexOf('.')).toUpper();
  while (stem.endsWith(' ')) stem.chop(1);
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  // Only digits 1-9 count, so "COM0" and "COM10" pass.
  return stem.size() == 4 && (stem.startsWith("COM") || stem.startsWith("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

// The length in UTF-16 units; a byte that is not UTF-8 counts as one.
qsizetype Utf16Length(const QByteArray& AName) {
  qsizetype units = 0;
  for (qsizetype i = 0; i < AName.size();) {
    char32_t codePoint = 0;
    const int length = DecodeUtf8(AName, i, codePoint);
    // A code point above 0xFFFF needs a surrogate pair. For example, "a" plus an emoji is 5 bytes
    // but 3 units.
    units += length == 0 ? 1 : codePoint > 0xFFFF ? 2 : 1;
    i += length == 0 ? 1 : length;
  }
  return units;
}

}  // namespace

TNameRules TNameRules::Of(platform::TFileSystemKind AKind, bool AWindowsNames) {
  TNameRules rules;
  rules.Kind = AKind;
  const bool windowsKind = platform::IsWindowsKind(AKind);
  rules.Windows = windowsKind || AWindowsNames;
  rules.CaseInsensitive = rules.Windows;
  // The Windows file systems count UTF-16 units, not bytes; with the option on another file
  // system both limits hold.
  rules.LimitBytes = !windowsKind;
  rules.LimitUtf16 = rules.Windows;
  return rules;
}

bool IsCharacterRefused(char32_t ACodePoint, const TNameRules& ARules) {
  // NUL is refused through IsControl, because it is below 0x20.
  return ACodePoint == U'/' || IsControl(ACodePoint) || IsBidiControl(ACodePoint) ||
         (ARules.Windows && IsWindowsCharacter(ACodePoint));
}

TNameRefusal CheckNewFileName(const QByteArray& ANewName, const TNameRules& ARules) {
  if (ANewName.isEmpty()) return TNameRefusal::Empty;
  if (ANewName == "." || ANewName == "..") return TNameRefusal::DotName;
  // NUL is checked on the raw bytes; the decoding loop below would pass it as a one-byte sequence
  // only to refuse it as Control.
  if (ANewName.contains('/') || ANewName.contains('\0')) return TNameRefusal::Slash;
  bool bidi = false;
  bool windowsCharacter = false;
  for (qsizetype i = 0; i < ANewName.size();) {
    char32_t codePoint = 0;
    const int length = DecodeUtf8(ANewName, i, codePoint);
    if (length == 0) {
      // Skipping one byte at a time lets the next valid sequence start right after the bad byte.
      ++i;  // a byte of a name that is not UTF-8: kept as it is
      continue;
    }
    // A control returns at once, while bidi and Windows characters are only noted. So a control
    // anywhere in the name wins over them.
    if (IsControl(codePoint)) return TNameRefusal::Control;
    if (IsBidiControl(codePoint)) bidi = true;
    if (ARules.Windows && IsWindowsCharacter(codePoint)) windowsCharacter = true;
    i += length;
  }
  // The order of the checks below decides which refusal is reported. For example, ".a<b" under the
  // Windows rules is LeadingDot, not WindowsCharacter.
  if (bidi) return TNameRefusal::Bidi;
  if (ANewName.startsWith('.')) return TNameRefusal::LeadingDot;
  if (windowsCharacter) return TNameRefusal::WindowsCharacter;
  if (ARules.Windows && (ANewName.endsWith('.') || ANewName.endsWith(' '))) return TNameRefusal::TrailingDot;
  if (ARules.Windows && IsReservedName(ANewName)) return TNameRefusal::ReservedName;
  // On a Windows kind LimitBytes is off, and only the UTF-16 count below applies.
  if (ARules.LimitBytes && ANewName.size() > MaxFileNameBytes) return TNameRefusal::TooLong;
  if (ARules.LimitUtf16 && Utf16Length(ANewName) > MaxFileNameUtf16Units) return TNameRefusal::TooLongUtf16;
  return TNameRefusal::None;
}

// Every enumerator has a case. The return after the switch only covers values outside the enum.
QString NameRefusalText(TNameRefusal ARefusal) {
  switch (ARefusal) {
    case TNameRefusal::None:
      return {};
    case TNameRefusal::Empty:
      return Tr("NameRule", "Der neue Name wäre leer.");
    case TNameRefusal::DotName:
      return Tr("NameRule", "Der neue Name wäre \".\" oder \"..\".");
    case TNameRefusal::LeadingDot:
      return Tr("NameRule", "Der neue Name beginnt mit einem Punkt; die Datei wäre versteckt.");
    case TNameRefusal::Slash:
      return Tr("NameRule", "Der neue Name enthält einen Schrägstrich \"/\".");
    case TNameRefusal::Control:
      return Tr("NameRule", "Der neue Name enthält Steuerzeichen.");
    case TNameRefusal::Bidi:
      return Tr("NameRule", "Der neue Name enthält Zeichen, die die Schreibrichtung umkehren.");
    case TNameRefusal::TooLong:
      // %1 is filled with the byte limit, 255.
      return Tr("NameRule", "Der neue Name ist länger als die erlaubten %1 Bytes.").arg(MaxFileNameBytes);
    case TNameRefusal::WindowsCharacter:
      return Tr("NameRule",
                "Der neue Name enthält ein Zeichen, das dieses Dateisystem nicht erlaubt (< > : \" \\ | ? *).");
    case TNameRefusal::TrailingDot:
      return Tr("NameRule",
                "Der neue Name endet mit einem Punkt oder Leerzeichen; das erlaubt dieses Dateisystem nicht.");
    case TNameRefusal::ReservedName:
      return Tr("NameRule",
                "Der neue Name ist ein Gerätename (CON, PRN, AUX, NUL, COM1–9, LPT1–9), den dieses "
                "Dateisystem nicht erlaubt.");
    case TNameRefusal::TooLongUtf16:
      return Tr("NameRule", "Der neue Name ist länger als die erlaubten %1 Zeichen.").arg(MaxFileNameUtf16Units);
  }
  return {};
}

// These keys are fixed English words for the machine-readable output and do not go through Tr, so
// they stay the same in every language.
QString NameRefusalKey(TNameRefusal ARefusal) {
  switch (ARefusal) {
    case TNameRefusal::None:
      return {};
    case TNameRefusal::Empty:
      return QStringLiteral("empty");
    case TNameRefusal::DotName:
      return QStringLiteral("dot-name");
    case TNameRefusal::LeadingDot:
      return QStringLiteral("leading-dot");
    case TNameRefusal::Slash:
      return QStringLiteral("slash");
    case TNameRefusal::Control:
      return QStringLiteral("control");
    case TNameRefusal::Bidi:
      return QStringLiteral("bidi");
    case TNameRefusal::TooLong:
      return QStringLiteral("too-long");
    case TNameRefusal::WindowsCharacter:
      return QStringLiteral("windows-character");
    case TNameRefusal::TrailingDot:
      return QStringLiteral("trailing-dot");
    case TNameRefusal::ReservedName:
      return QStringLiteral("reserved-name");
    case TNameRefusal::TooLongUtf16:
      return QStringLiteral("too-long-utf16");
  }
  // Values outside the enum give an empty key, as None does.
  return {};
}

}  // namespace kavio::rename
