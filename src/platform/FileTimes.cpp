// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileTimes.h"

#include <QFile>

namespace kavio::platform {

// Keeps whole milliseconds only: 5 s and 999,999,999 ns give 5999 ms, because the leftover
// nanoseconds are cut off, not rounded.
QDateTime LastWriteTime(const struct stat& AStat) {
  return QDateTime::fromMSecsSinceEpoch(
      static_cast<qint64>(AStat.st_mtim.tv_sec) * 1000 + AStat.st_mtim.tv_nsec / 1'000'000, Qt::UTC);
}

QDateTime LastWriteTime(const QString& APath) {
  struct stat st {};
  // Any failure of stat, such as a missing file or no permission, gives a default QDateTime, which
  // is invalid.
  if (::stat(QFile::encodeName(APath).constData(), &st) != 0) return {};
  return LastWriteTime(st);
}

}  // namespace kavio::platform
