// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a zip archive of the files of a folder (libzip, deflate level 6). The archive is
// written under a hidden temporary name in that folder, which the writer holds locked (flock)
// while it works, read back and checked, flushed to the disk, and only then given its final
// name, without ever replacing a file of that name: a run that is killed or fails never leaves a
// partly written archive under the final name, and the temporary file of a killed run is known
// by its name and by nobody holding it (RemoveStaleTemporaries).

#include "platform/Error.h"
#include "platform/Folder.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace kavio::archive {

// What went wrong, with the facts; the layer above forms the text for the user.
class TZipError : public platform::TError {
 public:
  enum class TKind {
    NoFiles,     // nothing to store
    Exists,      // a file of the archive's name exists (it is left as it is)
    Unreadable,  // a file to store cannot be read (Name, Errno)
    Write,       // the archive cannot be written (Errno or LibraryText)
    Check,       // the archive written does not read back as it should (Name when one entry)
    Read,        // an archive cannot be read (ReadDirectory, ReadEntryData)
  };
  // Name(): the file concerned (a file to store, an entry, or the archive), its bytes.
  TZipError(TKind AKind, QByteArray AName, int AErrno, const QString& ALibraryText, int AZipCode = 0);
  TKind Kind() const { return FKind; }
  const QString& LibraryText() const { return FLibraryText; }
  // libzip's error code (ZIP_ER_*), 0 when none; for a German text instead of LibraryText.
  int ZipCode() const { return FZipCode; }

 private:
  TKind FKind;
  QString FLibraryText;
  int FZipCode;
};

class TZipWriter {
 public:
  // Percentage of the bytes stored so far, 0 to 100; called only when it rises, first with 0,
  // last with 100.
  using TProgress = std::function<void(int APercent)>;

  static constexpr int CompressionLevel = 6;

  // Writes the files ANames of AFolder into a new archive AArchiveName in the same folder, each
  // under its name's bytes (flagged as UTF-8 only when the name is UTF-8 without control bytes;
  // else stored as raw bytes) and with its last-write time (DOS time and the extended time
  // stamp). Every file is checked to be readable before the archive is begun. The archive is
  // written with mode 0600 and, when complete, gets permissions no wider than those of every
  // file it holds (and the umask), but at least read and write for its owner. Throws TZipError;
  // then no file of the archive's name has been created and no temporary file is left.
  static void Write(const platform::TFolder& AFolder, const QByteArray& AArchiveName, const QList<QByteArray>& ANames,
                    const TProgress& AProgress = {});

  // Removes the hidden temporary files of writes that were killed: names of the form
  // ".<archive name>.XXXXXX" (and libzip's ".<archive name>.XXXXXX.XXXXXX") whose archive name
  // ends with AArchiveSuffix, regular files of this user that no running writer holds. Returns
  // the names removed.
  static QList<QByteArray> RemoveStaleTemporaries(const platform::TFolder& AFolder, const QByteArray& AArchiveSuffix);

  // Reads an archive back: the entries' names and uncompressed sizes in archive order, after a
  // consistency check of the local headers against the central directory. Throws TZipError.
  struct TEntryInfo {
    QByteArray NameBytes;   // the name as stored
    QString Name;           // for display
    bool Utf8Flag = false;  // the entry's "name is UTF-8" flag (general purpose bit 11)
    qint64 Size = 0;
    QDateTime MTime;
  };
  static QList<TEntryInfo> ReadDirectory(const QString& AArchivePath);
  static QList<TEntryInfo> ReadDirectory(const QByteArray& AArchivePath);

  // The unpacked data of the entry stored under the name's bytes (its CRC checked). Throws
  // TZipError.
  static QByteArray ReadEntryData(const QString& AArchivePath, const QByteArray& AName);
};

}  // namespace kavio::archive
