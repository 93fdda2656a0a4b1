// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Taking an apply run back: the newest run of a folder that has not been taken back yet, read
// from its journal, gives every file its old name and its old last-write time (to the
// nanosecond) again, the last file first. A file is only touched while it is the file the run
// changed: same device and inode, same size, and its time the one from before or after the run.
// After a device change (a remounted stick or share) a file is told by its name, size and time.
// A file renamed, replaced or changed since, or whose old name is taken now, is skipped and
// reported; no file is ever replaced. Every step taken back is marked in the journal; a run with
// skipped steps stays listed with those ("teilweise rückgängig gemacht") and the next undo tries
// them again, a run without is done, so the next undo takes the run before.
//
//   TUndoRun undo(reporter);
//   undo.SetHooks({...});              // optional
//   TUndoResult result = undo.Execute(folder);
//
// Like the apply run it asks first and reports through the reporter: the per-file errors, the
// status texts with "i / n".

#include "rename/Journal.h"
#include "report/Reporter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace kavio::rename {

enum class TUndoOutcome {
  Restored,       // old name and old time again (also a file the run had not reached)
  NotFound,       // skipped: neither name holds the file any more
  Replaced,       // skipped: another file has the new name, and the old one is not the file either
  Changed,        // skipped: the file's size or time differ from the journal
  NameTaken,      // skipped: another file has the old name
  RenameFailed,   // skipped: renaming back failed for another reason (Errno)
  TimeFailed,     // the name is back, the old time could not be set (Errno)
  FolderMissing,  // skipped: the file's subfolder was removed or renamed since (Errno)
};

struct TUndoFile {
  TJournalStep Step;
  TUndoOutcome Outcome = TUndoOutcome::NotFound;
  int Errno = 0;
  bool Skipped() const { return Outcome != TUndoOutcome::Restored; }
};

struct TUndoResult {
  enum class TEnd {
    NothingToUndo,  // the folder has no run to take back: information shown
    Refused,        // a journal of the folder is damaged or still being written: error shown
    Cancelled,      // the question was not answered with Yes
    Busy,           // an undo is in progress already
    Completed,      // every step was handled; those taken back are marked (Left: how many stay)
  };
  TEnd End = TEnd::NothingToUndo;
  TJournalRun Run;
  QList<TUndoFile> Files;  // in the order handled (the run's last file first)
  int Left = 0;            // steps of the run still to take back after this undo
  int SkippedCount() const;
};

struct TUndoHooks {
  std::function<void(bool ABusy)> Busy = {};
  std::function<void(const TUndoFile& AFile)> FileDone = {};
  std::function<void(const TUndoResult& AResult)> Finished = {};
};

// Texts of the undo; AFolder is the folder's path as given.
QString UndoNothingText(const QByteArray& AFolder);
QString UndoStatusText();
QString UndoConfirmText(const TJournalRun& ARun, const QByteArray& AFolder);
QString UndoProgressText(int AIndex, int ACount);
QString UndoInProgressText(const TJournalRun& ARun, const QByteArray& AFolder);
QString UndoPartlyText(const QByteArray& AFolder, int ALeft);
// The message for a skipped file, named by its new and old name.
QString UndoSkipText(const TUndoFile& AFile);

class TUndoRun {
 public:
  explicit TUndoRun(report::IReporter& AReporter, QByteArray AJournalDirectory = {});

  void SetHooks(TUndoHooks AHooks) { FHooks = std::move(AHooks); }

  // Whether AFolder has a run that can be taken back (false when that cannot be told).
  bool CanUndo(const QByteArray& AFolder) const;
  // The runs of AFolder that can be taken back, newest first; throws TJournalError.
  TJournalList Runs(const QByteArray& AFolder) const;

  // Asks, then takes the newest run of AFolder back. Throws TJournalError when the folder or the
  // journal folder cannot be read, or the run cannot be marked (every file is handled by then).
  TUndoResult Execute(const QByteArray& AFolder);

  // Takes one step back in the folder opened as ADirFd; with ADeviceChanged the file is told by
  // its name, size and time instead of its device and inode.
  static TUndoFile UndoStep(int ADirFd, const TJournalStep& AStep, bool ADeviceChanged = false);

  bool IsRunning() const { return FRunning; }

 private:
  QByteArray Directory() const;

  report::IReporter& FReporter;
  QByteArray FJournalDirectory;
  TUndoHooks FHooks;
  bool FRunning = false;
};

}  // namespace kavio::rename
