// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File operations of the apply run: renaming within a folder without ever replacing a file, and
// setting a file's last-write time. Every function answers 0 on success or the errno of the
// failure; none throws. The functions ending in "At" take a directory descriptor (AT_FDCWD for
// the current folder) and a name's bytes; TFolder calls them with its descriptor.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cerrno>
#include <ctime>

namespace kavio::platform {

// The failure for a file that has no write permission bit at all: it counts as read-only and its
// time is not changed, also for a user (root) whom the system would let write.
inline constexpr int ReadOnlyFileError = EACCES;

// The failure for a time the file system does not hold as given (ext4 keeps times from
// 1901-12-13 to 2446 only and stores others clamped): the old time has been put back.
inline constexpr int TimeNotHeldError = ERANGE;

// Whether a name can stand for a file inside a folder: not empty, not "." or "..", no "/" and no
// NUL character.
bool IsPlainFileName(const QString& AName);

// Renames AOldName to ANewName. An existing ANewName is never replaced (EEXIST). Uses
// renameat2(RENAME_NOREPLACE); on a file system that lacks it, a hard link under the new name
// followed by removing the old one, which fails the same way when the name exists. Where neither
// works the rename fails (ENOTSUP).
int RenameNoReplaceAt(int ADirFd, const QByteArray& AOldName, const QByteArray& ANewName);
// The fallback of RenameNoReplaceAt on its own: link the new name, then unlink the old one.
int RenameByLinkAt(int ADirFd, const QByteArray& AOldName, const QByteArray& ANewName);

// Sets only the last-write time of a plain file (to the nanosecond); the access time stays. The
// file is opened for reading and writing without following a symbolic link and must be a regular
// file (else ELOOP, EISDIR or EINVAL). A file without any write permission bit is refused with
// ReadOnlyFileError; one that another process holds an exclusive lock on (flock) with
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
