// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileOps.h"

#include "platform/Handles.h"
#include "platform/Io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <cstdio>

namespace kavio::platform {

namespace {

bool SameTime(const timespec& A, const timespec& B) { return A.tv_sec == B.tv_sec && A.tv_nsec == B.tv_nsec; }

}  // namespace

bool IsPlainFileName(const QString& AName) {
  return !AName.isEmpty() && AName != QLatin1String(".") && AName != QLatin1String("..") &&
         !AName.contains(QLatin1Char('/')) && !AName.contains(QChar(u'\0'));
}

int RenameByLinkAt(int ADirFd, const QByteArray& AOldName, const QByteArray& ANewName) {
  if (RetryOnInterrupt([&] { return ::linkat(ADirFd, AOldName.constData(), ADirFd, ANewName.constData(), 0); }) != 0) {
    const int error = errno;
    // A file system without hard links cannot rename without a chance of replacing.
    return error == EPERM || error == EOPNOTSUPP ? ENOTSUP : error;
  }
  if (::unlinkat(ADirFd, AOldName.constData(), 0) != 0) {
    const int error = errno;
    ::unlinkat(ADirFd, ANewName.constData(), 0);  // back to one name
    return error;
  }
  return 0;
}

int RenameNoReplaceAt(int ADirFd, const QByteArray& AOldName, const QByteArray& ANewName) {
  if (RetryOnInterrupt([&] {
        return ::renameat2(ADirFd, AOldName.constData(), ADirFd, ANewName.constData(), RENAME_NOREPLACE);
      }) == 0)
    return 0;
  const int error = errno;
  // EINVAL: the file system does not know the flag (the names are plain names of one folder).
  if (error == EINVAL || error == ENOSYS) return RenameByLinkAt(ADirFd, AOldName, ANewName);
  return error;
}

int SetLastWriteTimeAt(int ADirFd, const QByteArray& AName, const timespec& ATime) {
  TFd fd(RetryOnInterrupt(
      [&] { return ::openat(ADirFd, AName.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }));
  if (!fd) return errno;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return ReadOnlyFileError;
  if (RetryOnInterrupt([&] { return ::flock(fd.Get(), LOCK_EX | LOCK_NB); }) != 0 && errno == EWOULDBLOCK)
    return EWOULDBLOCK;  // another program holds the file
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = ATime;
  if (::futimens(fd.Get(), times) != 0) return errno;
  // The file system may store another time than the one given (clamped to its range): then the
  // file gets its old time back, and the change counts as failed.
  struct stat after {};
  if (::fstat(fd.Get(), &after) != 0) return errno;
  if (!SameTime(after.st_mtim, ATime)) {
    times[1] = st.st_mtim;
    ::futimens(fd.Get(), times);
    return TimeNotHeldError;
  }
  return 0;  // closing drops the lock
}

int RenameByLink(const QString& AOldPath, const QString& ANewPath) {
  return RenameByLinkAt(AT_FDCWD, QFile::encodeName(AOldPath), QFile::encodeName(ANewPath));
}

int RenameNoReplace(const QString& AOldPath, const QString& ANewPath) {
  return RenameNoReplaceAt(AT_FDCWD, QFile::encodeName(AOldPath), QFile::encodeName(ANewPath));
}

timespec ToTimespec(const QDateTime& AInstant) {
  const qint64 ms = AInstant.toMSecsSinceEpoch();
  qint64 seconds = ms / 1000;
  qint64 rest = ms % 1000;
  if (rest < 0) {
    rest += 1000;
    --seconds;
  }
  timespec time{};
  time.tv_sec = static_cast<time_t>(seconds);
  time.tv_nsec = static_cast<long>(rest * 1'000'000);
  return time;
}

int SetLastWriteTime(const QString& APath, const QDateTime& AInstant) {
  if (!AInstant.isValid()) return EINVAL;
  return SetLastWriteTimeAt(AT_FDCWD, QFile::encodeName(APath), ToTimespec(AInstant));
}

}  // namespace kavio::platform
