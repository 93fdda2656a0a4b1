// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// 8-bit text in Windows code pages, decoded through iconv.

#include <QByteArray>
#include <QString>

namespace kavio::mime {

inline constexpr unsigned CodePageWindows1252 = 1252;
inline constexpr unsigned CodePageUtf8 = 65001;

// The iconv name of a Windows code-page number ("CP1252", "UTF-8", "SHIFT_JIS" ...); empty when
// the number is unknown.
QByteArray CodePageName(unsigned ACodePage);

// Whether iconv can decode this code page here.
bool IsCodePageSupported(unsigned ACodePage);

// The ANSI code page of a Windows locale id (LCID): 1031 -> 1252, 1049 -> 1251, 1041 -> 932 ...;
// 0 when the locale is unknown.
unsigned AnsiCodePageOfLocale(unsigned ALocaleId);

// Decodes 8-bit text in the given code page. A code page iconv does not know is read as
// Windows-1252; bytes that are invalid in the code page become U+FFFD.
QString DecodeCodePage(const QByteArray& AText, unsigned ACodePage);

// The iconv name of a MIME charset name, through GMime's charset alias table ("ks_c_5601-1987",
// "latin1", "x-sjis" ...), widened to the Windows code page that reads a superset of it where
// mail clients do so (EUC-KR as CP949, ISO-8859-1 as CP1252 ...). Empty for an empty name and
// for the names that say the charset is unknown ("unknown-8bit", "x-user-defined").
QByteArray IconvCharsetName(const QByteArray& ACharset);

// Decodes text in a MIME charset (IconvCharsetName). Returns false when the charset is unknown
// to iconv.
bool DecodeCharset(const QByteArray& AText, const QByteArray& ACharset, QString& AResult);

// Decodes text in a MIME charset; text in a charset that is unknown here reads as
// DecodeUtf8OrWindows1252 reads it.
QString DecodeMimeCharset(const QByteArray& AText, const QByteArray& ACharset);

// Raw 8-bit header text: UTF-8 when it is valid UTF-8, else Windows-1252.
QString DecodeUtf8OrWindows1252(const QByteArray& AText);

bool IsValidUtf8(const QByteArray& AText);

}  // namespace kavio::mime
