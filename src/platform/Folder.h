// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One folder, opened once: a directory descriptor, and every file operation of the scan, the
// apply run and the backup relative to it (openat, fstatat, renameat2, unlinkat), with file
// names as the bytes they are on disk. A name is decoded only for display.
//
//   TFolder folder(QFile::encodeName(path));
//   if (!folder.IsOpen()) ...;                  // folder.Error() is the errno
//   for (const QByteArray& name : folder.RegularFileNames()) ...

#include "platform/FileSystem.h"
#include "platform/Handles.h"

#include <sys/stat.h>
#include <QByteArray>
#include <QList>
#include <QString>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>

namespace kavio::platform {

// A name's bytes for display: UTF-8, with U+FFFD for bytes that are not UTF-8.
QString DisplayName(const QByteArray& AName);

// The device number of a file as the journals and undo compare it. A test can stand in for a
// remount (a USB stick or network share back with another number) by setting a map; an empty map
// gives st_dev as it is.
using TDeviceMap = std::function<std::uint64_t(std::uint64_t ADevice)>;
std::uint64_t DeviceOf(const struct stat& AStat);
void SetDeviceMap(TDeviceMap AMap);

// Opens the folder ARelative ("a/b", no "." or ".." parts) below the folder ADirFd one part at a
// time, never following a symbolic link (openat with O_DIRECTORY | O_NOFOLLOW). An empty
// ARelative opens ADirFd itself again. AError gets 0 or the errno.
TFd OpenFolderBelow(int ADirFd, const QByteArray& ARelative, int& AError);

// What a folder holds besides "." and "..", by kind; hidden names (starting with ".") are left
// out unless asked for.
struct TFolderEntries {
  QList<QByteArray> Files;    // plain regular files
  QList<QByteArray> Folders;  // folders
  QList<QByteArray> Links;    // symbolic links
  int Error = 0;              // the errno when the folder could not be read (to its end)
};

class TFolder {
 public:
  TFolder() = default;
  // Opens the folder APath (symbolic links followed). A trailing "/" is dropped from the path
  // kept for display and for PathOf (the root "/" stays as it is).
  explicit TFolder(const QByteArray& APath);
  // The folder ARelative below this one (see OpenFolderBelow); its path is this one's with
  // ARelative added. Not open when a part is missing, a link or no folder (Error() tells).
  TFolder Below(const QByteArray& ARelative) const;

  bool IsOpen() const { return FFd.IsValid(); }
  // The errno of a failed open; 0 when the folder is open.
  int Error() const { return FError; }
  int Fd() const { return FFd.Get(); }
  const QByteArray& Path() const { return FPath; }
  // The full path of a name of the folder, without a doubled "/".
  QByteArray PathOf(const QByteArray& AName) const;

  enum class THidden { Skip, Include };
  // The names of the plain regular files (no links, no folders, no special files) that do not
  // begin with "." unless AHidden includes them, in the order of the folder. Empty for a folder
  // not open.
  QList<QByteArray> RegularFileNames(THidden AHidden = THidden::Skip) const;
  // Every name of the folder but "." and "..", hidden ones included.
  QList<QByteArray> AllNames() const;
  // Its files, folders and links, in the order of the folder.
  TFolderEntries Entries(THidden AHidden = THidden::Skip) const;

  // A name may also be a path below the folder ("a/b/x.eml"): its folders are then opened one
  // part at a time without following a link (OpenFolderBelow), for Stat and OpenForReading.
  // fstatat without following a symbolic link: 0 or the errno.
  int Stat(const QByteArray& AName, struct stat& AStat) const;
  // Opens a file for reading without following a symbolic link and without blocking on a FIFO
  // or device; only a regular file is kept open (else EINVAL). AError gets 0 or the errno; AStat,
  // when given, the opened file's status.
  TFd OpenForReading(const QByteArray& AName, int& AError, struct stat* AStat = nullptr) const;
  // The kind of file system that holds the folder (looked up once); Posix for a folder not open.
  TFileSystemKind FileSystem() const;

  // Renames within the folder, never replacing a file (see RenameNoReplaceAt).
  int RenameNoReplace(const QByteArray& AOldName, const QByteArray& ANewName) const;
  int Unlink(const QByteArray& AName) const;
  // Sets the last-write time and reads it back (see SetLastWriteTimeAt).
  int SetLastWriteTime(const QByteArray& AName, const timespec& ATime) const;

 private:
  // The folder of a path name and its last part: this folder's descriptor, or one opened below
  // it (kept in AHold); -1 with AError set when a part cannot be opened.
  int ParentOf(const QByteArray& AName, TFd& AHold, QByteArray& ALast, int& AError) const;

  TFd FFd;
  QByteArray FPath;
  int FError = EBADF;
  mutable std::optional<TFileSystemKind> FFileSystem;
};

}  // namespace kavio::platform
