// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The journal of the apply runs: one file per run in $XDG_STATE_HOME/kavio/journal/ (default
// ~/.local/state/kavio/journal/), never in the mail folder, written ahead of every change so that
// a run can be taken back, also one whose process was killed. Its bytes: JournalFormat.h.
//
// Each step is recorded before its file is changed and marked done or failed after it; a run
// without a done step leaves no journal. Every record is in the kernel's page cache (the file is
// mapped) before the change it describes, so a killed process loses none; fdatasync() runs in
// batches on a thread of its own (see TJournalWriter), so a power loss may lose the records of the
// last batch. A reader skips a record whose checksum is wrong but whose length fits (with a
// warning) and stops at one cut short.
//
// The writer holds an exclusive flock() on its file while the run lasts; the reader sees from
// it that a run is still in progress. Undo appends an "undone" record for every step it took
// back; a run with steps left stays listed ("teilweise rückgängig gemacht"), a run taken back
// whole is renamed from ".journal" to ".undone".

#include "platform/Handles.h"
#include "rename/ApplyJournal.h"
#include "rename/BackupArchive.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace kavio::rename {

// A journal that cannot be written or read; Text() is the German message.
class TJournalError : public TApplyError {
 public:
  using TApplyError::TApplyError;
};

// A folder as the journals know it.
struct TFolderIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  QByteArray Path;  // the folder's absolute path without symbolic links
  bool operator==(const TFolderIdentity&) const = default;
};

// The identity of the folder at AFolder; throws TJournalError when it is not a folder.
TFolderIdentity FolderIdentity(const QByteArray& AFolder);

// The folder of the journals: $XDG_STATE_HOME/kavio/journal when XDG_STATE_HOME is an absolute
// path, else $HOME/.local/state/kavio/journal. Throws TJournalError when neither can be formed.
QByteArray JournalDirectory();

// One run as read back from its journal.
struct TJournalRun {
  QByteArray File;  // the journal's path
  std::uint32_t Version = 0;
  TFolderIdentity Folder;  // where the run was made
  TFileTimeNs Started;
  std::int64_t ProcessId = 0;
  // The steps still to take back, in the order the run took them: done, or left open by a run
  // that was killed between recording and changing; not failed, not taken back yet.
  QList<TJournalStep> Steps;
  QList<std::uint32_t> StepNumbers;  // the journal's number of each of Steps
  int StepCount = 0;                 // every step the journal holds
  int UndoneCount = 0;               // steps taken back by an earlier undo
  bool Ended = false;                // the run reached its end
  bool Cut = false;                  // the journal ends in a record cut short
  bool InProgress = false;           // the writing process still holds it
  QStringList Warnings;              // records passed over as damaged
  // Set when the run was found by the files in the folder rather than by the folder's identity
  // (the folder was renamed, moved or its file system mounted again).
  QByteArray FoundIn;          // the folder's path now; empty when found by its identity
  bool DeviceChanged = false;  // its files are then told by name, size and time
  bool PartlyUndone() const { return UndoneCount > 0 && !Steps.isEmpty(); }
};

// Reads a journal from its bytes (APath names it in messages). A file without a whole head
// record (a run killed or a power loss while it was created) gives a run without steps. Throws
// TJournalError for bytes that are not a journal of this program, a damaged head, a record of
// unknown kind or with values out of range.
TJournalRun ParseJournal(const QByteArray& AData, const QByteArray& APath);
TJournalRun ReadJournal(const QByteArray& APath);

// The runs of a folder that can be taken back, newest first, and the German messages for its
// journals that were refused (each blocks only its own run). When no journal knows the folder
// by its identity, the journals whose recorded files are in the folder now are taken.
struct TJournalList {
  QList<TJournalRun> Runs;  // only runs with steps to take back
  QStringList Problems;
};
TJournalList ListJournals(const TFolderIdentity& AFolder, const QByteArray& ADirectory = JournalDirectory());

// Whether AFolder (opened as ADirFd) holds the file of AStep under its new name: the same inode
// and size, or, with ADeviceChanged, the same size and one of its two times.
bool HoldsStepFile(int ADirFd, const TJournalStep& AStep, bool ADeviceChanged);

