// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names a folder's files had before earlier apply runs gave them their current names, as the
// folder's journals recorded them. A name alone does not always tell what a run added (fixed text
// of a template Kavio no longer knows, a date without day, a template without {name}); the
// journal does: the scan and the apply run form a new name from the name a file had before those
// runs, so that parts are never stacked.

#include <sys/stat.h>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <cstdint>
#include <optional>

namespace kavio::rename {

struct TJournalRun;

class TJournalNames {
 public:
  // The names of the runs that the journals in ADirectory record for the folder at AFolder (its
  // path's bytes), found by the folder's identity; every journal is read once. Empty when there
  // are none or the folder or the journals cannot be read: the journal only helps, the names are
  // then read back by their own parts as before (undo reports damaged journals).
  static TJournalNames OfFolder(const QByteArray& AFolder);
  static TJournalNames OfFolder(const QByteArray& AFolder, const QByteArray& ADirectory);
  // The names of runs (in any order; they are taken oldest first, their steps in their order).
  static TJournalNames OfRuns(QList<TJournalRun> ARuns);

  // The name the file AName (AStatus: its status now) had before the earliest of the runs that
  // led, one after another, to its current name; none when no run gave it this name or the file
  // is not the one a run renamed (another device or inode: renamed by the user since, or
  // replaced).
  std::optional<QByteArray> NameBefore(const QByteArray& AName, const struct stat& AStatus) const {
    return NameBefore({}, AName, AStatus);
  }
  // The same for a file in the subfolder AFolder ("a/b") of a tree run's folder.
  std::optional<QByteArray> NameBefore(const QByteArray& AFolder, const QByteArray& AName,
                                       const struct stat& AStatus) const;
  bool IsEmpty() const { return FNames.isEmpty(); }

 private:
  struct TEntry {
    QByteArray Before;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
  };
  // The folder-relative path a run gave ("a/b/name", or "name" in the run's folder) -> the name
  // before the first run.
  QHash<QByteArray, TEntry> FNames;
};

}  // namespace kavio::rename
