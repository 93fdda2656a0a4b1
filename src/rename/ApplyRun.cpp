// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/ApplyRun.h"

#include "rename/BusyGuard.h"

#include "platform/FileOps.h"
#include "platform/FileTimes.h"
#include "rename/FileNameScheme.h"
#include "rename/FolderListing.h"

#include <sys/stat.h>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>

namespace kavio::rename {

const QString NoFilesText = QStringLiteral("Es wurden keine Dateien gefunden.\r\nDer Vorgang wird abgebrochen.");
const QString ConfirmText = QStringLiteral("Möchten Sie die Änderungen jetzt durchführen?");
const QString ChangeStatusText = QStringLiteral("Die Dateiattribute werden geändert.");
const QString OtherErrorText = QStringLiteral("Sonstiger Fehler beim Dateizugriff");
const QString NothingToChangeText = QStringLiteral("Es gibt nichts zu ändern.");

QString ConfirmCountText(int ACount, bool ABackup) {
  const QString count = ACount == 1 ? QStringLiteral("1 Datei wird umbenannt oder neu datiert.")
                                    : QStringLiteral("%1 Dateien werden umbenannt oder neu datiert.")
                                          .arg(QLocale(QLocale::German).toString(ACount));
  const QString backup = ABackup ? QStringLiteral("Vorher wird ein Backup der Mails in diesem Ordner angelegt.")
                                 : QStringLiteral("Es wird kein Backup angelegt.");
  return count + QLatin1Char(' ') + backup + QLatin1Char(' ') + ConfirmText;
}

bool WillChange(const TPreviewRow& ARow) {
  if (ARow.State != TRowState::Read || ARow.Refusal != TNameRefusal::None) return false;
  return ARow.NewNameBytes != ARow.OldNameBytes || ARow.TimeDiffers;
}

int CountChanges(const TScanResult& AScan) {
  return int(std::count_if(AScan.Rows.begin(), AScan.Rows.end(), WillChange));
}

QString ChangeProgressText(int AIndex, int ACount) {
  return QStringLiteral("Die Dateiattribute werden geändert. %1 / %2").arg(AIndex).arg(ACount);
}

QString UnreadableErrorText(const QString& AOldName) {
  return QStringLiteral("Die Datei \"") + AOldName +
         QStringLiteral("\" konnte nicht eingelesen und interpretiert werden und wird übersprungen.");
}

QString RenameErrorText(const QString& AOldName) {
  return QStringLiteral("Die Datei \"") + AOldName +
         QStringLiteral("\" konnte nicht umbenannt werden und wird übersprungen.");
}

QString RenameErrorText(const QString& AOldName, TNameRefusal ARefusal) {
  return RenameErrorText(AOldName) + QLatin1Char(' ') + NameRefusalText(ARefusal);
}

QString DateErrorText(const QString& AOldName) {
  return QStringLiteral("Das Datum der Datei \"") + AOldName +
         QStringLiteral("\" konnte nicht geändert werden und die Datei wird übersprungen.");
}

QString AccessErrorText(const QString& AOldName, const QString& AError) {
  return QStringLiteral("Es ist ein Zugriffsfehler auf die Datei ") + AOldName + QStringLiteral(" aufgetreten: \"") +
         AError + QLatin1Char('"');
}

bool IsSkipped(TApplyOutcome AOutcome) {
  return AOutcome != TApplyOutcome::Renamed && AOutcome != TApplyOutcome::Redated &&
         AOutcome != TApplyOutcome::Unchanged;
}

int TApplyResult::SkippedCount() const {
  int count = 0;
  for (const auto& file : Files) count += IsSkipped(file.Outcome);
  return count;
}

namespace {

bool operator==(const timespec& A, const timespec& B) { return A.tv_sec == B.tv_sec && A.tv_nsec == B.tv_nsec; }

// Whether ANewName is the same file as the one examined under its old name (AOld): what a rename
// by link and unlink leaves when it is killed between the two steps.
bool IsLeftoverPair(const platform::TFolder& AFolder, const QByteArray& ANewName, const struct stat& AOld) {
  struct stat st {};
  return AFolder.Stat(ANewName, st) == 0 && S_ISREG(st.st_mode) && S_ISREG(AOld.st_mode) && st.st_dev == AOld.st_dev &&
         st.st_ino == AOld.st_ino && st.st_nlink >= 2;
}

// The failures a rename reports as "could not be renamed": the name is taken, not allowed or too
// long, the file is gone, in use or protected. The rest (an I/O error, a full disk) are system
// errors of the file access.
bool IsRenameRefusal(int AErrno) {
  static constexpr int errors[] = {EEXIST,  ENOTEMPTY, ENOENT,  EINVAL, ENAMETOOLONG, EACCES, EPERM,   EBUSY, EROFS,
                                   ETXTBSY, EISDIR,    ENOTDIR, ELOOP,  EXDEV,        EMLINK, ENOTSUP, EILSEQ};
  return std::find(std::begin(errors), std::end(errors), AErrno) != std::end(errors);
}

// The failures re-dating reports as "the date could not be changed": the file cannot be opened
// for writing (read-only, protected, held by another program, no longer a plain file) or the
// time cannot be stored.
bool IsDateRefusal(int AErrno) {
  static constexpr int errors[] = {EACCES, EPERM, EROFS,       ETXTBSY, ENOENT,    ELOOP,   EISDIR,
                                   EINVAL, EBUSY, EWOULDBLOCK, ENXIO,   EOVERFLOW, ENOTDIR, platform::TimeNotHeldError};
  return std::find(std::begin(errors), std::end(errors), AErrno) != std::end(errors);
}

// A row of a scan where nothing changes, as the run reports the file.
TApplyFile UntouchedFile(const TPreviewRow& ARow) {
  TApplyFile file;
  file.OldNameBytes = ARow.OldNameBytes;
  file.CurrentNameBytes = ARow.OldNameBytes;
  file.NewNameBytes = ARow.NewNameBytes;
  file.OldName = ARow.OldName;
  file.CurrentName = ARow.OldName;
  file.MailDate = ARow.MailDate;
  switch (ARow.State) {
    case TRowState::Read:
      file.NewName = ARow.NewName;
      file.Outcome = ARow.Refusal == TNameRefusal::None ? TApplyOutcome::Unchanged : TApplyOutcome::RenameFailed;
      if (ARow.Refusal != TNameRefusal::None) file.Errno = EINVAL;
      break;
    case TRowState::Unreadable:
      file.Outcome = TApplyOutcome::Unreadable;
      break;
    case TRowState::Vanished:
      file.Outcome = TApplyOutcome::Vanished;
      break;
  }
  return file;
}

}  // namespace

TApplyRun::TApplyRun(TPreviewScan& AScan, report::IReporter& AReporter)
    : FScan(AScan), FReporter(AReporter), FClock([] { return QDateTime::currentDateTime(); }) {}

int TApplyRun::SetFileDateTime(const QString& APath, const QDateTime& AInstant) {
  return platform::SetLastWriteTime(APath, AInstant);
}

TScanResult TApplyRun::Scan(const platform::TFolder& AFolder, const TScanOptions& AOptions) {
  TScanResult result = FHooks.ReadFiles
                           ? FHooks.ReadFiles()
                           : FScan.ScanFolder(AFolder, ListMailFileNames(AFolder, MaskOfKind(AOptions.Kind)), AOptions);
  if (FHooks.Scanned) FHooks.Scanned(result);
  return result;
}

TApplyResult TApplyRun::ExecuteFolder(const QByteArray& AFolder, const TApplyOptions& AOptions) {
  return Execute(platform::TFolder(AFolder), QFile::decodeName(AFolder), AOptions);
}

TApplyResult TApplyRun::Execute(const QString& AFolder, const TApplyOptions& AOptions) {
  return Execute(platform::TFolder(QFile::encodeName(AFolder)), AFolder, AOptions);
}

TApplyResult TApplyRun::Execute(const platform::TFolder& AFolder, const QString& AFolderText,
                                const TApplyOptions& AOptions) {
  TApplyResult result;
  if (FRunning) {
    result.End = TApplyResult::TEnd::Busy;
    return result;
  }
  if (ListMailFileNames(AFolder, MaskOfKind(AOptions.Scan.Kind)).isEmpty()) {
    FReporter.Information(NoFilesText);
    result.End = TApplyResult::TEnd::NoFiles;
    return result;
  }
  std::optional<TScanResult> first;
  if (FCheckFirst) {
    first = Scan(AFolder, AOptions.Scan);
    if (!first->OutlookMissing && CountChanges(*first) == 0) {
      FReporter.Information(NothingToChangeText);
      result.End = TApplyResult::TEnd::NothingToChange;
      // Each file as the run would have left it, without touching one.
      for (const TPreviewRow& row : first->Rows) result.Files.append(UntouchedFile(row));
      return result;
    }
  }
  const QString question =
      first && !first->OutlookMissing ? ConfirmCountText(CountChanges(*first), AOptions.Backup) : ConfirmText;
  if (!FReporter.Confirm(question)) {
    result.End = TApplyResult::TEnd::Cancelled;
    return result;
  }
  TBusyGuard busy(FRunning, FHooks.Busy, FReporter);
  QString archive;
  if (AOptions.Backup) archive = WriteBackup(AFolder, AOptions.Scan.Kind, FReporter, FClock);
  FReporter.Status(ChangeStatusText);
  if (first) {
    if (FHooks.AddRecentFolder) FHooks.AddRecentFolder(AFolderText);
    result = ChangeScanned(AFolder, AOptions.Scan, *first);
  } else {
    result = ChangeFolder(AFolder, AFolderText, AOptions.Scan);
  }
  result.ArchivePath = archive;
  return result;
}

TApplyResult TApplyRun::ChangeFileNames(const QString& AFolder, const TScanOptions& AOptions) {
  return ChangeFolder(platform::TFolder(QFile::encodeName(AFolder)), AFolder, AOptions);
}

TApplyResult TApplyRun::ChangeFolder(const platform::TFolder& AFolder, const QString& AFolderText,
                                     const TScanOptions& AOptions) {
  if (FHooks.AddRecentFolder) FHooks.AddRecentFolder(AFolderText);
  return ChangeScanned(AFolder, AOptions, Scan(AFolder, AOptions));
}

TApplyResult TApplyRun::ChangeScanned(const platform::TFolder& AFolder, const TScanOptions& AOptions,
                                      const TScanResult& AFirst) {
  TApplyResult result;
  const TScanResult& first = AFirst;
  result.OutlookMissing = first.OutlookMissing;
  // The work list is the name pane: the scan's rows, or, when the scan ended early for want of
  // Outlook, the listing alone.
  QList<QByteArray> names;
  if (first.OutlookMissing) {
    names = ListMailFileNames(AFolder, MaskOfKind(AOptions.Kind));
  } else {
    for (const auto& row : first.Rows) names.append(row.OldNameBytes);
  }
  if (FHooks.ChangeStarted) FHooks.ChangeStarted();
  const int count = static_cast<int>(names.size());  // fixed: the folder is not re-read meanwhile
  result.Files.reserve(count);
  if (FJournal) FJournal->BeginRun(AFolder.Path());
  for (int i = 0; i < count; ++i) {
    FReporter.Status(ChangeProgressText(i + 1, count));
    TApplyFile file = ChangeFile(AFolder, names[i], AOptions);
    if (FHooks.FileDone) FHooks.FileDone(file);
    result.Files.append(std::move(file));
  }
  if (FJournal) FJournal->EndRun();
  result.FinalScan = Scan(AFolder, AOptions);
  result.End = TApplyResult::TEnd::Completed;
  if (FHooks.Finished) FHooks.Finished(result);
  return result;
}

TApplyFile TApplyRun::ChangeFile(const QString& AFolder, const QString& AOldName, const TScanOptions& AOptions) {
  return ChangeFile(platform::TFolder(QFile::encodeName(AFolder)), QFile::encodeName(AOldName), AOptions);
}

TApplyFile TApplyRun::ChangeFile(const platform::TFolder& AFolder, const QByteArray& AOldName,
                                 const TScanOptions& AOptions) {
  TApplyFile file;
  file.OldNameBytes = AOldName;
  file.CurrentNameBytes = AOldName;
  file.OldName = platform::DisplayName(AOldName);
  file.CurrentName = file.OldName;

  const TMailFile mail = FScan.ReadMailFile(AFolder, AOldName, AOptions.Kind);
  if (!mail.Header) {
    file.Outcome = mail.Error == ENOENT ? TApplyOutcome::Vanished : TApplyOutcome::Unreadable;
    FReporter.Error(UnreadableErrorText(file.OldName));
    return file;
  }
  file.MailDate = mail.Header->Date();
  const TNewFileName newName =
      FormNewFileName(AOldName, file.MailDate, mail.Header->From(), AOptions.UsePreStrg, AOptions.UseFromStrg);
  file.NewName = platform::DisplayName(newName.Name);
  file.NewNameBytes = newName.Name;
  const timespec mailTime = platform::ToTimespec(file.MailDate);

  // The guarded block: renaming and re-dating.
  try {
    const bool rename = newName.Name != AOldName;
    if (FJournal && (rename || file.MailDate.isValid()) && newName.Refusal == TNameRefusal::None) {
      const struct stat& st = mail.Status;
      TJournalStep step;
      step.OldName = file.OldNameBytes;
      step.NewName = newName.Name;
      step.OldTime = {static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
      step.NewTime = step.OldTime;
      if (file.MailDate.isValid()) {
        step.NewTime = {static_cast<std::int64_t>(mailTime.tv_sec), static_cast<std::int32_t>(mailTime.tv_nsec)};
        step.ChangesTime = true;
      }
      step.Device = st.st_dev;
      step.Inode = st.st_ino;
      step.Size = st.st_size;
      FJournal->Record(step);
    }
    if (rename) {
      // A name the rule refuses is never tried.
      int error = newName.Refusal == TNameRefusal::None ? AFolder.RenameNoReplace(AOldName, newName.Name) : EINVAL;
      if (error == EEXIST && IsLeftoverPair(AFolder, newName.Name, mail.Status)) error = AFolder.Unlink(AOldName);
      if (error != 0) {
        file.Errno = error;
        if (newName.Refusal != TNameRefusal::None) {
          file.Outcome = TApplyOutcome::RenameFailed;
          FReporter.Error(RenameErrorText(file.OldName, newName.Refusal));
        } else if (IsRenameRefusal(error)) {
          file.Outcome = TApplyOutcome::RenameFailed;
          FReporter.Error(RenameErrorText(file.OldName));
        } else {
          file.Outcome = TApplyOutcome::AccessError;
          FReporter.Message(AccessErrorText(file.OldName, platform::ErrorText(error)));
        }
        return file;
      }
      file.CurrentName = file.NewName;
      file.CurrentNameBytes = file.NewNameBytes;
    }
    bool sameTime = true;
    if (file.MailDate.isValid()) {
      sameTime = mail.Status.st_mtim == mailTime;
      if (const int error = AFolder.SetLastWriteTime(file.CurrentNameBytes, mailTime)) {
        file.Errno = error;
        if (IsDateRefusal(error)) {
          file.Outcome = TApplyOutcome::DateFailed;
          FReporter.Error(DateErrorText(file.OldName));
        } else {
          file.Outcome = TApplyOutcome::AccessError;
          FReporter.Message(AccessErrorText(file.OldName, platform::ErrorText(error)));
        }
        return file;
      }
    }
    file.Outcome = rename ? TApplyOutcome::Renamed : sameTime ? TApplyOutcome::Unchanged : TApplyOutcome::Redated;
  } catch (...) {
    throw TApplyError(OtherErrorText);
  }
  return file;
}

}  // namespace kavio::rename
