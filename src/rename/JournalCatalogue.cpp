// SPDX-License-Identifier: GPL-3.0-or-later
// The journals of a folder: found by the folder's identity or by the files it holds now, and
// the marks an undo appends.

#include "platform/Folder.h"
#include "platform/Tr.h"
#include "rename/Journal.h"
#include "rename/JournalFormat.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace kavio::rename {

using namespace journal;

namespace {

// Finds the runs of a folder and appends the marks of an undo to a journal. ListJournals reads the
// journals that carry the folder's key. When none of them matches and none fails, it checks
// journals of folders that no longer exist, through HoldsRun and HoldsStepFile, for files this
// folder now holds. CheckJournalRoom tests a journal folder for write access and free space.
// TJournalMarks opens, locks and checks a journal for room, MarkUndone appends one mark per step
// taken back, and Finish syncs and renames a journal taken back in full.
TFileTimeNs TimeOf(const struct stat& AStat) {
  return {static_cast<std::int64_t>(AStat.st_mtim.tv_sec), static_cast<std::int32_t>(AStat.st_mtim.tv_nsec)};
}

// How many of a run's steps are looked up in a folder to tell whether the run was made there.
constexpr int StepsTried = 16;

// Whether the folder opened as ADirFd holds files of ARun under their new names.
bool HoldsRun(int ADirFd, const TJournalRun& ARun, bool ADeviceChanged) {
  // Steps that neither rename nor change a time are skipped. One file found is enough, and at most
  // StepsTried steps are looked up, so even a large run costs at most 16 lookups.
  int tried = 0;
  for (const TJournalStep& step : ARun.Steps) {
    if (step.NewName == step.OldName && !step.ChangesTime) continue;
    if (HoldsStepFile(ADirFd, step, ADeviceChanged)) return true;
    if (++tried >= StepsTried) break;
  }
  return false;
}

// True only when the recorded path is still a folder with the recorded device and inode.
bool StillThere(const TFolderIdentity& AFolder) {
  struct stat st {};
  return ::stat(AFolder.Path.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
         platform::DeviceOf(st) == AFolder.Device && static_cast<std::uint64_t>(st.st_ino) == AFolder.Inode;
}

}  // namespace

TFolderIdentity FolderIdentity(const QByteArray& AFolder) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(AFolder.constData(), nullptr), &std::free);
  if (!real) Fail(Tr("JournalCatalogue", "Der Ordner kann nicht geprüft werden:"), AFolder, errno);
  struct stat st {};
  if (::stat(real.get(), &st) != 0)
    Fail(Tr("JournalCatalogue", "Der Ordner kann nicht geprüft werden:"), AFolder, errno);
  if (!S_ISDIR(st.st_mode)) Fail(Tr("JournalCatalogue", "Kein Ordner:"), AFolder, ENOTDIR);
  // platform::DeviceOf gives the device number that is compared with the recorded one.
  return {platform::DeviceOf(st), static_cast<std::uint64_t>(st.st_ino), QByteArray(real.get())};
}

QByteArray JournalDirectory() {
  const QByteArray state = qgetenv("XDG_STATE_HOME");
  if (state.startsWith('/')) return state + "/kavio/journal";
  const QByteArray home = qgetenv("HOME");
  if (home.startsWith('/')) return home + "/.local/state/kavio/journal";
  throw TJournalError(Tr("JournalCatalogue",
                         "Der Ordner für die Journale ist unbekannt: weder XDG_STATE_HOME noch HOME ist "
                         "gesetzt."));
}

bool HoldsStepFile(int ADirFd, const TJournalStep& AStep, bool ADeviceChanged) {
  // A step of a tree run: its file is in a subfolder, opened without following a link.
  platform::TFd sub;
  // An empty Folder means the file lies directly in ADirFd; a subfolder that cannot be opened
  // means the file is not held.
  if (!AStep.Folder.isEmpty()) {
    int error = 0;
    sub = platform::OpenFolderBelow(ADirFd, AStep.Folder, error);
    if (!sub) return false;
  }
  struct stat st {};
  // The new name must be a regular file, not a link, with exactly the recorded size.
  if (::fstatat(sub ? sub.Get() : ADirFd, AStep.NewName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode) || static_cast<std::int64_t>(st.st_size) != AStep.Size)
    return false;
  // On the same device, device and inode decide.
  if (!ADeviceChanged)
    return platform::DeviceOf(st) == AStep.Device && static_cast<std::uint64_t>(st.st_ino) == AStep.Inode;
  // After a device change inode numbers say nothing, so the modification time must equal the old
  // time, or the new time when the step changed it.
  const TFileTimeNs time = TimeOf(st);
  return time == AStep.OldTime || (AStep.ChangesTime && time == AStep.NewTime);
}

