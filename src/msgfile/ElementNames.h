// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names of a message's storage elements (MS-OXMSG 2.1), as both loaders read them.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>

namespace kavio::msgfile {

// The property stream of a storage (MS-OXMSG 2.4).
inline const QString PropertiesStreamName = QStringLiteral("__properties_version1.0");

// The last eight characters of a name, the whole name when it is shorter: the tag of a value
// stream ("__substg1.0_0037001F").
inline QStringView TagText(QStringView AName) { return AName.right(8); }

// The tag that hexadecimal digits give; 0 for other text.
inline uint32_t HexTag(QStringView AText) {
  bool ok = false;
  const uint32_t tag = AText.toUInt(&ok, 16);
  return ok ? tag : 0;
}

// A name for a message: control characters (the leading U+0001 of "\1Ole", say) as "\1".
inline std::string PrintableName(const QString& AName) {
  QString printable;
  for (const QChar c : AName) printable += c.unicode() < 0x20 ? QStringLiteral("\\%1").arg(c.unicode()) : QString(c);
  return printable.toStdString();
}

}  // namespace kavio::msgfile
