// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which kind of file system holds a folder: the kinds whose names follow the Windows rules (FAT,
// exFAT, NTFS, SMB) and the rest, which take every byte but "/" and NUL (POSIX).

#include <QByteArray>
#include <optional>

namespace kavio::platform {

enum class TFileSystemKind {
  Posix,  // ext4, btrfs, xfs, tmpfs, NFS, most FUSE file systems, ...
  Fat,    // vfat, msdos, FAT by FUSE
  ExFat,  // exfat, also by FUSE
  Ntfs,   // ntfs, ntfs3, ntfs-3g (fuseblk)
  Smb,    // cifs, smb3
};

// Whether names on the kind follow the Windows rules.
bool IsWindowsKind(TFileSystemKind AKind);

// The kind from statfs's f_type (AMagic) and the mount's type as /proc/self/mountinfo names it
// ("vfat", "fuseblk", "fuse.fusefat"; may be empty). The mount's type decides for FUSE, whose
// magic number all its file systems share.
TFileSystemKind FileSystemKindOf(unsigned long AMagic, const QByteArray& AMountType);

// The kind of the file system that holds the open folder ADirFd (fstatfs, and for FUSE the
// mount's type from /proc/self/mountinfo); Posix when it cannot be found out.
TFileSystemKind FileSystemKindAt(int ADirFd);

// For tests: the kind that FileSystemKindAt answers for every folder, as if statfs said so;
// nothing gives the real answer again.
void SetFileSystemKindForTests(const std::optional<TFileSystemKind>& AKind);

// A short English name of the kind ("posix", "fat", "exfat", "ntfs", "smb").
const char* FileSystemKindName(TFileSystemKind AKind);

}  // namespace kavio::platform
