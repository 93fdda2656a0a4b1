// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window's status line and kavio-cli say when the local zone cannot be read.

#include <QString>

namespace kavio::rename {

// "Zeitzone Europe/Berlin nicht gefunden, es wird UTC verwendet" when the zone that TZ or
// /etc/localtime names cannot be read (platform::UnreadableLocalZone); empty when it can.
QString LocalZoneNote();

}  // namespace kavio::rename
