// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File times of the host.

#include <sys/stat.h>
#include <QDateTime>
#include <QString>

namespace kavio::platform {

// The last-write time of a file as an instant (to the nanosecond's millisecond); invalid when
// the file cannot be examined. Links are followed.
QDateTime LastWriteTime(const QString& APath);

// The last-write time of a file's status, as above.
QDateTime LastWriteTime(const struct stat& AStat);

}  // namespace kavio::platform
