// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one rule for new file names: which names the apply run refuses, and why. The preview, the
// apply run, the window's marks and kavio-cli all ask this function, so they never disagree.

#include <QByteArray>
#include <QString>

namespace kavio::rename {

enum class TNameRefusal {
  None,        // the name can be applied
  Empty,       // ""
  DotName,     // "." or ".."
  LeadingDot,  // begins with ".": the file would be hidden from every later listing
  Slash,       // holds "/" (or NUL): it would name a file in another folder
  Control,     // holds a C0 control, DEL or a C1 control
  Bidi,        // holds a bidi control (U+202A-U+202E, U+2066-U+2069): it can disguise the extension
  TooLong,     // longer than the file system's NAME_MAX bytes
};

// The longest name in bytes that the file system takes (NAME_MAX of Linux file systems).
inline constexpr qsizetype MaxFileNameBytes = 255;

// Checks a new name, given as the bytes it will have on disk. Parts of the name that are not
// UTF-8 are taken byte by byte (a byte 0x80-0x9F there is not read as a C1 control).
TNameRefusal CheckNewFileName(const QByteArray& ANewName);

// Why a name is refused, in German, for reports and tooltips; empty for TNameRefusal::None.
QString NameRefusalText(TNameRefusal ARefusal);

// A short English key for the refusal, for the machine-readable output of kavio-cli
// ("empty", "dot-name", "leading-dot", "slash", "control", "bidi", "too-long"); empty for None.
QString NameRefusalKey(TNameRefusal ARefusal);

}  // namespace kavio::rename
