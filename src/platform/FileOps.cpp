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
#include <cstring>
#include <utility>

namespace kavio::platform {

namespace {

bool SameTime(const timespec& A, const timespec& B) { return A.tv_sec == B.tv_sec && A.tv_nsec == B.tv_nsec; }

}  // namespace

bool IsPlainFileName(const QString& AName) {
  return !AName.isEmpty() && AName != QLatin1String(".") && AName != QLatin1String("..") &&
         !AName.contains(QLatin1Char('/')) && !AName.contains(QChar(u'\0'));
}

namespace {

TRenameCalls Calls;

int SystemRenameNoReplace(int ADirFd, const char* AOld, const char* ANew) {
  return ::renameat2(ADirFd, AOld, ADirFd, ANew, RENAME_NOREPLACE);
}
int SystemLink(int ADirFd, const char* AOld, const char* ANew) { return ::linkat(ADirFd, AOld, ADirFd, ANew, 0); }

// Whether a name holds a byte that the Windows rules never allow in a name.
bool HasWindowsForbiddenByte(const QByteArray& AName) {
  for (const char c : AName)
    if (static_cast<unsigned char>(c) < 0x20 || std::strchr("<>:\"\\|?*", c)) return true;
  return false;
}

const QByteArray PlaceholderHead = QByteArrayLiteral("Kavio placeholder, renaming from:\n");

}  // namespace

TRenameCalls SetRenameCallsForTests(const TRenameCalls& ACalls) { return std::exchange(Calls, ACalls); }

int RenameByLinkAt(int ADirFd, const QByteArray& AOldName, const QByteArray& ANewName) {
  const auto link = Calls.Link ? Calls.Link : &SystemLink;
  if (RetryOnInterrupt([&] { return link(ADirFd, AOldName.constData(), ANewName.constData()); }) != 0) {
    const int error = errno;
    // A file system without hard links cannot rename this way.
    return error == EPERM || error == EOPNOTSUPP ? ENOTSUP : error;
  }
  if (::unlinkat(ADirFd, AOldName.constData(), 0) != 0) {
    const int error = errno;
    ::unlinkat(ADirFd, ANewName.constData(), 0);  // back to one name
    return error;
  }
  return 0;
}

QByteArray PlaceholderContent(const QByteArray& AOldName) { return PlaceholderHead + AOldName; }

bool IsPlaceholderFor(int ADirFd, const QByteArray& ANewName, const QByteArray& AOldName) {
  struct stat old {};
  if (::fstatat(ADirFd, AOldName.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0) return false;
  TFd fd(RetryOnInterrupt([&] {
    return ::openat(ADirFd, ANewName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  }));
  if (!fd) return false;
  struct stat st {};
  const QByteArray expected = PlaceholderContent(AOldName);
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      st.st_size != expected.size() || (st.st_dev == old.st_dev && st.st_ino == old.st_ino))
    return false;
  QByteArray data(expected.size(), '\0');
  return ::pread(fd.Get(), data.data(), size_t(data.size()), 0) == data.size() && data == expected;
}

bool RemovePlaceholderFor(int ADirFd, const QByteArray& ANewName, const QByteArray& AOldName) {
  return IsPlaceholderFor(ADirFd, ANewName, AOldName) && ::unlinkat(ADirFd, ANewName.constData(), 0) == 0;
}

int RenameByPlaceholderAt(int ADirFd, const QByteArray& AOldName, const QByteArray& ANewName) {
  // The exclusive create claims the name: no file of that name can be replaced by the renameat,
  // which replaces only this placeholder.
  TFd fd(RetryOnInterrupt([&] {
    return ::openat(ADirFd, ANewName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }));
  if (!fd) return errno;
  const QByteArray content = PlaceholderContent(AOldName);
  const bool written = ::write(fd.Get(), content.constData(), size_t(content.size())) == content.size();
  const int writeError = errno;
  fd.Reset();
  if (!written) {
    ::unlinkat(ADirFd, ANewName.constData(), 0);
    return writeError ? writeError : EIO;
  }
  if (RetryOnInterrupt([&] { return ::renameat(ADirFd, AOldName.constData(), ADirFd, ANewName.constData()); }) != 0) {
    const int error = errno;
    RemovePlaceholderFor(ADirFd, ANewName, AOldName);
    return error;
  }
  return 0;
}

int RenameNoReplaceAt(int ADirFd, const QByteArray& AOldName, const QByteArray& ANewName, TFileSystemKind AKind) {
  const auto renameNoReplace = Calls.RenameNoReplace ? Calls.RenameNoReplace : &SystemRenameNoReplace;
  if (RetryOnInterrupt([&] { return renameNoReplace(ADirFd, AOldName.constData(), ANewName.constData()); }) == 0)
    return 0;
  int error = errno;
  // On FAT, exFAT, NTFS and SMB, EINVAL is the answer to a character the file system does not
  // take; elsewhere it means that the file system does not know the flag.
  const bool badName = IsWindowsKind(AKind) && HasWindowsForbiddenByte(ANewName);
  if (error == EINVAL && badName) return NameNotAllowedError;
  if (error != EINVAL && error != ENOSYS && error != ENOTSUP && error != EOPNOTSUPP) return error;
  error = RenameByLinkAt(ADirFd, AOldName, ANewName);
  if (error != ENOTSUP && error != EPERM) return error == EINVAL && badName ? NameNotAllowedError : error;
  error = RenameByPlaceholderAt(ADirFd, AOldName, ANewName);
  return error == EINVAL && IsWindowsKind(AKind) ? NameNotAllowedError : error;
}

int SetLastWriteTimeAt(int ADirFd, const QByteArray& AName, const timespec& ATime) {
  TFd fd(RetryOnInterrupt(
      [&] { return ::openat(ADirFd, AName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }));
  if (!fd) return errno;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 && st.st_uid != ::geteuid()) return ReadOnlyFileError;
  if (RetryOnInterrupt([&] { return ::flock(fd.Get(), LOCK_EX | LOCK_NB); }) != 0 && errno == EWOULDBLOCK)
    return EWOULDBLOCK;  // another program holds the file
  // The access time is given as it is rather than as UTIME_OMIT: some FUSE file systems
  // (fusefat) drop the whole change when one of the two times is omitted.
  timespec times[2];
  times[0] = st.st_atim;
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