TJournalList ListJournals(const TFolderIdentity& AFolder, const QByteArray& ADirectory) {
  TJournalList list;
  const platform::TDirPtr dir(::opendir(ADirectory.constData()));
  if (!dir) {
    if (errno == ENOENT) return list;
    Fail(Tr("JournalCatalogue", "Der Ordner der Journale kann nicht gelesen werden:"), ADirectory, errno);
  }
  const QByteArray prefix = FolderKey(AFolder) + '-';
  // Journals that carry other keys, kept for the search by files below.
  QList<QByteArray> others;
  while (const dirent* entry = ::readdir(dir.get())) {
    const QByteArray name(entry->d_name);
    if (!name.endsWith(JournalSuffix)) continue;
    if (!name.startsWith(prefix)) {
      others.append(name);
      continue;
    }
    try {
      TJournalRun run = ReadJournal(ADirectory + '/' + name);
      if (run.Folder == AFolder && !run.Steps.isEmpty()) list.Runs.append(std::move(run));
    } catch (const TJournalError& e) {
      list.Problems.append(e.Text());
    }
  }
  // None by the folder's identity: the folder may have been renamed, moved or mounted again.
  // Its runs are then those whose files it holds now under their new names. A journal of
  // another folder that cannot be read is none of this folder's business.
  if (list.Runs.isEmpty() && list.Problems.isEmpty() && !others.isEmpty()) {
    // If the folder cannot be opened, the loop ends at once and no run is found by its files.
    const platform::TFd folder(::open(AFolder.Path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const QByteArray& name : others) {
      if (!folder) break;
      try {
        TJournalRun run = ReadJournal(ADirectory + '/' + name);
        // A run of this very folder was already handled by its identity above.
        if (run.Steps.isEmpty() || run.Folder == AFolder) continue;
        // The run's folder is still where it was, as it was: the files here are copies.
        if (StillThere(run.Folder)) continue;
        // On the same device the inode still identifies a moved file; on another one only size and
        // time can.
        run.DeviceChanged = run.Folder.Device != AFolder.Device;
        if (!HoldsRun(folder.Get(), run, run.DeviceChanged)) continue;
        run.FoundIn = AFolder.Path;
        list.Runs.append(std::move(run));
      } catch (const TJournalError&) {
      }
    }
  }
  std::sort(list.Runs.begin(), list.Runs.end(), [](const TJournalRun& ALeft, const TJournalRun& ARight) {
    if (ALeft.Started.Seconds != ARight.Started.Seconds) return ALeft.Started.Seconds > ARight.Started.Seconds;
    if (ALeft.Started.Nanoseconds != ARight.Started.Nanoseconds)
      return ALeft.Started.Nanoseconds > ARight.Started.Nanoseconds;
    return ALeft.File > ARight.File;
  });
  list.Problems.sort();
  return list;
}

// Throws before any change, with a message that says nothing was changed.
void CheckJournalRoom(const QByteArray& ADirectory, qint64 ABytes) {
  const QString nothing = Tr("JournalCatalogue", " Es wurde nichts geändert.");
  struct statvfs fs {};
  if (::statvfs(ADirectory.constData(), &fs) != 0)
    Fail(Tr("JournalCatalogue", "Der Ordner der Journale kann nicht geprüft werden:"), ADirectory, errno);
  if ((fs.f_flag & ST_RDONLY) != 0 || ::access(ADirectory.constData(), W_OK | X_OK) != 0) {
    // A read-only mount is reported as EROFS; otherwise the errno of access is the reason.
    const int error = (fs.f_flag & ST_RDONLY) != 0 ? EROFS : errno;
    throw TJournalError(Tr("JournalCatalogue", "In den Ordner der Journale \"") + Decoded(ADirectory) +
                        Tr("JournalCatalogue", "\" kann nicht geschrieben werden: ") + ReasonText(error) +
                        QLatin1Char('.') + nothing);
  }
  // Free space open to unprivileged users. The message rounds the need up and the free space down
  // to KiB, so a need of 1025 bytes shows as 2 KiB.
  const auto free = static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize);
  if (free < ABytes)
    throw TJournalError(
        Tr("JournalCatalogue", "Im Ordner der Journale \"") + Decoded(ADirectory) +
        Tr("JournalCatalogue", "\" ist kein Platz: das Journal braucht bis zu %1 KiB, frei sind %2 KiB.")
            .arg((ABytes + 1023) / 1024)
            .arg(free / 1024) +
        nothing);
}

