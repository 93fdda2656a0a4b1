// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The journal of the apply runs: one file per run in $XDG_STATE_HOME/kavio/journal/ (default
// ~/.local/state/kavio/journal/), never in the mail folder, written ahead of every change so that
// a run can be taken back, also one whose process was killed.
//
// A journal file is the 8 bytes "KAVIOJNL" and then records, each
//   u32 length of the body (little-endian), u32 CRC-32 (IEEE) of the body, the body;
// the body's first byte is its kind: 1 the run's head (format version, the folder's device, inode
// and path, the start time, the process id), 2 one file's step (old and new name bytes, old and
// new last-write time to the nanosecond, device, inode, size), 3 the run's end.
// Every record is in the kernel's page cache (the file is mapped) before the change it describes,
// so a killed process loses none; fdatasync() runs in batches on a thread of its own (see TJournalWriter), so
// a power loss may lose the records of the last batch. A reader takes the records up to the last whole one: a record
// cut short or with a wrong checksum ends the journal there.
//
// The writer holds an exclusive flock() on its file while the run lasts; the reader sees from
// it that a run is still in progress. A journal taken back is renamed from ".journal" to
// ".undone", so the next undo takes the run before it.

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
  TFolderIdentity Folder;
  TFileTimeNs Started;
  std::int64_t ProcessId = 0;
  QList<TJournalStep> Steps;  // in the order the run took them
  bool Ended = false;         // the run reached its end
  bool Cut = false;           // the journal ends in a record cut short or damaged
  bool InProgress = false;    // the writing process still holds it
};

// Reads a journal. A file without a whole head record (a run killed or a power loss while it was
// created) gives a run without steps. Throws TJournalError for a file that is not a journal of
// this program, a damaged head, a record of unknown kind or with values out of range.
TJournalRun ReadJournal(const QByteArray& APath);

// The runs of a folder that can be taken back, newest first, and the German messages for its
// journals that were refused (they are never taken back).
struct TJournalList {
  QList<TJournalRun> Runs;  // only runs with steps
  QStringList Problems;
};
TJournalList ListJournals(const TFolderIdentity& AFolder, const QByteArray& ADirectory = JournalDirectory());

// Marks a run as taken back (its journal becomes "*.undone"); throws TJournalError.
void MarkTakenBack(const TJournalRun& ARun);

// The journal of one apply run at a time, for TApplyRun::SetJournal. The file is made at the
// first step that changes something, so a run that changes nothing leaves no journal. Every
// error throws TJournalError (the apply run then stops before the file it was about to change).
class TJournalWriter : public IApplyJournal {
 public:
  // ADirectory empty: JournalDirectory(), looked up when a run begins.
  explicit TJournalWriter(QByteArray ADirectory = {});
  ~TJournalWriter() override;
  TJournalWriter(const TJournalWriter&) = delete;
  TJournalWriter& operator=(const TJournalWriter&) = delete;

  void BeginRun(const QByteArray& AFolder) override;
  void BeginRun(const QString& AFolder) { BeginRun(QFile::encodeName(AFolder)); }
  void Record(const TJournalStep& AStep) override;
  void EndRun() override;

  // fdatasync() after this many records and every half second, on a thread of its own so the run
  // does not wait for the disk; the head before the first change and the end of a run are synced
  // before the writer goes on. A failed sync fails the next record.
  void SetSyncBatch(int ARecords) { FSyncBatch = ARecords; }
  static constexpr int DefaultSyncBatch = 1000;
  static constexpr std::int64_t SyncIntervalNs = 500'000'000;

  // The journal of the current or last run; empty before its first step.
  const QByteArray& File() const { return FFile; }

 private:
  void Open();
  void Append(const QByteArray& ABody);
  void Grow(qsizetype ANeeded);
  void SyncLoop(int AFd);
  // Stops the sync thread, syncs and closes; with AReport a failed sync throws.
  void Close(bool AReport);

  QByteArray FDirectory;
  QByteArray FFolderPath;
  TFolderIdentity FFolder;
  bool FInRun = false;
  QByteArray FFile;
  int FFd = -1;
  static constexpr qsizetype MapChunk = 1 << 20;
  char* FMap = nullptr;
  qsizetype FMapped = 0;
  qsizetype FUsed = 0;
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
