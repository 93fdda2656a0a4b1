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
  // If the folder cannot be opened, the walk visits nothing and reports no error, so a caller sees
  // the same as for an empty folder.
  if (!fd) return;
  TDirPtr dir(::fdopendir(fd.Get()));
  if (!dir) return;
  // Released only after fdopendir succeeded: if fdopendir had failed, TFd would still close the
  // descriptor. Once the DIR stream owns it, closedir closes it, and keeping it in TFd as well
  // would close it a second time.
  fd.Release();  // the stream owns it now
  while (const dirent* entry = ::readdir(dir.get())) {
    const char* name = entry->d_name;
    // Only the exact names "." and ".." are dropped: ".x" and "..x" pass the test and reach
    // AVisit.
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    AVisit(name, entry->d_type);
  }
}

TDeviceMap& DeviceMap() {
  // A function-local static, so the one map is shared by every caller of DeviceOf and replaced as
  // a whole by SetDeviceMap.
  static TDeviceMap map;
  return map;
}

}  // namespace

std::uint64_t DeviceOf(const struct stat& AStat) {
  const auto device = static_cast<std::uint64_t>(AStat.st_dev);
  // An empty std::function tests false, so with no map set st_dev comes back unchanged.
  return DeviceMap() ? DeviceMap()(device) : device;
}

void SetDeviceMap(TDeviceMap AMap) { DeviceMap() = std::move(AMap); }

QString DisplayName(const QByteArray& AName) { return QString::fromUtf8(AName); }