TJournalMarks::TJournalMarks(const TJournalRun& ARun) : FFile(ARun.File) {
  const qsizetype slash = FFile.lastIndexOf('/');
  // Used only in the message; a file directly under "/" or a name without '/' gives "/".
  const QByteArray directory = slash > 0 ? FFile.left(slash) : QByteArray("/");
  // O_APPEND makes every mark land after the records already there.
  FFd = platform::TFd(::open(FFile.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (!FFd) {
    const int error = errno;
    throw TJournalError(Tr("JournalCatalogue", "Das Journal \"") + Decoded(FFile) +
                        Tr("JournalCatalogue", "\" kann nicht fortgeschrieben werden: ") + ReasonText(error) +
                        Tr("JournalCatalogue", ". Es wurde nichts geändert."));
  }
  // Fails while the writing run still holds its lock or another undo has the journal open.
  if (::flock(FFd.Get(), LOCK_EX | LOCK_NB) != 0)
    throw TJournalError(Tr("JournalCatalogue", "Das Journal \"") + Decoded(FFile) +
                        Tr("JournalCatalogue", "\" wird gerade verwendet. Es wurde nichts geändert."));
  struct statvfs fs {};
  // One mark record per step still to take back: 10 steps need 10 × MarkRecordSize bytes.
  const qint64 needed = static_cast<qint64>(ARun.Steps.size()) * MarkRecordSize;
  // If fstatvfs fails, the room check is skipped rather than the undo refused.
  if (::fstatvfs(FFd.Get(), &fs) == 0 && static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize) < needed)
    throw TJournalError(Tr("JournalCatalogue", "Im Ordner der Journale \"") + Decoded(directory) +
                        Tr("JournalCatalogue",
                           "\" ist kein Platz für die Vermerke der Rücknahme (%1 Bytes). Es wurde "
                           "nichts geändert.")
                            .arg(needed));
}

// Writes the whole mark, retrying on EINTR and after a partial write; nothing is synced until
// Finish.
void TJournalMarks::MarkUndone(std::uint32_t AStepNumber) {
  const QByteArray record = MarkRecord(KindUndone, AStepNumber);
  qsizetype done = 0;
  while (done < record.size()) {
    const ssize_t n = ::write(FFd.Get(), record.constData() + done, static_cast<std::size_t>(record.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(Tr("JournalCatalogue", "Das Journal kann nicht fortgeschrieben werden:"), FFile, errno);
    done += n;
  }
}

void TJournalMarks::Finish(bool ANothingLeft) {
  // All marks reach the disk before the journal can be renamed.
  if (::fdatasync(FFd.Get()) != 0)
    Fail(Tr("JournalCatalogue", "Das Journal kann nicht gesichert werden:"), FFile, errno);
  if (!ANothingLeft || !FFile.endsWith(JournalSuffix)) return;
  const QByteArray undone = FFile.left(FFile.size() - JournalSuffix.size()) + UndoneSuffix;
  // A failed rename returns quietly, leaving the journal under its old name.
  if (::renameat2(AT_FDCWD, FFile.constData(), AT_FDCWD, undone.constData(), RENAME_NOREPLACE) != 0) return;
  const qsizetype slash = undone.lastIndexOf('/');
  // The folder is synced so the new name persists.
  if (slash > 0) SyncDirectory(undone.left(slash));
}

}  // namespace kavio::rename
