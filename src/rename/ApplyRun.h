// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The apply run: after a confirmation, the optional backup, then every listed mail file is read
// again, renamed to the name of the file-name scheme when that differs, and given the mail's
// instant as its last-write time. Mail contents are never touched.
//
// The run reports through the same reporter as the scan (dialogs and status texts) and talks to
// the window through hooks; the command line runs it without them. Use:
//
//   TApplyRun run(scan, reporter);
//   run.SetHooks({...});                         // optional, see TApplyHooks
//   TApplyResult result = run.Execute(folder, options);
//
// Execute throws TApplyError when the operation ends by an error: TBackupError when the backup
// failed (no file changed), TJournalError when the journal cannot be written, and
// TApplyError("Sonstiger Fehler beim Dateizugriff", its what() the cause) when another error
// ended the run. The hooks' Busy(false) and the emptied status text come first in any case.

#include "rename/ApplyJournal.h"
#include "rename/BackupArchive.h"
#include "rename/PreviewScan.h"
#include "report/Reporter.h"

#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <functional>
#include <optional>

namespace kavio::rename {

// The apply run's failures, one line a file; off unless switched on
// (QT_LOGGING_RULES="kavio.apply.info=true").
Q_DECLARE_LOGGING_CATEGORY(lcApply)

struct TApplyOptions {
  TScanOptions Scan;
  bool Backup = true;  // "Backup erstellen"
};

enum class TApplyOutcome {
  Renamed,            // new name, and the mail's time unless the mail has no date
  Redated,            // same name, the mail's time set
  Unchanged,          // same name, and the time was the mail's already or the mail has no date
  Unreadable,         // skipped: the reader failed; the file is as it was
  Vanished,           // skipped: the file was gone when its turn came
  RenameFailed,       // skipped: name and time as they were
  DateFailed,         // skipped: same name, the time could not be set
  AccessError,        // a system error of the file operations (plain message); a rename done stays
  RenamedDateFailed,  // "umbenannt, Datum nicht gesetzt": the new name stays, the time is the old
  NotTried,           // the run stopped before this file (a failure of the whole folder): untouched
  FolderSkipped,      // a folder of the tree that is not entered (Folder, Reason): nothing in it touched
};

// Whether the file was not fully done (neither renamed nor re-dated nor right already).
// RenamedDateFailed is not skipped: it is counted on its own.
bool IsSkipped(TApplyOutcome AOutcome);

struct TApplyFile {
  QByteArray Folder;        // the file's folder below the chosen one; empty for the chosen folder
  QByteArray OldNameBytes;  // the names' bytes on disk; the QStrings are for display
  QByteArray NewNameBytes;
  QByteArray CurrentNameBytes;
  QString OldName;
  QString NewName;      // the name of the scheme; empty when the mail could not be read
  QString CurrentName;  // the name the file has after its step
  QDateTime MailDate;   // the instant written; invalid: no date, the time was kept
  TApplyOutcome Outcome = TApplyOutcome::Unreadable;
  int Errno = 0;         // the system's error of a failed rename or re-dating, 0 for other reasons
  QString Reason;        // why the file was not (fully) done, in German; empty when it was
  QString Code;          // the same as an English code word for scripts ("name-taken", "read-only-file-system")
  bool Counted = false;  // the new name got a counter " (2)", ... because the name was taken
};

struct TApplyResult {
  enum class TEnd {
    NoFiles,          // the folder has no files of the kind: information shown, nothing done
    Cancelled,        // the confirmation was not answered with Yes: nothing done
    Busy,             // a run is in progress already
    Refused,          // the journal cannot be written (no room, no write permission): error shown, nothing done
    NothingToChange,  // checked first: no file would get a new name or time; nothing written,
                      // Files tells each file as the run would have left it
    Completed,        // every row was handled, or the journal ended the run (JournalError), and the final scan has run
  };
  TEnd End = TEnd::NoFiles;
  QString ArchivePath;          // the backup written, empty without one
  bool OutlookMissing = false;  // the first scan found no Outlook
  QList<TApplyFile> Files;      // one per row handled, in order
  TScanResult FinalScan;
  // The run stopped early because the folder or file system refused several files in a row the
  // same way; StopText is the one message that said so. The files after it are NotTried.
  bool Stopped = false;
  QString StopText;
  QString JournalError;  // the message when the journal ended the run before its last row
  int SkippedCount() const;
  int RenamedDateFailedCount() const;
};

// What the window hooks into the run. Every hook is optional.
struct TApplyHooks {
  // true from the Yes on, false when the operation has ended in any way: disables the apply
  // button and holds the folder watcher back (see also TApplyRun::IsRunning).
  std::function<void(bool ABusy)> Busy = {};
  // The folder goes into the recent-folders list (first step of the run).
  std::function<void(const QString& AFolder)> AddRecentFolder = {};
  // The scan the run calls twice, at its start and at its end, in place of its own: the window's
  // ReadFiles, which fills the four panes. Without it the run scans itself.
  std::function<TScanResult()> ReadFiles = {};
  // After each of the two scans, with its result.
  std::function<void(const TScanResult& AScan)> Scanned = {};
  // After the first scan, before the first file: the new-name and new-time panes are emptied.
  std::function<void()> ChangeStarted = {};
  // After each file: its new name goes into the new-name pane (not for an unreadable file).
  std::function<void(const TApplyFile& AFile)> FileDone = {};
  // The run is through and the final scan has run: the completion animation starts.
  std::function<void(const TApplyResult& AResult)> Finished = {};
};

// Whether the apply run would change the file of a scanned row: a new name the rule allows, or
// a date that is not the file's time. An unreadable, vanished or refused row stays as it is.
bool WillChange(const TPreviewRow& ARow);
int CountChanges(const TScanResult& AScan);

// Texts of the run.
QString NoFilesText();
QString ConfirmText();
QString NothingToChangeText();
// The question of a run that checks first: how many files change, whether a backup is written.
QString ConfirmCountText(int ACount, bool ABackup);
QString ChangeStatusText();
QString OtherErrorText();
QString ChangeProgressText(int AIndex, int ACount);
QString UnreadableErrorText(const QString& AOldName);
QString RenameErrorText(const QString& AOldName);
// The rename error for a new name the rule refuses: the text above and why.
QString RenameErrorText(const QString& AOldName, TNameRefusal ARefusal);
QString DateErrorText(const QString& AOldName);
QString AccessErrorText(const QString& AOldName, const QString& AError);
// The renamed file whose time could not be set.
QString RenamedDateErrorText(const QString& AOldName, const QString& ANewName, const QString& AReason);
QString VanishedErrorText(const QString& AOldName);
// The one message of a run that stops: the reason and how many files were left untouched.
QString StopText(const QString& AReason, int AUntouched);
// How many files in a row must fail for the same folder-wide reason before the run stops.
inline constexpr int StopAfterFailures = 3;

class TApplyRun {
 public:
  TApplyRun(TPreviewScan& AScan, report::IReporter& AReporter);

