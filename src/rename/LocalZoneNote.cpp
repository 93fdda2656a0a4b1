// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/LocalZoneNote.h"

#include "platform/DateTime.h"
#include "platform/Tr.h"

namespace kavio::rename {

QString LocalZoneNote() {
  const QByteArray zone = platform::UnreadableLocalZone();
  // UnreadableLocalZone gives an empty name when the local zone was read, so callers get an empty
  // note and show nothing.
  if (zone.isEmpty()) return {};
  return Tr("LocalZoneNote", "Zeitzone %1 nicht gefunden, es wird UTC verwendet").arg(QString::fromLocal8Bit(zone));
}

}  // namespace kavio::rename