// Checks that ADirectory can take AFiles records and can be written: throws TJournalError
// naming the folder and the cause ("kein Platz", "keine Schreibrechte").
void CheckJournalRoom(const QByteArray& ADirectory, qint64 ABytes);

// Marks steps of a run as taken back, appending to its journal: opened, locked and checked for
// room before anything is taken back. Throws TJournalError.
class TJournalMarks {
 public:
  explicit TJournalMarks(const TJournalRun& ARun);
  void MarkUndone(std::uint32_t AStepNumber);
  // Syncs; with no step left the journal becomes "*.undone" (when the folder allows it: the
  // records say the same, so a folder without write permission keeps it under its name).
  void Finish(bool ANothingLeft);

 private:
  QByteArray FFile;
  platform::TFd FFd;
};

// The journal of one apply run at a time, for TApplyRun::SetJournal. The file is made at the
// first step that changes something, and removed at the end of a run that changed nothing. Every
// error throws TJournalError (the apply run then stops before the file it was about to change).
class TJournalWriter : public IApplyJournal {
 public:
  // ADirectory empty: JournalDirectory(), looked up when a run begins.
  explicit TJournalWriter(QByteArray ADirectory = {});
  ~TJournalWriter() override;
  TJournalWriter(const TJournalWriter&) = delete;
  TJournalWriter& operator=(const TJournalWriter&) = delete;

  void Prepare(const QByteArray& AFolder, qsizetype AFiles, qint64 ANameBytes) override;
  void BeginRun(const QByteArray& AFolder) override;
  void BeginRun(const QString& AFolder) { BeginRun(QFile::encodeName(AFolder)); }
  void Record(const TJournalStep& AStep) override;
  void Outcome(bool ADone) override;
  void EndRun() override;

  // fdatasync() after this many records and every half second, on a thread of its own so the run
  // does not wait for the disk; the head before the first change and the end of a run are synced
  // before the writer goes on. A failed sync fails the next record.
  void SetSyncBatch(int ARecords) { FSyncBatch = ARecords; }
  static constexpr int DefaultSyncBatch = 1000;
  static constexpr std::int64_t SyncIntervalNs = 500'000'000;

  // The bytes the journal of a run of AFiles files with ANameBytes name bytes takes at most.
  static qint64 EstimatedSize(qsizetype AFiles, qint64 ANameBytes);
  // The file grows by this many bytes at a time (posix_fallocate); for tests.
  void SetChunkSize(qsizetype ABytes) { FChunk = ABytes; }
  // Stands in for posix_fallocate (returns 0 or an errno); for tests of a full disk.
  using TAllocate = std::function<int(int AFd, qint64 ASize)>;
  void SetAllocate(TAllocate AAllocate) { FAllocate = std::move(AAllocate); }

  // The journal of the current or last run; empty before its first step and after a run that
  // changed nothing.
  const QByteArray& File() const { return FFile; }

 private:
  void Open();
  void Append(const QByteArray& ABody);
  void Grow(qsizetype ANeeded);
  // Whether ABytes more fit into the mapping as it is.
  bool Fits(qsizetype ABytes) const;
  void SyncLoop(int AFd);
  // Stops the sync thread, syncs and closes; with AReport a failed sync throws.
  void Close(bool AReport);

  QByteArray FDirectory;
  QByteArray FFolderPath;
  TFolderIdentity FFolder;
  bool FInRun = false;
  QByteArray FFile;
  platform::TFd FFd;
  qsizetype FChunk = 1 << 20;
  qint64 FReserve = 0;  // the estimate of Prepare, allocated when the file is made
  TAllocate FAllocate;
  platform::TMapping FMap;
  qsizetype FUsed = 0;
  std::uint32_t FSteps = 0;  // steps recorded
  int FDone = 0;             // steps marked done
  bool FOpenStep = false;    // a step recorded without its outcome yet
  std::uint32_t FOpenNumber = 0;
  int FSyncBatch = DefaultSyncBatch;
  int FUnsynced = 0;
  std::thread FSyncer;
  std::mutex FSyncMutex;
  std::condition_variable FSyncWake;
  bool FSyncStop = false;
  bool FSyncWanted = false;
  std::atomic<int> FSyncError = 0;
};

}  // namespace kavio::rename
