// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The backup archive written before the apply run changes any mail file: every mail file of the
// selected kind in the folder, packed into a zip archive with a time-stamped name in that folder.

#include "platform/Error.h"
#include "platform/Folder.h"
#include "rename/PreviewScan.h"
#include "report/Reporter.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace kavio::archive {
class TZipError;
}

namespace kavio::rename {

// An error that ends an apply operation; Text() is the German text for the error report.
class TApplyError : public platform::TError {
 public:
  using TError::TError;
};

// The backup could not be written: no archive was left, no mail file was changed.
class TBackupError : public TApplyError {
 public:
  using TApplyError::TApplyError;
};

// The archive's name: the local time stamp "yyyymmdd_hhmmss", "_EmailBackup.zip".
QByteArray BackupArchiveName(const QDateTime& ALocalNow);
// The archive path: "%s/%s_%s.zip" with the folder text (without a trailing "/"), the local time
// stamp "yyyymmdd_hhmmss" and "EmailBackup".
QString BackupArchivePath(const QString& AFolder, const QDateTime& ALocalNow);

// The status texts of the backup.
QString BackupStatusText();  // "Ein Backup der Emails wird erstellt."
QString BackupProgressText(const QString& AArchivePath, int APercent);
// The German text of a failed backup: which file, why, and that no mail file was changed.
QString BackupErrorText(const archive::TZipError& AError, const QString& AArchivePath);

// Removes the hidden temporary files that a killed backup left in AFolder: only files of the
// backup's own temporary names that the user owns and no running backup holds. Returns their
// names. The apply run, the undo and the preview scan call it before they read the folder.
QList<QByteArray> RemoveBackupLeftovers(const platform::TFolder& AFolder);
// The undo's note on one it removed.
QString BackupLeftoverText(const platform::TFolder& AFolder, const QByteArray& AName);

// Writes the backup of AFolder for the mail kind: the plain, not hidden files whose names match
// the kind's mask (without regard to case), stored under their names' bytes, deflate level 6,
// each with its last-write time. First the hidden temporary files that a killed backup left in
// the folder are removed (those no running backup holds). Status texts go to the reporter, the
// percentage by bytes. The archive is created exclusively and is read back and checked before
// this returns; when an archive of the time stamp's name exists (a backup of the same second),
// the next second's name is taken once the clock has reached it. Returns its path. Throws
// TBackupError with the German text.
QString WriteBackup(const platform::TFolder& AFolder, TMailKind AKind, report::IReporter& AReporter,
                    const std::function<QDateTime()>& AClock);
// The backup of a tree run: the files AFiles, paths below AFolder ("a/b/x.eml"), stored under
// these paths in one archive in AFolder.
QString WriteBackup(const platform::TFolder& AFolder, const QList<QByteArray>& AFiles, report::IReporter& AReporter,
                    const std::function<QDateTime()>& AClock);
// The same on a folder path, with a fixed time stamp to start from.
QString WriteBackup(const QString& AFolder, TMailKind AKind, report::IReporter& AReporter,
                    const QDateTime& ALocalNow = QDateTime::currentDateTime());

}  // namespace kavio::rename
