// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How kavio-cli prints file names and texts: nothing it writes reaches the terminal as a control
// character, and a name's bytes can always be told apart and recovered.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace kavio::cli {

// Whether a character must not reach the terminal raw: C0 controls, DEL, C1 controls, and the
// bidi controls U+202A-U+202E and U+2066-U+2069 (they can reorder what follows them).
bool IsTerminalControl(char32_t ACode);

// A name's bytes as one TSV cell, reversible byte for byte:
//   "\\" a backslash; "\t", "\n", "\r" tab, line feed, carriage return;
//   "\xNN" the byte NN (two lower-case hex digits): any other C0 control or DEL, and every byte
//          that is not part of valid UTF-8;
//   "\uNNNN" (four lower-case hex digits) a C1 control or a bidi control, written in UTF-8;
//   every other character as its UTF-8.
QString EscapedName(const QByteArray& AName);

// A text for messages and the progress line: the characters of IsTerminalControl written as
// "\xNN" (below U+0080) or "\uNNNN"; everything else as it is.
QString EscapedText(const QString& AText);

// A name's bytes decoded for reading: UTF-8, with U+FFFD for bytes that are not.
QString ReadableName(const QByteArray& AName);

// A name in JSON: AKey with the readable form, AKey + "_base64" with the bytes.
void InsertName(QJsonObject& AObject, const QString& AKey, const QByteArray& AName);

// One compact JSON line (no line break) of AObject. Besides what JSON requires, DEL, the C1
// controls and the bidi controls are written as \uNNNN escapes, so no control reaches a terminal.
QString JsonLine(const QJsonObject& AObject);

}  // namespace kavio::cli
