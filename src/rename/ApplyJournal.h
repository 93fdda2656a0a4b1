// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the apply run tells its journal: before a file is changed, the step it is about to take,
// and after it whether it was taken, so that the run can be taken back later, also after the
// process was killed in the middle.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace kavio::rename {

// A last-write time to the nanosecond: seconds and nanoseconds since 1970-01-01 UTC.
struct TFileTimeNs {
  std::int64_t Seconds = 0;
  std::int32_t Nanoseconds = 0;
  bool operator==(const TFileTimeNs&) const = default;
};

// One file's change, as it is about to be made.
struct TJournalStep {
  // The file's folder below the run's folder ("a/b", a tree run); empty for the run's folder.
  QByteArray Folder;
  QByteArray OldName;   // the name's bytes before the change
  QByteArray NewName;   // the name's bytes after it; equal to OldName when only the time changes
  TFileTimeNs OldTime;  // the last-write time before the change
  TFileTimeNs NewTime;  // the last-write time after it; equal to OldTime when the time stays
  bool ChangesTime = false;
  // The file's identity and size before the change, for checks before taking it back.
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::int64_t Size = 0;
};

class IApplyJournal {
 public:
  virtual ~IApplyJournal() = default;
  // Called before the backup and before anything is written: whether a journal for AFiles files
  // whose names have ANameBytes bytes in all can be written for AFolder. Throws when not; the run
  // then ends with nothing changed.
  virtual void Prepare(const QByteArray& AFolder, qsizetype AFiles, qint64 ANameBytes) = 0;
  // Called once when the run starts changing files in AFolder (the path's bytes).
  virtual void BeginRun(const QByteArray& AFolder) = 0;
  // Called before a file is changed; when it throws, the file is left as it is and the run ends.
  virtual void Record(const TJournalStep& AStep) = 0;
  // Called after the step last recorded: ADone when the file was changed (renamed or re-dated),
  // false when it was left as it was. Never throws for want of room (Record keeps it).
  virtual void Outcome(bool ADone) = 0;
  // Called when the run has handled every file.
  virtual void EndRun() = 0;
};

}  // namespace kavio::rename
