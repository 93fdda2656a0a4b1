// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/JournalNames.h"

#include "platform/Folder.h"
#include "rename/Journal.h"
#include "rename/JournalFormat.h"

#include <dirent.h>
#include <algorithm>

namespace kavio::rename {

namespace {

// A file's path below the run's folder: its folder's path (empty for the run's folder) and name.
QByteArray PathKey(const QByteArray& AFolder, const QByteArray& AName) {
  return AFolder.isEmpty() ? AName : AFolder + '/' + AName;
}

}  // namespace

TJournalNames TJournalNames::OfFolder(const QByteArray& AFolder) {
  try {
    return OfFolder(AFolder, JournalDirectory());
  } catch (const TJournalError&) {
    return {};  // no journal folder can be formed: no runs to know
  }
}

TJournalNames TJournalNames::OfFolder(const QByteArray& AFolder, const QByteArray& ADirectory) {
  QList<TJournalRun> runs;
  try {
    const TFolderIdentity folder = FolderIdentity(AFolder);
    const platform::TDirPtr dir(::opendir(ADirectory.constData()));
    if (!dir) return {};
    // Only the journals named for this folder's identity: a scan must not read the journals of
    // every other folder (undo's search for a folder that was moved does).
    const QByteArray prefix = journal::FolderKey(folder) + '-';
    while (const dirent* entry = ::readdir(dir.get())) {
      const QByteArray name(entry->d_name);
      if (!name.startsWith(prefix) || !name.endsWith(journal::JournalSuffix)) continue;
      try {
        TJournalRun run = ReadJournal(ADirectory + '/' + name);
        if (run.Folder == folder && !run.Steps.isEmpty()) runs.append(std::move(run));
      } catch (const TJournalError&) {
        // A damaged journal gives no names; undo names it when it is asked for.
      }
    }
  } catch (const TJournalError&) {
    return {};
  }
  return OfRuns(std::move(runs));
}

TJournalNames TJournalNames::OfRuns(QList<TJournalRun> ARuns) {
  std::sort(ARuns.begin(), ARuns.end(), [](const TJournalRun& ALeft, const TJournalRun& ARight) {
    if (ALeft.Started.Seconds != ARight.Started.Seconds) return ALeft.Started.Seconds < ARight.Started.Seconds;
    if (ALeft.Started.Nanoseconds != ARight.Started.Nanoseconds)
      return ALeft.Started.Nanoseconds < ARight.Started.Nanoseconds;
    return ALeft.File < ARight.File;
  });
  TJournalNames names;
  for (const TJournalRun& run : ARuns) {
    for (const TJournalStep& step : run.Steps) {
      if (step.NewName == step.OldName) continue;  // only the time changed
      TEntry entry{step.OldName, step.Device, step.Inode};
      // A file that an earlier run renamed already: the name before that run. The earlier
      // entry stays, for a step that a killed run recorded but never took.
      const auto earlier = names.FNames.constFind(PathKey(step.Folder, step.OldName));
      if (earlier != names.FNames.cend() && earlier->Device == step.Device && earlier->Inode == step.Inode)
        entry.Before = earlier->Before;
      names.FNames.insert(PathKey(step.Folder, step.NewName), entry);
    }
  }
  return names;
}

std::optional<QByteArray> TJournalNames::NameBefore(const QByteArray& AFolder, const QByteArray& AName,
                                                    const struct stat& AStatus) const {
  const auto found = FNames.constFind(PathKey(AFolder, AName));
  if (found == FNames.cend() || found->Device != platform::DeviceOf(AStatus) ||
      found->Inode != static_cast<std::uint64_t>(AStatus.st_ino))
    return std::nullopt;
  return found->Before;
}

}  // namespace kavio::rename
