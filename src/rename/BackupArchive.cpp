// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/BackupArchive.h"

#include "archive/ZipWriter.h"
#include "platform/ErrnoText.h"
#include "platform/FileOps.h"
#include "platform/Tr.h"
#include "rename/FolderListing.h"

#include <zip.h>
#include <QFile>
#include <QThread>
#include <cerrno>

namespace kavio::rename {

namespace {

// The fixed tail of every archive name; RemoveBackupLeftovers also hands it to
// RemoveStaleTemporaries.
const QByteArray ArchiveSuffix = QByteArrayLiteral("_EmailBackup.zip");

// The most names of later seconds tried when the archive's name is taken.
constexpr int NextSecondTries = 2;

// libzip's errors that are not an errno, in German.
QString GermanZipText(int ACode, const QString& ALibraryText) {
  // Codes with a German text of their own come first, and the three codes of damaged data share
  // one text. Any other code uses libzip's own text when there is one, else the bare code number.
  switch (ACode) {
    case ZIP_ER_WRITE:
      return Tr("BackupArchive", "Schreibfehler");
    case ZIP_ER_SEEK:
      return Tr("BackupArchive", "Fehler beim Positionieren in der Datei");
    case ZIP_ER_READ:
      return Tr("BackupArchive", "Lesefehler");
    case ZIP_ER_CLOSE:
      return Tr("BackupArchive", "die Datei konnte nicht geschlossen werden");
    case ZIP_ER_TMPOPEN:
      return Tr("BackupArchive", "die temporäre Datei konnte nicht angelegt werden");
    case ZIP_ER_RENAME:
      return Tr("BackupArchive", "die temporäre Datei konnte nicht umbenannt werden");
    case ZIP_ER_MEMORY:
      return Tr("BackupArchive", "nicht genug Arbeitsspeicher");
    case ZIP_ER_INVAL:
      return Tr("BackupArchive", "ungültiger Name oder Wert");
    case ZIP_ER_OPEN:
      return Tr("BackupArchive", "die Datei konnte nicht geöffnet werden");
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_CRC:
    case ZIP_ER_INCONS:
      return Tr("BackupArchive", "das Archiv ist beschädigt");
    default:
      return ALibraryText.isEmpty() ? Tr("BackupArchive", "Fehler %1 der Zip-Bibliothek").arg(ACode)
                                    : Tr("BackupArchive", "Fehler der Zip-Bibliothek: %1").arg(ALibraryText);
  }
}

// Drops the milliseconds but keeps date and time spec. So 14:03:07.850 becomes 14:03:07, and the
// next-second step in WriteBackup gives 14:03:08 rather than 14:03:08.850.
QDateTime WholeSecond(const QDateTime& ATime) {
  const QTime time = ATime.time();
  return QDateTime(ATime.date(), QTime(time.hour(), time.minute(), time.second()), ATime.timeSpec());
}

}  // namespace

QList<QByteArray> RemoveBackupLeftovers(const platform::TFolder& AFolder) {
  // A folder that did not open gives an empty list without asking the zip writer.
  if (!AFolder.IsOpen()) return {};
  return archive::TZipWriter::RemoveStaleTemporaries(AFolder, ArchiveSuffix);
}

QString BackupLeftoverText(const platform::TFolder& AFolder, const QByteArray& AName) {
  return Tr("BackupArchive",
            "Im Ordner \"%1\" lag die unvollständige Datei \"%2\" eines abgebrochenen Backups; sie wurde "
            "entfernt.")
      .arg(platform::DisplayName(AFolder.Path()), platform::DisplayName(AName));
}

QString BackupStatusText() { return Tr("BackupArchive", "Ein Backup der Emails wird erstellt."); }

QString BackupProgressText(const QString& AArchivePath, int APercent) {
  return Tr("BackupArchive", "Ein Backup der Emails wird erstellt in   %1   %2%")
      .arg(AArchivePath, QString::number(APercent));
}

QByteArray BackupArchiveName(const QDateTime& ALocalNow) {
  // HH is the 24-hour clock, so a local time of 14:03:07 ends the name in
  // "_140307_EmailBackup.zip" after the eight date digits.
  return ALocalNow.toString(QStringLiteral("yyyyMMdd_HHmmss")).toLatin1() + ArchiveSuffix;
}

QString BackupArchivePath(const QString& AFolder, const QDateTime& ALocalNow) {
  QString folder = AFolder;
  while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  if (folder != QLatin1String("/")) folder += QLatin1Char('/');
  return folder + QString::fromLatin1(BackupArchiveName(ALocalNow));
}

QString BackupErrorText(const archive::TZipError& AError, const QString& AArchivePath) {
  using TKind = archive::TZipError::TKind;
  const QString unchanged = Tr("BackupArchive", " Es wurde keine Datei geändert.");
  // A file listed for the backup that is gone when its turn comes is said as such.
  const QString reason = AError.Errno() == ENOENT && AError.Kind() == TKind::Unreadable
                             ? Tr("BackupArchive", "die Datei ist nicht mehr vorhanden")
                         : AError.Errno()   ? platform::ErrnoText(AError.Errno())
                         : AError.ZipCode() ? GermanZipText(AError.ZipCode(), AError.LibraryText())
                                            : AError.LibraryText();
  // NoFiles and Check leave the reason out, since their text already says why. Only Unreadable
  // names the file, and every other kind falls to the general text with the reason.
  switch (AError.Kind()) {
    case TKind::Unreadable:
      return Tr("BackupArchive", "Die Datei \"%1\" konnte für das Backup nicht gelesen werden (%2).")
                 .arg(platform::DisplayName(AError.Name()), reason) +
             unchanged;
    case TKind::NoFiles:
      return Tr("BackupArchive", "Das Backup \"%1\" konnte nicht geschrieben werden: keine Dateien.")
                 .arg(AArchivePath) +
             unchanged;
    case TKind::Check:
      return Tr("BackupArchive",
                "Das Backup \"%1\" konnte nicht geschrieben werden: es hält nicht jede Datei "
                "vollständig.")
                 .arg(AArchivePath) +
             unchanged;
    default:
      return Tr("BackupArchive", "Das Backup \"%1\" konnte nicht geschrieben werden (%2).").arg(AArchivePath, reason) +
             unchanged;
  }
}

QString WriteBackup(const platform::TFolder& AFolder, TMailKind AKind, report::IReporter& AReporter,
                    const std::function<QDateTime()>& AClock) {
  // The listing leaves hidden files out, the leftovers of a killed backup among them.
  return WriteBackup(AFolder, ListMailFileNames(AFolder, MaskOfKind(AKind)), AReporter, AClock);
}

QString WriteBackup(const platform::TFolder& AFolder, const QList<QByteArray>& AFiles, report::IReporter& AReporter,
                    const std::function<QDateTime()>& AClock) {
  AReporter.Status(BackupStatusText());
  // Leftovers of a killed backup are cleared first and their names are dropped here. AFiles is
  // written as given, not listed again.
  RemoveBackupLeftovers(AFolder);
  const QList<QByteArray>& names = AFiles;
  QDateTime now = WholeSecond(AClock());
  // Only an existing archive of the same second is retried. If the names for 14:03:07, :08 and :09
  // all exist, the third Exists comes with attempt 2 and is thrown; any other error is thrown on
  // the first try.
  for (int attempt = 0;; ++attempt) {
    const QByteArray archiveName = BackupArchiveName(now);
    const QString archive = platform::DisplayName(AFolder.PathOf(archiveName));
    try {
      archive::TZipWriter::Write(AFolder, archiveName, names,
                                 [&](int APercent) { AReporter.Status(BackupProgressText(archive, APercent)); });
      return archive;
    } catch (const archive::TZipError& e) {
      // Carries the zip error's code, name and errno on, with the German text built for this
      // archive path.
      if (e.Kind() != archive::TZipError::TKind::Exists || attempt >= NextSecondTries)
        throw TBackupError(e.Code(), BackupErrorText(e, archive), std::string(), e.Name(), e.Errno());
    }
    // A backup of this second exists: wait for the next second and take its name.
    const QDateTime next = now.addSecs(1);
    // Waits until the clock reaches the next whole second, at most one second per step. A clock
    // already past it does not sleep.
    const qint64 wait = AClock().msecsTo(next);
    if (wait > 0) QThread::msleep(static_cast<unsigned long>(std::min<qint64>(wait, 1000)));
    // max moves the name on even when the clock stands still. The QString overload's clock always
    // returns the same instant, so each retry takes next, one second after the previous name.
    now = std::max(WholeSecond(AClock()), next);
  }
}

// The folder is opened from the path's local file-name bytes and lives until the inner WriteBackup
// returns.
QString WriteBackup(const QString& AFolder, TMailKind AKind, report::IReporter& AReporter, const QDateTime& ALocalNow) {
  const platform::TFolder folder(QFile::encodeName(AFolder));
  return WriteBackup(folder, AKind, AReporter, [&] { return ALocalNow; });
}

}  // namespace kavio::rename
