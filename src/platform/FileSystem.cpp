// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileSystem.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <QFile>

namespace kavio::platform {

namespace {

// f_type values of statfs(2) (linux/magic.h and the file systems' sources).
constexpr unsigned long MsdosMagic = 0x4d44;
constexpr unsigned long ExfatMagic = 0x2011BAB0;
constexpr unsigned long NtfsMagic = 0x5346544e;   // the old ntfs driver
constexpr unsigned long Ntfs3Magic = 0x7366746e;  // ntfs3: "ntfs"
constexpr unsigned long CifsMagic = 0xFF534D42;
constexpr unsigned long Smb2Magic = 0xFE534D42;
constexpr unsigned long SmbMagic = 0x517B;
constexpr unsigned long FuseMagic = 0x65735546;

std::optional<TFileSystemKind> KindForTests;

TFileSystemKind KindOfMountType(const QByteArray& AType) {
  // "fuseblk" is the type of FUSE file systems on a block device: ntfs-3g and exfat-fuse, both
  // with the Windows rules. Others name themselves as "fuse.<name>".
  const QByteArray type = AType.toLower();
  const QByteArray name = type.startsWith("fuse.") ? type.mid(5) : type;
  if (type == "fuseblk") return TFileSystemKind::Ntfs;
  if (name == "vfat" || name == "msdos" || name == "fat" || name == "fusefat" || name == "umsdos")
    return TFileSystemKind::Fat;
  if (name == "exfat" || name == "exfat-fuse") return TFileSystemKind::ExFat;
  if (name == "ntfs" || name == "ntfs3" || name == "ntfs-3g" || name == "lowntfs-3g") return TFileSystemKind::Ntfs;
  if (name == "cifs" || name == "smb3" || name == "smbfs" || name == "smbnetfs") return TFileSystemKind::Smb;
  return TFileSystemKind::Posix;
}

// The type of the mount with the device ADevice, from /proc/self/mountinfo:
//   36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue
QByteArray MountTypeOf(dev_t ADevice) {
  QFile file(QStringLiteral("/proc/self/mountinfo"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray device = QByteArray::number(major(ADevice)) + ':' + QByteArray::number(minor(ADevice));
  QByteArray type;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 3 || fields[2] != device) continue;
    const qsizetype dash = fields.indexOf("-");
    if (dash > 0 && dash + 1 < fields.size()) type = fields[dash + 1];  // the last mount of it counts
  }
  return type;
}

}  // namespace

bool IsWindowsKind(TFileSystemKind AKind) { return AKind != TFileSystemKind::Posix; }

TFileSystemKind FileSystemKindOf(unsigned long AMagic, const QByteArray& AMountType) {
  switch (AMagic) {
    case MsdosMagic:
      return TFileSystemKind::Fat;
    case ExfatMagic:
      return TFileSystemKind::ExFat;
    case NtfsMagic:
    case Ntfs3Magic:
      return TFileSystemKind::Ntfs;
    case CifsMagic:
    case Smb2Magic:
    case SmbMagic:
      return TFileSystemKind::Smb;
    case FuseMagic:
      return KindOfMountType(AMountType);
    default:
      return TFileSystemKind::Posix;
  }
}

void SetFileSystemKindForTests(const std::optional<TFileSystemKind>& AKind) { KindForTests = AKind; }

TFileSystemKind FileSystemKindAt(int ADirFd) {
  if (KindForTests) return *KindForTests;
  struct statfs fs {};
  if (::fstatfs(ADirFd, &fs) != 0) return TFileSystemKind::Posix;
  const auto magic = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul;
  QByteArray mountType;
  if (magic == FuseMagic) {
    struct stat st {};
    if (::fstat(ADirFd, &st) == 0) mountType = MountTypeOf(st.st_dev);
  }
  return FileSystemKindOf(magic, mountType);
}

const char* FileSystemKindName(TFileSystemKind AKind) {
  switch (AKind) {
    case TFileSystemKind::Posix:
      return "posix";
    case TFileSystemKind::Fat:
      return "fat";
    case TFileSystemKind::ExFat:
      return "exfat";
    case TFileSystemKind::Ntfs:
      return "ntfs";
    case TFileSystemKind::Smb:
      return "smb";
  }
  return "posix";
}

}  // namespace kavio::platform
