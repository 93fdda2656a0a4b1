// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Folder.h"

#include "platform/FileOps.h"
#include "platform/Io.h"

#include <fcntl.h>
#include <cerrno>
#include <utility>

namespace kavio::platform {

namespace {

// Walks the names of a folder; AVisit(name, d_type) for each but "." and "..".
template <typename F>
void ForEachEntry(int ADirFd, F AVisit) {
  // A descriptor of its own, so that each walk starts at the folder's first entry.
  TFd fd(RetryOnInterrupt([&] { return ::openat(ADirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (!fd) return;
  TDirPtr dir(::fdopendir(fd.Get()));
  if (!dir) return;
  fd.Release();  // the stream owns it now
  while (const dirent* entry = ::readdir(dir.get())) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    AVisit(name, entry->d_type);
  }
}

TDeviceMap& DeviceMap() {
  static TDeviceMap map;
  return map;
}

}  // namespace

std::uint64_t DeviceOf(const struct stat& AStat) {
  const auto device = static_cast<std::uint64_t>(AStat.st_dev);
  return DeviceMap() ? DeviceMap()(device) : device;
}

void SetDeviceMap(TDeviceMap AMap) { DeviceMap() = std::move(AMap); }

QString DisplayName(const QByteArray& AName) { return QString::fromUtf8(AName); }

TFolder::TFolder(const QByteArray& APath) : FPath(APath) {
  while (FPath.size() > 1 && FPath.endsWith('/')) FPath.chop(1);
  if (FPath.isEmpty()) {
    FError = ENOENT;
    return;
  }
  FFd =
      TFd(RetryOnInterrupt([&] { return ::openat(AT_FDCWD, FPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  FError = FFd ? 0 : errno;
}

QByteArray TFolder::PathOf(const QByteArray& AName) const {
  return FPath.endsWith('/') ? FPath + AName : FPath + '/' + AName;
}

QList<QByteArray> TFolder::RegularFileNames(THidden AHidden) const {
  QList<QByteArray> names;
  if (!IsOpen()) return names;
  ForEachEntry(FFd.Get(), [&](const char* AName, unsigned char AType) {
    if (AName[0] == '.' && AHidden == THidden::Skip) return;
    bool regular = AType == DT_REG;
    if (AType == DT_UNKNOWN) {
      struct stat st {};
      regular = ::fstatat(FFd.Get(), AName, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    }
    if (regular) names.append(QByteArray(AName));
  });
  return names;
}

QList<QByteArray> TFolder::AllNames() const {
  QList<QByteArray> names;
  if (IsOpen()) ForEachEntry(FFd.Get(), [&](const char* AName, unsigned char) { names.append(QByteArray(AName)); });
  return names;
}

int TFolder::Stat(const QByteArray& AName, struct stat& AStat) const {
  return ::fstatat(FFd.Get(), AName.constData(), &AStat, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

TFd TFolder::OpenForReading(const QByteArray& AName, int& AError, struct stat* AStat) const {
  TFd fd(RetryOnInterrupt([&] {
    return ::openat(FFd.Get(), AName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  }));
  if (!fd) {
    AError = errno;
    return fd;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    AError = errno;
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    AError = EINVAL;
    return {};
  }
  AError = 0;
  if (AStat) *AStat = st;
  return fd;
}

TFileSystemKind TFolder::FileSystem() const {
  if (!IsOpen()) return TFileSystemKind::Posix;
  if (!FFileSystem) FFileSystem = FileSystemKindAt(FFd.Get());
  return *FFileSystem;
}

int TFolder::RenameNoReplace(const QByteArray& AOldName, const QByteArray& ANewName) const {
  return RenameNoReplaceAt(FFd.Get(), AOldName, ANewName, FileSystem());
}

int TFolder::Unlink(const QByteArray& AName) const {
  return ::unlinkat(FFd.Get(), AName.constData(), 0) == 0 ? 0 : errno;
}

int TFolder::SetLastWriteTime(const QByteArray& AName, const timespec& ATime) const {
  return SetLastWriteTimeAt(FFd.Get(), AName, ATime);
}

}  // namespace kavio::platform
