// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/ApplyRun.h"

#include "rename/ApplyReasons.h"
#include "rename/BusyGuard.h"

#include "platform/ErrnoText.h"
#include "platform/FileOps.h"
#include "platform/FileTimes.h"
#include "platform/Tr.h"
#include "rename/FileNameScheme.h"
#include "rename/FolderListing.h"
#include "rename/Journal.h"

#include <sys/stat.h>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>

namespace kavio::rename {

QString NoFilesText() { return Tr("ApplyRun", "Es wurden keine Dateien gefunden.\r\nDer Vorgang wird abgebrochen."); }
QString ConfirmText() { return Tr("ApplyRun", "Möchten Sie die Änderungen jetzt durchführen?"); }
QString ChangeStatusText() { return Tr("ApplyRun", "Die Dateiattribute werden geändert."); }
// With QtWarningMsg as the default level, the qCInfo lines of this file stay silent unless logging
// rules enable info for "kavio.apply".
Q_LOGGING_CATEGORY(lcApply, "kavio.apply", QtWarningMsg)

QString OtherErrorText() { return Tr("ApplyRun", "Sonstiger Fehler beim Dateizugriff"); }
QString NothingToChangeText() { return Tr("ApplyRun", "Es gibt nichts zu ändern."); }

// One file gets the singular text. Any other count is formatted with UiLocale, so 1234 reads
// "1.234" in German. The count, backup and question sentences are joined with spaces.
QString ConfirmCountText(int ACount, bool ABackup) {
  const QString count =
      ACount == 1 ? Tr("ApplyRun", "1 Datei wird umbenannt oder neu datiert.")
                  : Tr("ApplyRun", "%1 Dateien werden umbenannt oder neu datiert.").arg(UiLocale().toString(ACount));
  const QString backup = ABackup ? Tr("ApplyRun", "Vorher wird ein Backup der Mails in diesem Ordner angelegt.")
                                 : Tr("ApplyRun", "Es wird kein Backup angelegt.");
  return count + QLatin1Char(' ') + backup + QLatin1Char(' ') + ConfirmText();
}

bool WillChange(const TPreviewRow& ARow) {
  // Only rows that were read and whose name is not refused can change: a new name's bytes, or a
  // time that differs.
  if (ARow.State != TRowState::Read || ARow.Refusal != TNameRefusal::None) return false;
  return ARow.NewNameBytes != ARow.OldNameBytes || ARow.TimeDiffers;
}

int CountChanges(const TScanResult& AScan) {
  return int(std::count_if(AScan.Rows.begin(), AScan.Rows.end(), WillChange));
}

QString ChangeProgressText(int AIndex, int ACount) {
  return Tr("ApplyRun", "Die Dateiattribute werden geändert. %1 / %2").arg(AIndex).arg(ACount);
}

QString UnreadableErrorText(const QString& AOldName) {
  return Tr("ApplyRun", "Die Datei \"") + AOldName +
         Tr("ApplyRun", "\" konnte nicht eingelesen und interpretiert werden und wird übersprungen.");
}

QString RenameErrorText(const QString& AOldName) {
  return Tr("ApplyRun", "Die Datei \"") + AOldName +
         Tr("ApplyRun", "\" konnte nicht umbenannt werden und wird übersprungen.");
}

QString RenameErrorText(const QString& AOldName, TNameRefusal ARefusal) {
  return RenameErrorText(AOldName) + QLatin1Char(' ') + NameRefusalText(ARefusal);
}

QString DateErrorText(const QString& AOldName) {
  return Tr("ApplyRun", "Das Datum der Datei \"") + AOldName +
         Tr("ApplyRun", "\" konnte nicht geändert werden und die Datei wird übersprungen.");
}

QString AccessErrorText(const QString& AOldName, const QString& AError) {
  return Tr("ApplyRun", "Es ist ein Zugriffsfehler auf die Datei ") + AOldName + Tr("ApplyRun", " aufgetreten: \"") +
         AError + QLatin1Char('"');
}

QString RenamedDateErrorText(const QString& AOldName, const QString& ANewName, const QString& AReason) {
  return Tr("ApplyRun", "Die Datei \"") + AOldName + Tr("ApplyRun", "\" wurde in \"") + ANewName +
         Tr("ApplyRun", "\" umbenannt, ihr Datum konnte aber nicht gesetzt werden. ") + AReason;
}

QString VanishedErrorText(const QString& AOldName) {
  return Tr("ApplyRun", "Die Datei \"") + AOldName +
         Tr("ApplyRun",
            "\" ist nicht mehr vorhanden (seit der Vorschau entfernt oder umbenannt) und wird übersprungen.");
}

QString StopText(const QString& AReason, int AUntouched) {
  return Tr("ApplyRun", "Mehrere Dateien nacheinander konnten nicht geändert werden: ") + AReason +
         Tr("ApplyRun", " Der Vorgang wird abgebrochen; %1 weitere Dateien wurden nicht angefasst.").arg(AUntouched);
}

// Four outcomes count as handled. RenamedDateFailed is one of them, since the rename held; every
// other outcome counts as skipped.
bool IsSkipped(TApplyOutcome AOutcome) {
  return AOutcome != TApplyOutcome::Renamed && AOutcome != TApplyOutcome::Redated &&
         AOutcome != TApplyOutcome::Unchanged && AOutcome != TApplyOutcome::RenamedDateFailed;
}

int TApplyResult::SkippedCount() const {
  int count = 0;
  // The bool adds as 0 or 1.
  for (const auto& file : Files) count += IsSkipped(file.Outcome);
  return count;
}

int TApplyResult::RenamedDateFailedCount() const {
  int count = 0;
  for (const auto& file : Files) count += file.Outcome == TApplyOutcome::RenamedDateFailed;
  return count;
}

namespace {

// Whether the file's step changed it: a new name, or a new time.
bool IsChange(const TApplyFile& AFile) {
  // A name that differs from the old one also counts. That covers RenamedDateFailed, where the
  // rename took place but the outcome names the failed time.
  return AFile.Outcome == TApplyOutcome::Renamed || AFile.Outcome == TApplyOutcome::Redated ||
         AFile.CurrentNameBytes != AFile.OldNameBytes;
}

// A local equality for timespec, so ChangeFile can compare the file's st_mtim with the mail's time
// field by field.
bool operator==(const timespec& ALeft, const timespec& ARight) {
  return ALeft.tv_sec == ARight.tv_sec && ALeft.tv_nsec == ARight.tv_nsec;
}

// The failures a rename reports as "could not be renamed": the name is taken, not allowed or too
// long, the file is gone, in use or protected. The rest (an I/O error, a full disk) are system
// errors of the file access.
bool IsRenameRefusal(int AErrno) {
  // An errno not in this list makes a failed rename an AccessError, reported as a message rather
  // than as an error.
  static constexpr int Errors[] = {EEXIST,  ENOTEMPTY, ENOENT,  EINVAL, ENAMETOOLONG, EACCES, EPERM,   EBUSY, EROFS,
                                   ETXTBSY, EISDIR,    ENOTDIR, ELOOP,  EXDEV,        EMLINK, ENOTSUP, EILSEQ};
  return std::find(std::begin(Errors), std::end(Errors), AErrno) != std::end(Errors);
}

// The failures re-dating reports as "the date could not be changed": the file cannot be opened
// for writing (read-only, protected, held by another program, no longer a plain file) or the
// time cannot be stored.
bool IsDateRefusal(int AErrno) {
  // The same split for setting the time: an errno not in this list gives AccessError instead of
  // DateFailed.
  static constexpr int Errors[] = {EACCES, EPERM, EROFS,       ETXTBSY, ENOENT,    ELOOP,   EISDIR,
                                   EINVAL, EBUSY, EWOULDBLOCK, ENXIO,   EOVERFLOW, ENOTDIR, platform::TimeNotHeldError};
  return std::find(std::begin(Errors), std::end(Errors), AErrno) != std::end(Errors);
}

// A row of a scan where nothing changes, as the run reports the file.
TApplyFile UntouchedFile(const TPreviewRow& ARow) {
  TApplyFile file;
  file.Folder = ARow.Folder;
  file.OldNameBytes = ARow.OldNameBytes;
  // The current name is the old one, since nothing is done to the file.
  file.CurrentNameBytes = ARow.OldNameBytes;
  file.NewNameBytes = ARow.NewNameBytes;
  file.OldName = ARow.OldName;
  file.CurrentName = ARow.OldName;
  file.MailDate = ARow.MailDate;
  switch (ARow.State) {
    case TRowState::Read:
      file.NewName = ARow.NewName;
      // A refused name reports RenameFailed with EINVAL, although no rename was tried.
      file.Outcome = ARow.Refusal == TNameRefusal::None ? TApplyOutcome::Unchanged : TApplyOutcome::RenameFailed;
      if (ARow.Refusal != TNameRefusal::None) file.Errno = EINVAL;
      break;
    // For the states other than Read, NewName stays empty.
    case TRowState::Unreadable:
      file.Outcome = TApplyOutcome::Unreadable;
      break;
    case TRowState::Vanished:
      file.Outcome = TApplyOutcome::Vanished;
      break;
    case TRowState::Skipped:
      file.Outcome = TApplyOutcome::FolderSkipped;
      file.Reason = ARow.Reason;
      file.Code = ARow.ReasonCode;
      break;
  }
  return file;
}

}  // namespace

TApplyRun::TApplyRun(TPreviewScan& AScan, report::IReporter& AReporter)
    : FScan(AScan), FReporter(AReporter), FClock([] { return QDateTime::currentDateTime(); }) {}

TScanResult TApplyRun::Scan(const platform::TFolder& AFolder, const TScanOptions& AOptions, const TListing* AListing) {
  TScanResult result;
  // The ReadFiles hook replaces the whole scan, and the listing is then not used.
  if (FHooks.ReadFiles)
    result = FHooks.ReadFiles();
  else if (AOptions.Recursive)
    result = FScan.ScanTree(AFolder,
                            AListing && AListing->Tree
                                ? *AListing->Tree
                                : ListMailTree(AFolder, MaskOfKind(AOptions.Kind), QLocale(), AOptions.Tree),
                            AOptions);
  else
    result = FScan.ScanFolder(
        AFolder, AListing ? AListing->Names : ListMailFileNames(AFolder, MaskOfKind(AOptions.Kind)), AOptions);
  // The Scanned hook sees every scan of the run, the final scan included.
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
  // FRunning is handed to TBusyGuard below. While it is set, a second Execute returns Busy with
  // nothing asked and nothing changed.
  if (FRunning) {
    result.End = TApplyResult::TEnd::Busy;
    return result;
  }
  // The folder's mail files, listed once for the count, the journal's estimate, the scan and
  // the backup; a tree's files as their paths below the folder.
  TListing listing;
  if (AOptions.Scan.Recursive) {
    listing.Tree = ListMailTree(AFolder, MaskOfKind(AOptions.Scan.Kind), QLocale(), AOptions.Scan.Tree);
    // In a tree run the names are the relative paths, so the count, the journal estimate and the
    // backup cover every subfolder.
    listing.Names = listing.Tree->RelativePaths();
  } else {
    listing.Names = ListMailFileNames(AFolder, MaskOfKind(AOptions.Scan.Kind));
  }
  const QList<QByteArray>& listed = listing.Names;
  // With nothing listed the user is told, and no question is asked.
  if (listed.isEmpty()) {
    FReporter.Information(NoFilesText());
    result.End = TApplyResult::TEnd::NoFiles;
    return result;
  }
  std::optional<TScanResult> first;
  // Scanning before asking lets the question give the count, and lets a folder with nothing to
  // change end without asking at all.
  if (FCheckFirst) {
    first = Scan(AFolder, AOptions.Scan, &listing);
    // When the scan ended early for want of Outlook, its rows are incomplete, so a count of 0 does
    // not end the run.
    if (!first->OutlookMissing && CountChanges(*first) == 0) {
      FReporter.Information(NothingToChangeText());
      result.End = TApplyResult::TEnd::NothingToChange;
      // Each file as the run would have left it, without touching one.
      for (const TPreviewRow& row : first->Rows) result.Files.append(UntouchedFile(row));
      return result;
    }
  }
  const QString question =
      first && !first->OutlookMissing ? ConfirmCountText(CountChanges(*first), AOptions.Backup) : ConfirmText();
  if (!FReporter.Confirm(question)) {
    result.End = TApplyResult::TEnd::Cancelled;
    return result;
  }
  // From here to any return the run counts as busy, including the refused and completed ends
  // below.
  TBusyGuard busy(FRunning, FHooks.Busy, FReporter);
  // The journal's folder must take the whole run before the backup or any change is written.
  if (FJournal) {
    qint64 nameBytes = 0;
    // The total name bytes for the estimate. In a tree run these are the relative paths, so folder
    // parts count too.
    for (const QByteArray& name : listed) nameBytes += name.size();
    try {
      // Prepare runs before RemoveBackupLeftovers, WriteBackup and any change, so a refusal leaves
      // the folder as it was.
      FJournal->Prepare(AFolder.Path(), listed.size(), nameBytes);
    } catch (const TJournalError& e) {
      FReporter.Error(e.Text());
      result.End = TApplyResult::TEnd::Refused;
      return result;
    }
  }
  if (!AOptions.Backup) RemoveBackupLeftovers(AFolder);
  QString archive;
  if (AOptions.Backup)
    archive = AOptions.Scan.Recursive ? WriteBackup(AFolder, listed, FReporter, FClock)
                                      : WriteBackup(AFolder, AOptions.Scan.Kind, FReporter, FClock);
  FReporter.Status(ChangeStatusText());
  // With a first scan its rows are reused without scanning again. ChangeFolder scans first, and
  // both paths call AddRecentFolder.
  if (first) {
    if (FHooks.AddRecentFolder) FHooks.AddRecentFolder(AFolderText);
    result = ChangeScanned(AFolder, AOptions.Scan, *first);
  } else {
    result = ChangeFolder(AFolder, AFolderText, AOptions.Scan);
  }
  // Set after result was replaced by the change, or the archive path would be lost.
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
  // Each entry: the file's folder below AFolder (a tree run) and its name; a folder of the tree
  // that is not entered is an entry of its own (its reason in SkippedRows).
  QList<QByteArray> names;
  QList<QByteArray> folders;
  QHash<qsizetype, TPreviewRow> skippedRows;
  // The incomplete rows cannot serve as the work list, so the names are listed again.
  if (first.OutlookMissing) {
    if (AOptions.Recursive) {
      const TTreeListing tree = ListMailTree(AFolder, MaskOfKind(AOptions.Kind), QLocale(), AOptions.Tree);
      for (const TTreeFolder& folder : tree.Folders) {
        if (folder.Skipped()) {
          // A skipped folder takes an entry with an empty name at the index it will have. The loop
          // finds it by that index and never opens it.
          skippedRows.insert(names.size(), SkippedFolderRow(folder));
          names.append(QByteArray());
          folders.append(folder.Relative);
        }
        for (const QByteArray& name : folder.Names) {
          names.append(name);
          folders.append(folder.Relative);
        }
      }
    } else {
      names = ListMailFileNames(AFolder, MaskOfKind(AOptions.Kind));
    }
  } else {
    for (const auto& row : first.Rows) {
      // A skipped row is kept under its index, and its empty or present name still takes a place,
      // so indexes match the rows.
      if (row.State == TRowState::Skipped) skippedRows.insert(names.size(), row);
      names.append(row.OldNameBytes);
      folders.append(row.Folder);
    }
  }
  // A flat listing adds no folders. The missing entries become empty, which stands for the run's
  // own folder.
  if (folders.size() < names.size()) folders.resize(names.size());
  if (FHooks.ChangeStarted) FHooks.ChangeStarted();
  const int count = static_cast<int>(names.size());  // fixed: the folder is not re-read meanwhile
  result.Files.reserve(count);
  // The names before earlier runs, read before this run's journal is made.
  const TJournalNames journalNames = TJournalNames::OfFolder(AFolder.Path());
  if (FJournal) {
    try {
      FJournal->BeginRun(AFolder.Path());
    } catch (const TJournalError& e) {
      FReporter.Error(e.Text());
      result.End = TApplyResult::TEnd::Refused;
      return result;
    }
  }
  // The folder of the files at hand, its rules and the names it has; a tree run opens each
  // subfolder below AFolder (never through a link) when its first file is due.
  QByteArray relative;
  platform::TFolder subfolder;
  const platform::TFolder* folder = &AFolder;
  TNameRules rules = NameRulesOf(AFolder, AOptions);
  TNameClaims claims = TNameClaims::OfFolder(AFolder, rules.CaseInsensitive);
  // The folder path's byte length is needed only for a template; without one it stays 0.
  qsizetype folderBytes = AOptions.Names.Template ? FolderPathBytes(AFolder.Path()) : 0;
  // Called whenever a file's folder differs from the last one. It rebuilds the rules and the
  // claims from that folder's current names.
  const auto enter = [&](const QByteArray& ARelative) {
    relative = ARelative;
    if (ARelative.isEmpty()) {
      folder = &AFolder;
    } else {
      // Assigning to subfolder closes the previous subfolder's descriptor.
      subfolder = AFolder.Below(ARelative);
      folder = &subfolder;
    }
    rules = NameRulesOf(*folder, AOptions);
    claims = TNameClaims::OfFolder(*folder, rules.CaseInsensitive);
    folderBytes = AOptions.Names.Template ? FolderPathBytes(folder->Path()) : 0;
  };
  int failuresInRow = 0;
  int lastFailure = 0;
  for (int i = 0; i < count; ++i) {
    // A skipped folder row is reported even after a stop, since it was never going to be touched.
    if (const auto skipped = skippedRows.constFind(i); skipped != skippedRows.cend()) {
      TApplyFile file = UntouchedFile(*skipped);
      if (FHooks.FileDone) FHooks.FileDone(file);
      result.Files.append(std::move(file));
      continue;
    }
    // After a stop, each remaining file is reported as NotTried with no file access.
    if (result.Stopped) {
      TApplyFile file;
      file.Folder = folders[i];
      file.OldNameBytes = file.CurrentNameBytes = names[i];
      file.OldName = file.CurrentName = platform::DisplayName(names[i]);
      file.Outcome = TApplyOutcome::NotTried;
      file.Reason = Tr("ApplyRun", "Nicht bearbeitet: der Vorgang wurde abgebrochen.");
      file.Code = QStringLiteral("not-tried");
      if (FHooks.FileDone) FHooks.FileDone(file);
      result.Files.append(std::move(file));
      continue;
    }
    FReporter.Status(ChangeProgressText(i + 1, count));
    // relative starts empty, so in a flat run every file's folder matches and enter is never
    // called.
    if (folders[i] != relative) enter(folders[i]);
    TApplyFile file;
    // Below failed, and folder->Error() holds its errno, which becomes the reason for each file of
    // that folder.
    if (!folder->IsOpen()) {
      // The subfolder was removed or renamed since the scan: its files are not there.
      file.Folder = relative;
      file.OldNameBytes = file.CurrentNameBytes = names[i];
      file.OldName = file.CurrentName = platform::DisplayName(names[i]);
      file.Outcome = TApplyOutcome::Vanished;
      file.Errno = folder->Error();
      const TReason reason = ErrnoReason(folder->Error());
      file.Reason = reason.Text;
      file.Code = reason.Code;
      FReporter.Error(VanishedErrorText(RelativeDisplayName(relative, file.OldName)));
      if (FHooks.FileDone) FHooks.FileDone(file);
      result.Files.append(std::move(file));
      continue;
    }
    try {
      // Only TJournalError is caught here. A TApplyError thrown by ChangeFile leaves the run
      // without EndRun or a final scan.
      file = ChangeFile(*folder, names[i], AOptions, rules, claims, folderBytes, relative, journalNames);
    } catch (const TJournalError& e) {
      // The journal could not take this file's step: the file and all after it stay as they are.
      result.JournalError = e.Text() + Tr("ApplyRun", " Die Änderungen enden vor der Datei \"") +
                            platform::DisplayName(names[i]) +
                            Tr("ApplyRun", "\"; sie und die %1 folgenden bleiben unverändert.").arg(count - 1 - i);
      FReporter.Error(result.JournalError);
      // break, not continue: the files after this one get no entries in result.Files, while EndRun
      // and the final scan still run.
      break;
    }
    // Only a new name or a new time is reported as done.
    if (FJournal) FJournal->Outcome(IsChange(file));
    // A read-only or full file system, or a folder without write permission, fails every file
    // the same way: after a few, one message instead of one per file, and no further file is
    // touched.
    const bool renameRefused =
        file.Outcome == TApplyOutcome::RenameFailed || file.Outcome == TApplyOutcome::AccessError;
    // EROFS, ENOSPC and EDQUOT are always folder-wide. EACCES and EPERM count only when a rename
    // failed or gave an access error.
    const bool folderWide = file.Errno != 0 && (IsFolderWideFailure(file.Errno) ||
                                                (renameRefused && (file.Errno == EACCES || file.Errno == EPERM)));
    // The streak grows only while the same errno repeats; the bool adds as 0 or 1. EROFS, EROFS,
    // ENOSPC give 1, 2, 1, and any file not failing folder-wide resets it to 0.
    failuresInRow = folderWide && (failuresInRow == 0 || file.Errno == lastFailure) ? failuresInRow + 1 : folderWide;
    lastFailure = folderWide ? file.Errno : 0;
    // i + 1 < count: a streak reached on the last file stops nothing, since no file is left to
    // spare.
    if (failuresInRow >= StopAfterFailures && i + 1 < count) {
      result.Stopped = true;
      // The files after this one: with count 10 and i 4, five files were not touched.
      result.StopText = StopText(file.Reason, count - i - 1);
      FReporter.Error(result.StopText);
    }
    if (FHooks.FileDone) FHooks.FileDone(file);
    result.Files.append(std::move(file));
  }
  if (FJournal) {
    try {
      FJournal->EndRun();
    } catch (const TJournalError& e) {
      // A failed EndRun is reported only when no journal error was reported before, so the user
      // sees one journal message.
      if (result.JournalError.isEmpty()) {
        result.JournalError = e.Text();
        FReporter.Error(e.Text());
      }
    }
  }
  // The folder is scanned again after the change, whatever the outcomes, and the result is kept in
  // FinalScan.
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
  // A single file builds its own rules, claims and earlier journal names. Its relative folder is
  // empty, so it belongs to AFolder.
  const TNameRules rules = NameRulesOf(AFolder, AOptions);
  TNameClaims claims = TNameClaims::OfFolder(AFolder, rules.CaseInsensitive);
  return ChangeFile(AFolder, AOldName, AOptions, rules, claims,
                    AOptions.Names.Template ? FolderPathBytes(AFolder.Path()) : 0, {},
                    TJournalNames::OfFolder(AFolder.Path()));
}

TApplyFile TApplyRun::ChangeFile(const platform::TFolder& AFolder, const QByteArray& AOldName,
                                 const TScanOptions& AOptions, const TNameRules& ARules, TNameClaims& AClaims,
                                 qsizetype AFolderBytes, const QByteArray& ARelative, const TJournalNames& AJournal) {
  TApplyFile file;
  file.Folder = ARelative;
  file.OldNameBytes = AOldName;
  file.CurrentNameBytes = AOldName;
  file.OldName = platform::DisplayName(AOldName);
  file.CurrentName = file.OldName;
  // Each failure sets the outcome, errno and both reason texts together, so they always match.
  const auto fail = [&](TApplyOutcome AOutcome, int AErrno, const TReason& AReason) {
    file.Outcome = AOutcome;
    file.Errno = AErrno;
    file.Reason = AReason.Text;
    file.Code = AReason.Code;
  };

  const TMailFile mail = FScan.ReadMailFile(AFolder, AOldName, AOptions.Kind);
  if (!mail.Header) {
    // A missing file is Vanished. Any other read failure is Unreadable with errno 0; its reason
    // comes from the parser's failure when there is one.
    if (mail.Error == ENOENT) {
      fail(TApplyOutcome::Vanished, ENOENT, ErrnoReason(ENOENT));
      FReporter.Error(VanishedErrorText(file.OldName));
    } else {
      qCInfo(lcApply).noquote().nospace()
          << file.OldName << ": " << (mail.Failure ? mail.Failure->Text() : platform::ErrnoText(mail.Error));
      fail(TApplyOutcome::Unreadable, 0,
           mail.Failure ? TReason{mail.Failure->Text(), mail.Failure->Code()}
                        : TReason{Tr("ApplyRun", "Die Datei konnte nicht als Mail gelesen werden."),
                                  QStringLiteral("unreadable")});
      FReporter.Error(UnreadableErrorText(file.OldName));
    }
    return file;
  }
  file.MailDate = mail.Header->Date();
  // The journal's name from before earlier runs is passed in, looked up by folder, name and the
  // status that was just read.
  const TRowName newName = FormRowName(AOldName, *mail.Header, AOptions, ARules, AClaims, AFolderBytes,
                                       AJournal.NameBefore(ARelative, AOldName, mail.Status));
  file.NewName = platform::DisplayName(newName.Name);
  file.NewNameBytes = newName.Name;
  file.Counted = newName.Counted;
  const timespec mailTime = platform::ToTimespec(file.MailDate);

  const bool rename = newName.Name != AOldName;
  // Recorded before the guarded block: a journal that cannot take the step ends the run with
  // its own message (see ChangeFolder).
  if (FJournal && (rename || file.MailDate.isValid()) && newName.Refusal == TNameRefusal::None) {
    const struct stat& st = mail.Status;
    TJournalStep step;
    step.Folder = ARelative;
    step.OldName = file.OldNameBytes;
    step.NewName = newName.Name;
    // The old time comes from the status read with the mail, to the nanosecond.
    step.OldTime = {static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
    step.NewTime = step.OldTime;
    if (file.MailDate.isValid()) {
      step.NewTime = {static_cast<std::int64_t>(mailTime.tv_sec), static_cast<std::int32_t>(mailTime.tv_nsec)};
      step.ChangesTime = true;
    }
    step.Device = platform::DeviceOf(st);
    step.Inode = st.st_ino;
    step.Size = st.st_size;
    FJournal->Record(step);
  }
  // The guarded block: renaming and re-dating.
  try {
    if (rename) {
      // A name the rule refuses is never tried.
      int error = newName.Refusal == TNameRefusal::None ? 0 : EINVAL;
      if (error == 0) {
        // What a killed rename left: a second link of the file, or a placeholder, under the new name.
        struct stat st {};
        // The new name is the same regular file, on the same device and inode, with at least two
        // links. Removing the old name then finishes the rename without renaming again.
        if (AFolder.Stat(newName.Name, st) == 0 && S_ISREG(st.st_mode) && S_ISREG(mail.Status.st_mode) &&
            st.st_dev == mail.Status.st_dev && st.st_ino == mail.Status.st_ino && st.st_nlink >= 2)
          error = AFolder.Unlink(AOldName);
        else {
          platform::RemovePlaceholderFor(AFolder.Fd(), newName.Name, AOldName);
          error = AFolder.RenameNoReplace(AOldName, newName.Name);
        }
      }
      if (error != 0) {
        // A refusal is reported with its own text and key and errno 0, ahead of any errno test.
        if (newName.Refusal != TNameRefusal::None) {
          fail(TApplyOutcome::RenameFailed, 0, {NameRefusalText(newName.Refusal), NameRefusalKey(newName.Refusal)});
          FReporter.Error(RenameErrorText(file.OldName, newName.Refusal));
        } else if (IsRenameRefusal(error)) {
          fail(TApplyOutcome::RenameFailed, error, ErrnoReason(error));
          FReporter.Error(RenameErrorText(file.OldName) + QLatin1Char(' ') + file.Reason);
        } else {
          fail(TApplyOutcome::AccessError, error, ErrnoReason(error));
          FReporter.Message(AccessErrorText(file.OldName, file.Reason));
        }
        return file;
      }
      // The claims follow the rename, so later files of this folder see the new name as taken and
      // the old one as free.
      AClaims.Move(AOldName, newName.Name);
      file.CurrentName = file.NewName;
      file.CurrentNameBytes = file.NewNameBytes;
    }
    bool sameTime = true;
    if (file.MailDate.isValid()) {
      // The comparison is made before setting the time. The time is set even when it already
      // matches, and sameTime then gives Unchanged.
      sameTime = mail.Status.st_mtim == mailTime;
      // The time is set on the current name, which after a rename is the new one.
      if (const int error = AFolder.SetLastWriteTime(file.CurrentNameBytes, mailTime)) {
        if (rename) {
          // The new name stays: the file is renamed, only its time is the old one.
          fail(TApplyOutcome::RenamedDateFailed, error, ErrnoReason(error));
          FReporter.Error(RenamedDateErrorText(file.OldName, file.NewName, file.Reason));
        } else if (IsDateRefusal(error)) {
          fail(TApplyOutcome::DateFailed, error, ErrnoReason(error));
          FReporter.Error(DateErrorText(file.OldName) + QLatin1Char(' ') + file.Reason);
        } else {
          fail(TApplyOutcome::AccessError, error, ErrnoReason(error));
          FReporter.Message(AccessErrorText(file.OldName, file.Reason));
        }
        return file;
      }
    }
    // A rename wins over the time: a renamed and re-dated file is Renamed. A file only re-dated to
    // the time it already had is Unchanged.
    file.Outcome = rename ? TApplyOutcome::Renamed : sameTime ? TApplyOutcome::Unchanged : TApplyOutcome::Redated;
  } catch (const platform::TError&) {
    // platform::TError is rethrown unchanged, so the catch below never wraps it.
    throw;  // ours (a journal that cannot be written) names the file and the reason itself
  } catch (const std::exception& e) {
    // Anything else ends the run with the general text; its own message goes along as the facts.
    qCInfo(lcApply).noquote().nospace() << file.OldName << ": " << OtherErrorText() << " (" << e.what() << ")";
    // Any other exception becomes a TApplyError with the general text, what() as its detail and
    // the file's name bytes, and it ends the run.
    throw TApplyError(QStringLiteral("apply-other"), OtherErrorText(), e.what(), AOldName);
  }
  return file;
}

}  // namespace kavio::rename