  void SetHooks(TApplyHooks AHooks) { FHooks = std::move(AHooks); }
  // The clock of the backup's time stamp (local time); the current time by default.
  void SetClock(std::function<QDateTime()> AClock) { FClock = std::move(AClock); }
  // The journal that records each change before it is made; none by default.
  void SetJournal(IApplyJournal* AJournal) { FJournal = AJournal; }
  // Check first (off by default): Execute scans before it asks; when no file would change it
  // says NothingToChangeText and ends without question, backup or journal, else it asks with
  // ConfirmCountText and the run works on the rows of that scan (no second first scan).
  void SetCheckFirst(bool ACheckFirst) { FCheckFirst = ACheckFirst; }

  // The whole operation of the apply button: the check for files, the confirmation, the backup,
  // the run. Throws TApplyError as told above.
  TApplyResult Execute(const QString& AFolder, const TApplyOptions& AOptions);
  // The same for a folder given by its path's bytes (a path that need not be UTF-8).
  TApplyResult ExecuteFolder(const QByteArray& AFolder, const TApplyOptions& AOptions);

  // Whether an operation is in progress (from the Yes to its end): the folder watcher does not
  // rescan then.
  bool IsRunning() const { return FRunning; }

  // The run without confirmation and backup: recent folder, first scan, every row, final scan.
  TApplyResult ChangeFileNames(const QString& AFolder, const TScanOptions& AOptions);
  // The same in a folder opened already; AFolderText is the folder for the recent-folders list.
  TApplyResult ChangeFolder(const platform::TFolder& AFolder, const QString& AFolderText, const TScanOptions& AOptions);

  // One row: read the mail, form the new name, rename, set the time, with the row's messages.
  // A pair left by a killed rename (the old name and the new name on the same file) is finished
  // by removing the old name.
  TApplyFile ChangeFile(const platform::TFolder& AFolder, const QByteArray& AOldName, const TScanOptions& AOptions);
  // The same within a run: the folder's names as the run has made them so far (see TNameClaims);
  // AFolderBytes: the length of the folder's resolved path, for a name template's path budget
  // (0 without a template), found once for the run.
  // ARelative: AFolder's path below the chosen folder of a tree run, for the journal.
  // AJournal: the names before earlier runs.
  TApplyFile ChangeFile(const platform::TFolder& AFolder, const QByteArray& AOldName, const TScanOptions& AOptions,
                        const TNameRules& ARules, TNameClaims& AClaims, qsizetype AFolderBytes,
                        const QByteArray& ARelative = {}, const TJournalNames& AJournal = {});
  TApplyFile ChangeFile(const QString& AFolder, const QString& AOldName, const TScanOptions& AOptions);

 private:
  // The scan before the changes; AListing: the folder's mail files as the run has just listed them
  // (a tree's listing, or the names of one folder), so that they are not listed again.
  struct TListing {
    std::optional<TTreeListing> Tree;
    QList<QByteArray> Names;
  };
  TScanResult Scan(const platform::TFolder& AFolder, const TScanOptions& AOptions, const TListing* AListing = nullptr);
  // The run on the rows of a first scan already made.
  TApplyResult ChangeScanned(const platform::TFolder& AFolder, const TScanOptions& AOptions, const TScanResult& AFirst);
  TApplyResult Execute(const platform::TFolder& AFolder, const QString& AFolderText, const TApplyOptions& AOptions);

  TPreviewScan& FScan;
  report::IReporter& FReporter;
  TApplyHooks FHooks;
  std::function<QDateTime()> FClock;
  bool FRunning = false;
  bool FCheckFirst = false;
  IApplyJournal* FJournal = nullptr;
};

}  // namespace kavio::rename
