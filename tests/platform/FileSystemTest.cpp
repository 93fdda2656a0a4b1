// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileSystem.h"
#include "platform/Folder.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

using namespace kavio::platform;

// statfs's f_type and the mount's type as /proc/self/mountinfo gives them.
TEST(FileSystemKind, ByStatfsAnswer) {
  // FileSystemKindOf takes statfs's f_type and the type string from mountinfo.
  struct TCase {
    const char* Name;
    unsigned long Magic;
    QByteArray MountType;
    TFileSystemKind Expected;
  };
  // For a known magic other than FUSE, the magic decides and the type string is ignored. Under
  // FUSE the type string decides: fuseblk, fuse.fusefat and fuse.exfat are recognized, and any
  // other or empty type is Posix.
  const TCase cases[] = {
      {"ext4", 0xEF53, "ext4", TFileSystemKind::Posix},
      {"tmpfs", 0x01021994, "tmpfs", TFileSystemKind::Posix},
      {"btrfs", 0x9123683E, "btrfs", TFileSystemKind::Posix},
      {"vfat", 0x4d44, "vfat", TFileSystemKind::Fat},
      {"msdos_without_mountinfo", 0x4d44, "", TFileSystemKind::Fat},
      {"exfat", 0x2011BAB0, "exfat", TFileSystemKind::ExFat},
      {"ntfs_old_driver", 0x5346544e, "ntfs", TFileSystemKind::Ntfs},
      {"ntfs3", 0x7366746e, "ntfs3", TFileSystemKind::Ntfs},
      {"cifs", 0xFF534D42, "cifs", TFileSystemKind::Smb},
      {"smb2", 0xFE534D42, "smb3", TFileSystemKind::Smb},
      {"fuseblk_ntfs3g", 0x65735546, "fuseblk", TFileSystemKind::Ntfs},
      {"fuse_fusefat", 0x65735546, "fuse.fusefat", TFileSystemKind::Fat},
      {"fuse_exfat", 0x65735546, "fuse.exfat", TFileSystemKind::ExFat},
      {"fuse_sshfs", 0x65735546, "fuse.sshfs", TFileSystemKind::Posix},
      {"fuse_unknown_type", 0x65735546, "", TFileSystemKind::Posix},
      {"magic_decides_over_type", 0xEF53, "vfat", TFileSystemKind::Posix},
  };
  for (const auto& c : cases) EXPECT_EQ(FileSystemKindOf(c.Magic, c.MountType), c.Expected) << c.Name;
}

// The folder asks once, while the test answer ExFat is set, and keeps that answer after it is
// cleared. A new folder asks FileSystemKindAt, and a default TFolder says Posix.
TEST(FileSystemKind, FolderAsksOnceAndTestsCanSetTheAnswer) {
  QTemporaryDir dir;
  SetFileSystemKindForTests(TFileSystemKind::ExFat);
  const TFolder folder(QFile::encodeName(dir.path()));
  EXPECT_EQ(folder.FileSystem(), TFileSystemKind::ExFat);
  SetFileSystemKindForTests(std::nullopt);
  EXPECT_EQ(folder.FileSystem(), TFileSystemKind::ExFat);  // kept from the first answer
  EXPECT_EQ(TFolder(QFile::encodeName(dir.path())).FileSystem(), FileSystemKindAt(folder.Fd()));
  EXPECT_EQ(TFolder().FileSystem(), TFileSystemKind::Posix);
}