TFd OpenFolderBelow(int ADirFd, const QByteArray& ARelative, int& AError) {
  // "." is opened first, so the result is always a new descriptor that the caller owns, even when
  // ARelative is empty and no part is walked.
  TFd current(RetryOnInterrupt([&] { return ::openat(ADirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  AError = current ? 0 : errno;
  // split('/') gives empty parts for "a//b/" or a leading "/", and they are skipped, so "/a//b/"
  // opens a, then b.
  for (const QByteArray& part : ARelative.split('/')) {
    // After a part failed, current is invalid and AError holds that part's errno, so the walk
    // stops there.
    if (!current) break;
    if (part.isEmpty()) continue;
    // Neither part can be walked, so the result always lies below ADirFd; the error is EINVAL
    // whether or not such a folder exists.
    if (part == "." || part == "..") {
      AError = EINVAL;
      return {};
    }
    TFd next(RetryOnInterrupt(
        [&] { return ::openat(current.Get(), part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
    // A link in place of a folder is refused by O_NOFOLLOW with ELOOP (or ENOTDIR).
    if (!next) AError = errno;
    // Move-assigning closes the descriptor of the level just left, so at most two descriptors are
    // open during the walk.
    current = std::move(next);
  }
  return current;
}

TFolder TFolder::Below(const QByteArray& ARelative) const {
  TFolder folder;
  // The path is set before the open check, so even a child that cannot be opened keeps a path to
  // show with its error.
  folder.FPath = ARelative.isEmpty() ? FPath : PathOf(ARelative);
  // A parent that is not open passes its own errno to the child, and no system call is made.
  if (!IsOpen()) {
    folder.FError = FError;
    return folder;
  }
  folder.FFd = OpenFolderBelow(FFd.Get(), ARelative, folder.FError);
  return folder;
}

TFolder::TFolder(const QByteArray& APath) : FPath(APath) {
  while (FPath.size() > 1 && FPath.endsWith('/')) FPath.chop(1);
  // An empty path fails with ENOENT without calling openat.
  if (FPath.isEmpty()) {
    FError = ENOENT;
    return;
  }
  FFd =
      TFd(RetryOnInterrupt([&] { return ::openat(AT_FDCWD, FPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  FError = FFd ? 0 : errno;
}

QByteArray TFolder::PathOf(const QByteArray& AName) const {
  // After the constructor, only the root "/" still ends with '/': "/" and "x" give "/x", "a" and
  // "x" give "a/x".
  return FPath.endsWith('/') ? FPath + AName : FPath + '/' + AName;
}

QList<QByteArray> TFolder::RegularFileNames(THidden AHidden) const {
  QList<QByteArray> names;
  if (!IsOpen()) return names;
  ForEachEntry(FFd.Get(), [&](const char* AName, unsigned char AType) {
    if (AName[0] == '.' && AHidden == THidden::Skip) return;
    bool regular = AType == DT_REG;
    // d_type is DT_UNKNOWN on file systems that do not fill it in. The lstat-like fstatat then
    // decides, so a link to a regular file is not counted as one.
    if (AType == DT_UNKNOWN) {
      struct stat st {};
      regular = ::fstatat(FFd.Get(), AName, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    }
    if (regular) names.append(QByteArray(AName));
  });
  return names;
}

TFolderEntries TFolder::Entries(THidden AHidden) const {
  TFolderEntries entries;
  if (!IsOpen()) {
    entries.Error = FError;
    return entries;
  }
  // The folder is opened again so that readdir starts at the first entry and the position of FFd
  // is never moved.
  TFd fd(RetryOnInterrupt([&] { return ::openat(FFd.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (!fd) {
    entries.Error = errno;
    return entries;
  }
  TDirPtr dir(::fdopendir(fd.Get()));
  if (!dir) {
    entries.Error = errno;
    return entries;
  }
  fd.Release();
  for (;;) {
    // readdir answers null both at the end and on a failure; only errno set beforehand tells them
    // apart, so Error stays 0 after a full read.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) {
      entries.Error = errno;
      break;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    if (name[0] == '.' && AHidden == THidden::Skip) continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st {};
      // If fstatat fails, the type stays DT_UNKNOWN and the name lands in none of the three lists.
      // FIFOs, sockets and devices are left out the same way.
      if (::fstatat(FFd.Get(), name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
    }
    if (type == DT_REG) entries.Files.append(QByteArray(name));
    if (type == DT_DIR) entries.Folders.append(QByteArray(name));
    if (type == DT_LNK) entries.Links.append(QByteArray(name));
  }
  return entries;
}

int TFolder::ParentOf(const QByteArray& AName, TFd& AHold, QByteArray& ALast, int& AError) const {
  const qsizetype slash = AName.lastIndexOf('/');
  AError = 0;
  // A plain name needs no open: the folder's own descriptor is answered and AHold stays empty.
  if (slash < 0) {
    ALast = AName;
    return FFd.Get();
  }
  // "a/b/x.eml" gives ALast "x.eml" and opens "a/b" into AHold. The answered descriptor is valid
  // only while the caller keeps AHold.
  ALast = AName.mid(slash + 1);
  AHold = OpenFolderBelow(FFd.Get(), AName.left(slash), AError);
  return AHold ? AHold.Get() : -1;
}

QList<QByteArray> TFolder::AllNames() const {
  QList<QByteArray> names;
  if (IsOpen()) ForEachEntry(FFd.Get(), [&](const char* AName, unsigned char) { names.append(QByteArray(AName)); });
  return names;
}

int TFolder::Stat(const QByteArray& AName, struct stat& AStat) const {
  // A plain name goes straight to fstatat; only a path with a '/' pays for opening its folders one
  // part at a time.
  if (!AName.contains('/'))
    return ::fstatat(FFd.Get(), AName.constData(), &AStat, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  TFd hold;
  QByteArray last;
  int error = 0;
  const int dirFd = ParentOf(AName, hold, last, error);
  if (dirFd < 0) return error;
  return ::fstatat(dirFd, last.constData(), &AStat, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

TFd TFolder::OpenForReading(const QByteArray& AName, int& AError, struct stat* AStat) const {
  TFd hold;
  QByteArray last;
  const int dirFd = ParentOf(AName, hold, last, AError);
  if (dirFd < 0) return {};
  TFd fd(RetryOnInterrupt(
      [&] { return ::openat(dirFd, last.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }));
  if (!fd) {
    AError = errno;
    return fd;
  }
  struct stat st {};
  // The type is checked on the opened descriptor, not the name, so the file checked is the very
  // one that will be read.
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
  // The lookup is cached in the mutable optional, so a const method does it once per TFolder.
  if (!FFileSystem) FFileSystem = FileSystemKindAt(FFd.Get());
  return *FFileSystem;
}

int TFolder::RenameNoReplace(const QByteArray& AOldName, const QByteArray& ANewName) const {
  return RenameNoReplaceAt(FFd.Get(), AOldName, ANewName, FileSystem());
}

int TFolder::Unlink(const QByteArray& AName) const {
  // Flag 0 removes only a non-folder name; a folder name fails with the errno of unlinkat.
  return ::unlinkat(FFd.Get(), AName.constData(), 0) == 0 ? 0 : errno;
}

int TFolder::SetLastWriteTime(const QByteArray& AName, const timespec& ATime) const {
  return SetLastWriteTimeAt(FFd.Get(), AName, ATime);
}

}  // namespace kavio::platform
