// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/UndoRun.h"

#include "platform/FileOps.h"
#include "platform/Folder.h"
#include "platform/Handles.h"
#include "platform/Tr.h"
#include "rename/BackupArchive.h"
#include "rename/BusyGuard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QFile>
#include <cerrno>

namespace kavio::rename {

QString UndoStatusText() { return Tr("UndoRun", "Die Änderungen werden rückgängig gemacht."); }

namespace {

QString Name(const QByteArray& AName) { return QFile::decodeName(AName); }

QString Quoted(const QByteArray& AName) { return QLatin1Char('"') + platform::DisplayName(AName) + QLatin1Char('"'); }

QString StartText(const TJournalRun& ARun) {
  return QDateTime::fromMSecsSinceEpoch(ARun.Started.Seconds * 1000 + ARun.Started.Nanoseconds / 1'000'000)
      .toLocalTime()
      .toString(Tr("UndoRun", "dd.MM.yyyy hh:mm:ss"));
}

timespec Spec(const TFileTimeNs& ATime) {
  timespec spec{};
  spec.tv_sec = static_cast<time_t>(ATime.Seconds);
  spec.tv_nsec = ATime.Nanoseconds;
  return spec;
}

TFileTimeNs TimeOf(const struct stat& AStat) {
  return {static_cast<std::int64_t>(AStat.st_mtim.tv_sec), static_cast<std::int32_t>(AStat.st_mtim.tv_nsec)};
}

// The same file: device and inode; after a device change the inodes may differ, and the file is
// then told by its size and time alone (IsUnchanged, checked next).
bool IsTheFile(const struct stat& AStat, const TJournalStep& AStep, bool ADeviceChanged) {
  if (!S_ISREG(AStat.st_mode)) return false;
  if (ADeviceChanged)
    return static_cast<std::int64_t>(AStat.st_size) == AStep.Size &&
           (TimeOf(AStat) == AStep.OldTime || (AStep.ChangesTime && TimeOf(AStat) == AStep.NewTime));
  return platform::DeviceOf(AStat) == AStep.Device && static_cast<std::uint64_t>(AStat.st_ino) == AStep.Inode;
}

// Size as in the journal, and the time the one from before the run or, when the run set one,
// that one: a run killed between renaming and re-dating leaves the old time on the new name.
bool IsUnchanged(const struct stat& AStat, const TJournalStep& AStep) {
  const TFileTimeNs time = TimeOf(AStat);
  return static_cast<std::int64_t>(AStat.st_size) == AStep.Size &&
         (time == AStep.OldTime || (AStep.ChangesTime && time == AStep.NewTime));
}

bool StatAt(int ADirFd, const QByteArray& AName, struct stat& AStat) {
  return ::fstatat(ADirFd, AName.constData(), &AStat, AT_SYMLINK_NOFOLLOW) == 0;
}

// Renames within the folder without replacing (renameat2, else link and unlink, else a
// placeholder, as the apply run does).
int RenameAt(int ADirFd, const QByteArray& AFrom, const QByteArray& ATo) {
  return platform::RenameNoReplaceAt(ADirFd, AFrom, ATo);
}

// Sets the last-write time of the file AName, which must still be the journal's file; the access
// time stays. Through a descriptor, so the time goes to the file that was checked; by name for a
// file that cannot be opened for reading.
int SetTimeAt(int ADirFd, const QByteArray& AName, const TJournalStep& AStep, bool ADeviceChanged) {
  const timespec times[2] = {{0, UTIME_OMIT}, Spec(AStep.OldTime)};
  const platform::TFd fd(
      ::openat(ADirFd, AName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    if (errno != EACCES) return errno;
    return ::utimensat(ADirFd, AName.constData(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  }
  int error = 0;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0)
    error = errno;
  else if (!IsTheFile(st, AStep, ADeviceChanged))
    error = ESTALE;
  else if (TimeOf(st) != AStep.OldTime) {
    // The access time given as it is: fusefat drops a change with UTIME_OMIT; read back.
    const timespec given[2] = {st.st_atim, times[1]};
    if (::futimens(fd.Get(), given) != 0)
      error = errno;
    else if (::fstat(fd.Get(), &st) != 0 || TimeOf(st) != AStep.OldTime)
      error = platform::TimeNotHeldError;
  }
  return error;
}

}  // namespace

QString UndoNothingText(const QByteArray& AFolder) {
  return Tr("UndoRun", "Im Ordner ") + Quoted(AFolder) +
         Tr("UndoRun", " gibt es keine Änderungen, die rückgängig gemacht werden können.");
}

QString UndoPartlyText(const QByteArray& AFolder, int ALeft) {
  return Tr("UndoRun", "Die Änderungen im Ordner ") + Quoted(AFolder) +
         Tr("UndoRun",
            " wurden teilweise rückgängig gemacht. Übersprungene Dateien: %1; sie bleiben für den "
            "nächsten Versuch vorgemerkt.")
             .arg(ALeft);
}

QString UndoConfirmText(const TJournalRun& ARun, const QByteArray& AFolder) {
  QString text = Tr("UndoRun", "Möchten Sie die Änderungen vom %1 an %2 Dateien im Ordner %3 jetzt rückgängig machen?")
                     .arg(StartText(ARun))
                     .arg(ARun.Steps.size())
                     .arg(Quoted(AFolder));
  if (!ARun.FoundIn.isEmpty()) {
    if (ARun.FoundIn != ARun.Folder.Path)
      text += Tr("UndoRun", "\r\nDiese Änderungen wurden im Ordner ") + Quoted(ARun.Folder.Path) +
              Tr("UndoRun", " gemacht, der jetzt ") + Quoted(ARun.FoundIn) + Tr("UndoRun", " heißt.");
    else
      text += Tr("UndoRun",
                 "\r\nDer Datenträger dieses Ordners wurde seit den Änderungen neu eingebunden; die "
                 "Dateien werden an Name, Größe und Zeit erkannt.");
  }
  if (ARun.UndoneCount > 0)
    text += Tr("UndoRun", "\r\nDiese Änderungen wurden schon teilweise rückgängig gemacht; %1 Dateien sind übrig.")
                .arg(ARun.Steps.size());
  if (ARun.Cut)
    text += Tr(
        "UndoRun",
        "\r\nDas Journal dieser Änderungen endet unvollständig; rückgängig gemacht wird, was es vollständig enthält.");
  else if (!ARun.Ended)
    text += Tr("UndoRun", "\r\nDiese Änderungen wurden nicht zu Ende geführt.");
  return text;
}

QString UndoProgressText(int AIndex, int ACount) {
  return Tr("UndoRun", "Die Änderungen werden rückgängig gemacht. %1 / %2").arg(AIndex).arg(ACount);
}

QString UndoInProgressText(const TJournalRun& ARun, const QByteArray& AFolder) {
  return Tr("UndoRun",
            "Die Änderungen im Ordner %3, die am %1 begonnen haben, laufen noch (Prozess %2). Sie "
            "können erst danach rückgängig gemacht werden.")
      .arg(StartText(ARun))
      .arg(ARun.ProcessId)
      .arg(Quoted(AFolder));
}

QString UndoSkipText(const TUndoFile& AFile) {
  // A file of a subfolder is named by its path below the run's folder.
  const QByteArray prefix = AFile.Step.Folder.isEmpty() ? QByteArray() : AFile.Step.Folder + '/';
  const QString newName = QLatin1Char('"') + Name(prefix + AFile.Step.NewName) + QLatin1Char('"');
  const QString oldName = QLatin1Char('"') + Name(prefix + AFile.Step.OldName) + QLatin1Char('"');
  switch (AFile.Outcome) {
    case TUndoOutcome::FolderMissing:
      return Tr("UndoRun",
                "Der Ordner \"%1\" der Datei %2 wurde seit der Änderung entfernt oder umbenannt; die Datei wird "
                "übersprungen.")
          .arg(Name(AFile.Step.Folder), newName);
    case TUndoOutcome::Restored:
      return {};
    case TUndoOutcome::NotFound:
      return Tr("UndoRun", "Die Datei ") + newName + Tr("UndoRun", " wurde nicht gefunden und wird übersprungen.");
    case TUndoOutcome::Replaced:
      return Tr("UndoRun", "Unter dem Namen ") + newName +
             Tr("UndoRun", " liegt jetzt eine andere Datei; sie wird übersprungen.");
    case TUndoOutcome::Changed:
      return Tr("UndoRun", "Die Datei ") + newName +
             Tr("UndoRun", " wurde seit der Änderung verändert und wird übersprungen.");
    case TUndoOutcome::NameTaken:
      return Tr("UndoRun", "Die Datei ") + newName + Tr("UndoRun", " kann nicht in ") + oldName +
             Tr("UndoRun", " zurückbenannt werden, weil dieser Name vergeben ist, und wird übersprungen.");
    case TUndoOutcome::RenameFailed:
      return Tr("UndoRun", "Die Datei ") + newName + Tr("UndoRun", " konnte nicht in ") + oldName +
             Tr("UndoRun", " zurückbenannt werden und wird übersprungen.");
    case TUndoOutcome::TimeFailed:
      return Tr("UndoRun", "Das Datum der Datei ") + oldName + Tr("UndoRun", " konnte nicht zurückgesetzt werden.");
  }
  return {};
}

int TUndoResult::SkippedCount() const {
  int count = 0;
  for (const auto& file : Files) count += file.Skipped();
  return count;
}

TUndoRun::TUndoRun(report::IReporter& AReporter, QByteArray AJournalDirectory)
    : FReporter(AReporter), FJournalDirectory(std::move(AJournalDirectory)) {}

QByteArray TUndoRun::Directory() const { return FJournalDirectory.isEmpty() ? JournalDirectory() : FJournalDirectory; }

TJournalList TUndoRun::Runs(const QByteArray& AFolder) const {
  return ListJournals(FolderIdentity(AFolder), Directory());
}

bool TUndoRun::CanUndo(const QByteArray& AFolder) const {
  if (AFolder.isEmpty()) return false;
  try {
    return !Runs(AFolder).Runs.isEmpty();
  } catch (const TJournalError&) {
    return false;
  }
}

TUndoFile TUndoRun::UndoStep(int ADirFd, const TJournalStep& AStep, bool ADeviceChanged) {
  TUndoFile file;
  file.Step = AStep;
  const bool renamed = AStep.NewName != AStep.OldName;
  // A placeholder of a rename killed before the file took its new name goes; the file keeps
  // its old name then.
  if (renamed) platform::RemovePlaceholderFor(ADirFd, AStep.NewName, AStep.OldName);
  struct stat atNew {
  }, atOld{};
  const bool haveNew = StatAt(ADirFd, AStep.NewName, atNew);
  const bool haveOld = renamed && StatAt(ADirFd, AStep.OldName, atOld);
  if (haveNew && IsTheFile(atNew, AStep, ADeviceChanged)) {
    if (!IsUnchanged(atNew, AStep)) {
      file.Outcome = TUndoOutcome::Changed;
      return file;
    }
    if (renamed) {
      if (haveOld) {
        file.Outcome = TUndoOutcome::NameTaken;
        return file;
      }
      if (const int error = RenameAt(ADirFd, AStep.NewName, AStep.OldName)) {
        file.Outcome = error == EEXIST || error == ENOTEMPTY ? TUndoOutcome::NameTaken : TUndoOutcome::RenameFailed;
        file.Errno = error;
        return file;
      }
      // Another program may have put a file under the new name between the check and the
      // rename: that one goes back where it was.
      struct stat moved {};
      if (!StatAt(ADirFd, AStep.OldName, moved) || !IsTheFile(moved, AStep, ADeviceChanged)) {
        RenameAt(ADirFd, AStep.OldName, AStep.NewName);
        file.Outcome = TUndoOutcome::Replaced;
        return file;
      }
    }
  } else if (haveOld && IsTheFile(atOld, AStep, ADeviceChanged)) {
    // The run had not renamed it yet (killed before, or its rename failed), or it was taken back
    // before: only its time may still be the new one.
    if (!IsUnchanged(atOld, AStep)) {
      file.Outcome = TUndoOutcome::Changed;
      return file;
    }
  } else {
    file.Outcome = haveNew ? TUndoOutcome::Replaced : TUndoOutcome::NotFound;
    return file;
  }
  if (const int error = SetTimeAt(ADirFd, AStep.OldName, AStep, ADeviceChanged)) {
    file.Outcome = TUndoOutcome::TimeFailed;
    file.Errno = error;
    return file;
  }
  file.Outcome = TUndoOutcome::Restored;
  return file;
}

TUndoResult TUndoRun::Execute(const QByteArray& AFolder) {
  TUndoResult result;
  if (FRunning) {
    result.End = TUndoResult::TEnd::Busy;
    return result;
  }
  const TFolderIdentity folder = FolderIdentity(AFolder);
  {
    const platform::TFolder mails(AFolder);
    for (const QByteArray& name : RemoveBackupLeftovers(mails)) FReporter.Warning(BackupLeftoverText(mails, name));
  }
  const TJournalList list = ListJournals(folder, Directory());
  // A journal that cannot be read blocks only its own run.
  for (const QString& problem : list.Problems)
    FReporter.Error(problem + Tr("UndoRun", "\r\nDiese Änderungen im Ordner ") + Quoted(AFolder) +
                    Tr("UndoRun", " werden nicht rückgängig gemacht; die übrigen schon."));
  if (list.Runs.isEmpty()) {
    if (!list.Problems.isEmpty()) {
      result.End = TUndoResult::TEnd::Refused;
      return result;
    }
    FReporter.Information(UndoNothingText(AFolder));
    return result;
  }
  result.Run = list.Runs.first();
  if (result.Run.InProgress) {
    FReporter.Error(UndoInProgressText(result.Run, AFolder));
    result.End = TUndoResult::TEnd::Refused;
    return result;
  }
  for (const QString& warning : result.Run.Warnings) FReporter.Warning(warning);
  // The journal must take the marks before any file is taken back.
  TJournalMarks marks(result.Run);
  if (!FReporter.Confirm(UndoConfirmText(result.Run, AFolder))) {
    result.End = TUndoResult::TEnd::Cancelled;
    return result;
  }
  TBusyGuard busy(FRunning, FHooks.Busy, FReporter);
  const platform::TFd dir(::open(AFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const int dirFd = dir.Get();
  if (dirFd < 0)
    throw TJournalError(Tr("UndoRun", "Der Ordner ") + Quoted(AFolder) + Tr("UndoRun", " kann nicht geöffnet werden."));
  struct stat st {};
  if (::fstat(dirFd, &st) != 0 || platform::DeviceOf(st) != folder.Device ||
      static_cast<std::uint64_t>(st.st_ino) != folder.Inode)
    throw TJournalError(Tr("UndoRun", "Der Ordner ") + Quoted(AFolder) + Tr("UndoRun", " wurde soeben ersetzt."));
  FReporter.Status(UndoStatusText());
  const auto& steps = result.Run.Steps;
  const int count = static_cast<int>(steps.size());
  result.Files.reserve(count);
  // The subfolders of a tree run, each opened below the folder (never through a link) when its
  // first step is due; the steps of one subfolder follow each other.
  QByteArray subPath;
  platform::TFd subFd;
  int subError = 0;
  // The last change first: a name the run freed for a later file is free again for its owner.
  for (int i = 0; i < count; ++i) {
    FReporter.Status(UndoProgressText(i + 1, count));
    const int at = count - 1 - i;
    const TJournalStep& step = steps[at];
    if (!step.Folder.isEmpty() && (!subFd || step.Folder != subPath)) {
      subPath = step.Folder;
      subFd = platform::OpenFolderBelow(dirFd, subPath, subError);
    }
    TUndoFile file;
    if (!step.Folder.isEmpty() && !subFd) {
      file.Step = step;
      file.Outcome = TUndoOutcome::FolderMissing;
      file.Errno = subError;
    } else {
      file = UndoStep(step.Folder.isEmpty() ? dirFd : subFd.Get(), step, result.Run.DeviceChanged);
    }
    if (file.Skipped())
      FReporter.Error(UndoSkipText(file));
    else
      marks.MarkUndone(result.Run.StepNumbers[at]);
    result.Left += file.Skipped();
    if (FHooks.FileDone) FHooks.FileDone(file);
    result.Files.append(std::move(file));
  }
  marks.Finish(result.Left == 0);
  if (result.Left > 0) FReporter.Warning(UndoPartlyText(AFolder, result.Left));
  result.End = TUndoResult::TEnd::Completed;
  if (FHooks.Finished) FHooks.Finished(result);
  return result;
}

}  // namespace kavio::rename
