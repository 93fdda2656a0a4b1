// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File operations of the apply run: renaming within a folder without ever replacing a file, and
// setting a file's last-write time. Every function answers 0 on success or the errno of the
// failure; none throws. The functions ending in "At" take a directory descriptor (AT_FDCWD for
// the current folder) and a name's bytes; TFolder calls them with its descriptor.

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cerrno>
#include <ctime>

namespace kavio::platform {

// The failure for a file that has no write permission bit at all and belongs to another user: its
// time is not changed, also for a user (root) whom the system would let write. A file of one's
// own gets its time whatever its permission bits say (setting times needs ownership only).
inline constexpr int ReadOnlyFileError = EACCES;

// The failure of a rename to a name that holds a character the file system does not take (the
// Windows set on FAT, exFAT, NTFS, SMB), where the system says only EINVAL.
inline constexpr int NameNotAllowedError = EILSEQ;

// The failure for a time the file system does not hold as given (ext4 keeps times from
// 1901-12-13 to 2446 only and stores others clamped): the old time has been put back.
inline constexpr int TimeNotHeldError = ERANGE;

// Whether a name can stand for a file inside a folder: not empty, not "." or "..", no "/" and no
// NUL character.
bool IsPlainFileName(const QString& AName);

// Renames AOldName to ANewName. An existing ANewName is never replaced (EEXIST). Uses
// renameat2(RENAME_NOREPLACE); on a file system that lacks it (EINVAL, ENOSYS, ENOTSUP), a hard
// link under the new name followed by removing the old one, which fails the same way when the
// name exists; where hard links are refused too (EPERM, ENOTSUP), a placeholder: the new name is
// created exclusively (O_CREAT|O_EXCL) and the file is renamed over it (see PlaceholderContent).
// AKind tells what EINVAL means: on a Windows kind with a character of the Windows set in the
// new name it is NameNotAllowedError, not a missing flag.
int RenameNoReplaceAt(int ADirFd, const QByteArray& AOldName, const QByteArray& ANewName,
                      TFileSystemKind AKind = TFileSystemKind::Posix);
// The first fallback of RenameNoReplaceAt on its own: link the new name, then unlink the old one.
int RenameByLinkAt(int ADirFd, const QByteArray& AOldName, const QByteArray& ANewName);
// The last fallback on its own: the placeholder under the new name, then renameat over it.
int RenameByPlaceholderAt(int ADirFd, const QByteArray& AOldName, const QByteArray& ANewName);

// What a placeholder holds: a fixed first line and the old name's bytes, so that the placeholder
// of a run killed between its two steps is known for what it is by the next run and by undo.
QByteArray PlaceholderContent(const QByteArray& AOldName);
// Whether ANewName is a placeholder of this user for the file AOldName (which must still exist).
bool IsPlaceholderFor(int ADirFd, const QByteArray& ANewName, const QByteArray& AOldName);
// Removes ANewName when it is such a placeholder; whether it did.
bool RemovePlaceholderFor(int ADirFd, const QByteArray& ANewName, const QByteArray& AOldName);

// The system calls of the rename, replaceable for tests of file systems that refuse them.
struct TRenameCalls {
  int (*RenameNoReplace)(int ADirFd, const char* AOld, const char* ANew) = nullptr;
  int (*Link)(int ADirFd, const char* AOld, const char* ANew) = nullptr;
};
// Sets the calls (a null member: the system's own) and returns the ones set before.
TRenameCalls SetRenameCallsForTests(const TRenameCalls& ACalls);

// Sets only the last-write time of a plain file (to the nanosecond); the access time stays. The
// file is opened without following a symbolic link and must be a regular
// file (else ELOOP, EISDIR or EINVAL). It is opened for reading only: futimens needs ownership,
// not write permission, so a read-only file of one's own gets its time. A file without any write
// permission bit that belongs to another user is refused with ReadOnlyFileError; one that
// another process holds an exclusive lock on (flock) with
// EWOULDBLOCK. The time is read back: when the file system holds another one, the old time is
// put back and the answer is TimeNotHeldError.
int SetLastWriteTimeAt(int ADirFd, const QByteArray& AName, const timespec& ATime);

// The same on paths (AT_FDCWD).
int RenameNoReplace(const QString& AOldPath, const QString& ANewPath);
int RenameByLink(const QString& AOldPath, const QString& ANewPath);
// An instant to the millisecond; an invalid instant gives EINVAL.
int SetLastWriteTime(const QString& APath, const QDateTime& AInstant);

// An instant as seconds and nanoseconds since 1970 (the nanoseconds never negative).
timespec ToTimespec(const QDateTime& AInstant);

}  // namespace kavio::platform
