// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace kavio::test {

// The folder is the KAVIO_TEST_DATA macro joined at compile time with a slash; ASub is appended as
// given, so "eml/a.eml" names a file two levels down.
QString TestData(const QString& ASub) { return QStringLiteral(KAVIO_TEST_DATA "/") + ASub; }
QString Samples(const QString& ASub) { return QStringLiteral(KAVIO_SAMPLES "/") + ASub; }

QString WriteFile(const QString& AFolder, const QString& AName, const QByteArray& AContent) {
  const QString path = AFolder + QLatin1Char('/') + AName;
  // Creates every missing folder of the path first, so a name such as "sub/a.eml" can be written
  // into a fresh temporary folder.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // Throws instead of returning an empty path, so that a test cannot go on against a file it never
  // wrote.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write test file");
  file.write(AContent);
  return path;
}

void SetMTime(const QString& APath, const QDateTime& AInstant) {
  const qint64 ms = AInstant.toMSecsSinceEpoch();
  // In utimensat's pair, index 0 is the access time, left as it is by UTIME_OMIT, and index 1 the
  // modification time.
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(ms / 1000);
  // Splits milliseconds into seconds and nanoseconds: 1500 ms gives 1 s and 500000000 ns.
  times[1].tv_nsec = static_cast<long>((ms % 1000) * 1'000'000);
  // AT_SYMLINK_NOFOLLOW sets the time of a symbolic link itself, not of its target.
  if (::utimensat(AT_FDCWD, QFile::encodeName(APath).constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
    throw std::runtime_error("cannot set file time");
}

TScopedTimeZone::TScopedTimeZone(const char* AZone) {
  const char* old = std::getenv("TZ");
  // Remembers whether TZ was set at all, so that the destructor can unset it rather than leave it
  // set to an empty value.
  FHadOld = old != nullptr;
  if (old) FOld = old;
  ::setenv("TZ", AZone, 1);
  ::tzset();
}

TScopedTimeZone::~TScopedTimeZone() {
  if (FHadOld)
    ::setenv("TZ", FOld.constData(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

// The texts of one kind, in the order they were reported.
QStringList TRecordingReporter::Texts(const QString& AKind) const {
  QStringList texts;
  for (const auto& entry : FEntries)
    if (entry.Kind == AKind) texts.append(entry.Text);
  return texts;
}

}  // namespace kavio::test
