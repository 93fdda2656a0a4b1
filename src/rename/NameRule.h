// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one rule for new file names: which names the apply run refuses, and why. The preview, the
// apply run, the window's marks and kavio-cli all ask this function, so they never disagree.

#include "platform/FileSystem.h"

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
  // The Windows rules (FAT, exFAT, NTFS, SMB, or the option for names fit for Windows):
  WindowsCharacter,  // holds < > : " \ | ? *
  TrailingDot,       // ends with "." or " "
  ReservedName,      // CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, also with an extension
  TooLongUtf16,      // longer than 255 UTF-16 units
};

// The longest name in bytes that the file system takes (NAME_MAX of Linux file systems).
inline constexpr qsizetype MaxFileNameBytes = 255;
// The longest name in UTF-16 units of the Windows file systems.
inline constexpr qsizetype MaxFileNameUtf16Units = 255;

// The rules of the file system the names are for.
struct TNameRules {
  platform::TFileSystemKind Kind = platform::TFileSystemKind::Posix;
  bool Windows = false;          // the Windows characters, trailing dot or blank, reserved names
  bool CaseInsensitive = false;  // names that differ only in case name the same file
  bool LimitBytes = true;        // at most MaxFileNameBytes bytes
  bool LimitUtf16 = false;       // at most MaxFileNameUtf16Units UTF-16 units

  // The rules of a file system kind; AWindowsNames adds the Windows rules (and case-insensitive
  // collisions) on a file system that does not need them, for folders that will be copied to one.
  static TNameRules Of(platform::TFileSystemKind AKind, bool AWindowsNames = false);
};

// Checks a new name, given as the bytes it will have on disk, by the rules of the file system it
// is for (POSIX when none given). Parts of the name that are not UTF-8 are taken byte by byte (a
// byte 0x80-0x9F there is not read as a C1 control).
TNameRefusal CheckNewFileName(const QByteArray& ANewName, const TNameRules& ARules = {});

// Whether a character cannot stand in a name by these rules: "/" and NUL, the controls and bidi
// controls that the rule refuses, and with the Windows rules the Windows set. The sender part of
// a name has these replaced by "_".
bool IsCharacterRefused(char32_t ACodePoint, const TNameRules& ARules);

// Why a name is refused, in German, for reports and tooltips; empty for TNameRefusal::None.
QString NameRefusalText(TNameRefusal ARefusal);

// A short English key for the refusal, for the machine-readable output of kavio-cli
// ("empty", "dot-name", "leading-dot", "slash", "control", "bidi", "too-long", "windows-character",
// "trailing-dot", "reserved-name", "too-long-utf16"); empty for None.
QString NameRefusalKey(TNameRefusal ARefusal);

}  // namespace kavio::rename
