// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the journal of an apply run: a mapped file that grows in allocated chunks, synced on a
// thread of its own.

#include "platform/Tr.h"
#include "rename/Journal.h"
#include "rename/JournalFormat.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace kavio::rename {

using namespace journal;

namespace {

void MakeDirectories(const QByteArray& APath) {
  for (qsizetype at = 1; at <= APath.size(); ++at) {
    if (at < APath.size() && APath[at] != '/') continue;
    const QByteArray part = APath.left(at);
    if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
      Fail(Tr("JournalWriter", "Der Ordner für die Journale kann nicht angelegt werden:"), part, errno);
  }
}

// The journal folder, made when missing; a folder that is the mail folder itself, cannot be
// written or cannot hold ABytes is refused.
QByteArray UsableDirectory(const QByteArray& AConfigured, const TFolderIdentity& AFolder, qint64 ABytes) {
  const QByteArray directory = AConfigured.isEmpty() ? JournalDirectory() : AConfigured;
  MakeDirectories(directory);
  struct stat st {};
  if (::stat(directory.constData(), &st) != 0)
    Fail(Tr("JournalWriter", "Der Ordner der Journale kann nicht geprüft werden:"), directory, errno);
  if (static_cast<std::uint64_t>(st.st_dev) == AFolder.Device && static_cast<std::uint64_t>(st.st_ino) == AFolder.Inode)
    throw TJournalError(Tr("JournalWriter", "Das Journal darf nicht im Mailordner liegen: \"") + Decoded(directory) +
                        QStringLiteral("\""));
  CheckJournalRoom(directory, ABytes);
  return directory;
}

// A step record's bytes besides its two names.
constexpr qint64 StepRecordFixed = FrameSize + 1 + 4 + 3 * 4 + 2 * 12 + 1 + 3 * 8;
constexpr qint64 HeadReserve = 2 * PATH_MAX + 128;

}  // namespace

qint64 TJournalWriter::EstimatedSize(qsizetype AFiles, qint64 ANameBytes) {
  // A new name is the old one with a date and a sender in front: at most NAME_MAX bytes each.
  const qint64 newNames =
      std::min<qint64>(2 * ANameBytes + 64 * static_cast<qint64>(AFiles), static_cast<qint64>(AFiles) * NAME_MAX);
  return HeadReserve + static_cast<qint64>(AFiles) * (StepRecordFixed + MarkRecordSize) + ANameBytes + newNames +
         FrameSize + 1;
}

TJournalWriter::TJournalWriter(QByteArray ADirectory) : FDirectory(std::move(ADirectory)) {}

TJournalWriter::~TJournalWriter() {
  try {
    Close(false);
  } catch (const TJournalError&) {
  }
}

void TJournalWriter::Prepare(const QByteArray& AFolder, qsizetype AFiles, qint64 ANameBytes) {
  Close(false);
  FFile.clear();
  FReserve = EstimatedSize(AFiles, ANameBytes);
  UsableDirectory(FDirectory, FolderIdentity(AFolder), FReserve);
}

void TJournalWriter::BeginRun(const QByteArray& AFolder) {
  Close(false);  // a run that ended by an error did not reach EndRun
  FInRun = false;
  FFile.clear();
  FFolder = FolderIdentity(AFolder);
  FFolderPath = AFolder;
  // Checked here, before any file is changed, so that a journal that cannot be written ends the
  // run with its own message; the file itself is made at the first change.
  UsableDirectory(FDirectory, FFolder, std::max<qint64>(FReserve, HeadReserve));
  FInRun = true;
  FSteps = 0;
  FDone = 0;
  FOpenStep = false;
}

void TJournalWriter::Open() {
  const QByteArray directory = UsableDirectory(FDirectory, FFolder, HeadReserve);
  const TFileTimeNs started = Now();
  const QByteArray stem = directory + '/' + FolderKey(FFolder) + '-' + QByteArray::number(started.Seconds) + '.' +
                          QByteArray::number(started.Nanoseconds).rightJustified(9, '0') + '-' +
                          QByteArray::number(static_cast<qlonglong>(::getpid()));
  // Two runs on one folder at once get two files: the name is taken exclusively.
  for (int attempt = 0; !FFd; ++attempt) {
    FFile = stem + (attempt > 0 ? '-' + QByteArray::number(attempt) : QByteArray()) + JournalSuffix;
    FFd = platform::TFd(::open(FFile.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!FFd && (errno != EEXIST || attempt > 100))
      Fail(Tr("JournalWriter", "Das Journal kann nicht angelegt werden:"), FFile, errno);
  }
  if (::flock(FFd.Get(), LOCK_EX) != 0)
    Fail(Tr("JournalWriter", "Das Journal kann nicht gesperrt werden:"), FFile, errno);
  QByteArray head;
  head.append(KindHead);
  Put<std::uint32_t>(head, FormatVersion);
  Put<std::uint64_t>(head, FFolder.Device);
  Put<std::uint64_t>(head, FFolder.Inode);
  PutBytes(head, FFolder.Path);
  PutTime(head, started);
  Put<std::int64_t>(head, static_cast<std::int64_t>(::getpid()));
  // Magic and head in one write; both synced, and the folder entry too, before the first change.
  const QByteArray first = QByteArray(Magic, MagicSize) + Framed(head);
  qsizetype done = 0;
  while (done < first.size()) {
    const ssize_t n = ::write(FFd.Get(), first.constData() + done, static_cast<std::size_t>(first.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(Tr("JournalWriter", "Das Journal kann nicht geschrieben werden:"), FFile, errno);
    done += n;
  }
  if (::fdatasync(FFd.Get()) != 0) Fail(Tr("JournalWriter", "Das Journal kann nicht gesichert werden:"), FFile, errno);
  SyncDirectory(directory);
  FUsed = first.size();
  // The whole run's estimate at once; when that much cannot be had, a chunk at a time (a run
  // that then fills the disk ends after its last recorded step).
  try {
    Grow(std::max<qsizetype>(FUsed, static_cast<qsizetype>(FReserve)));
  } catch (const TJournalError&) {
    Grow(FUsed);
  }
  FUnsynced = 0;
  FSyncStop = false;
  FSyncWanted = false;
  FSyncError = 0;
  FSyncer = std::thread([this, fd = FFd.Get()] { SyncLoop(fd); });
}

// The records reach the disk off the run's path: a sync waits for the disk, the run need not.
void TJournalWriter::SyncLoop(int AFd) {
  std::unique_lock lock(FSyncMutex);
  while (!FSyncStop) {
    FSyncWake.wait_for(lock, std::chrono::nanoseconds(SyncIntervalNs), [this] { return FSyncStop || FSyncWanted; });
    if (FSyncStop) break;
    FSyncWanted = false;
    lock.unlock();
    if (::fdatasync(AFd) != 0) FSyncError = errno;
    lock.lock();
  }
}

// The file grows in whole chunks, its blocks allocated at once (posix_fallocate), and is mapped:
// a record copied into the mapping is in the kernel's page cache, so a killed process loses
// none, without a system call per record. Close() cuts the file to the records written; a killed
// run leaves zeros after its last record, where a reader stops.
void TJournalWriter::Grow(qsizetype ANeeded) {
  constexpr qsizetype Page = 4096;
  const qsizetype needed = (std::max(ANeeded, static_cast<qsizetype>(FMap.Size())) + Page - 1) / Page * Page;
  if (FMap.IsValid() && needed == static_cast<qsizetype>(FMap.Size())) return;
  // Growing during the run: a chunk more, or, on a disk that has less, what is needed.
  qsizetype size = needed;
  int error = 0;
  if (FMap.IsValid()) {
    size = std::max(needed, static_cast<qsizetype>(FMap.Size()) + std::max<qsizetype>(FChunk, Page));
    error = FAllocate ? FAllocate(FFd.Get(), size) : ::posix_fallocate(FFd.Get(), 0, static_cast<off_t>(size));
    if (error != 0) size = needed;
  }
  if (size == needed)
    error = FAllocate ? FAllocate(FFd.Get(), size) : ::posix_fallocate(FFd.Get(), 0, static_cast<off_t>(size));
  if (error != 0) {
    const qsizetype slash = FFile.lastIndexOf('/');
    throw TJournalError(Tr("JournalWriter", "Das Journal \"") + Decoded(FFile) +
                        Tr("JournalWriter", "\" kann nicht weitergeschrieben werden: ") + ReasonText(error) +
                        Tr("JournalWriter", " im Ordner der Journale \"") +
                        Decoded(FFile.left(std::max<qsizetype>(slash, 0))) + QStringLiteral("\"."));
  }
  FMap.Reset();
  FMap = platform::TMapping::Shared(FFd.Get(), static_cast<std::size_t>(size));
  if (!FMap.IsValid()) Fail(Tr("JournalWriter", "Das Journal kann nicht abgebildet werden:"), FFile, errno);
}

bool TJournalWriter::Fits(qsizetype ABytes) const {
  return FMap.IsValid() && FUsed + ABytes <= static_cast<qsizetype>(FMap.Size());
}

void TJournalWriter::Append(const QByteArray& ABody) {
  const QByteArray record = Framed(ABody);
  if (FUsed + record.size() > static_cast<qsizetype>(FMap.Size())) Grow(FUsed + record.size());
  std::memcpy(FMap.Data() + FUsed, record.constData(), static_cast<std::size_t>(record.size()));
  FUsed += record.size();
  if (const int error = FSyncError) Fail(Tr("JournalWriter", "Das Journal kann nicht gesichert werden:"), FFile, error);
  if (++FUnsynced >= FSyncBatch) {
    FUnsynced = 0;
    {
      const std::lock_guard lock(FSyncMutex);
      FSyncWanted = true;
    }
    FSyncWake.notify_one();
  }
}

void TJournalWriter::Record(const TJournalStep& AStep) {
  if (!FInRun) throw TJournalError(Tr("JournalWriter", "Ein Journaleintrag ohne begonnenen Lauf."));
  FOpenStep = false;
  // A step that changes nothing needs no way back.
  if (AStep.OldName == AStep.NewName && (!AStep.ChangesTime || AStep.OldTime == AStep.NewTime)) return;
  if (!ValidName(AStep.OldName) || !ValidName(AStep.NewName) || !ValidFolder(AStep.Folder) ||
      !ValidTime(AStep.OldTime) || !ValidTime(AStep.NewTime))
    throw TJournalError(Tr("JournalWriter", "Ein Journaleintrag mit ungültigen Werten für \"") +
                        Decoded(AStep.OldName) + QStringLiteral("\"."));
  if (!FFd) Open();
  QByteArray body;
  body.reserve(64 + AStep.OldName.size() + AStep.NewName.size() + AStep.Folder.size());
  body.append(KindStep);
  Put<std::uint32_t>(body, FSteps);  // the number of this step
  PutBytes(body, AStep.OldName);
  PutBytes(body, AStep.NewName);
  PutTime(body, AStep.OldTime);
  PutTime(body, AStep.NewTime);
  Put<std::uint8_t>(body, AStep.ChangesTime ? 1 : 0);
  Put<std::uint64_t>(body, AStep.Device);
  Put<std::uint64_t>(body, AStep.Inode);
  Put<std::int64_t>(body, AStep.Size);
  PutBytes(body, AStep.Folder);
  // Room for the step, its outcome and the run's end, so that neither of these two can fail
  // for want of room once the file is changed.
  const qsizetype needed = FUsed + FrameSize + body.size() + MarkRecordSize + FrameSize + 1;
  if (needed > static_cast<qsizetype>(FMap.Size())) Grow(needed);
  Append(body);
  FOpenNumber = FSteps++;
  FOpenStep = true;
}

void TJournalWriter::Outcome(bool ADone) {
  if (!FOpenStep || !Fits(MarkRecordSize)) return;
  FOpenStep = false;
  std::memcpy(FMap.Data() + FUsed,
              MarkRecord(KindOutcome, FOpenNumber, ADone ? OutcomeDone : OutcomeFailed).constData(), MarkRecordSize);
  FUsed += MarkRecordSize;
  FDone += ADone;
}

void TJournalWriter::EndRun() {
  FInRun = false;
  // A file whose first growth failed has no mapping and is removed by Close.
  if (FFd && Fits(FrameSize + 1)) {
    std::memcpy(FMap.Data() + FUsed, Framed(QByteArray(1, KindEnd)).constData(), FrameSize + 1);
    FUsed += FrameSize + 1;
  }
  Close(true);
}

void TJournalWriter::Close(bool AReport) {
  if (FSyncer.joinable()) {
    {
      const std::lock_guard lock(FSyncMutex);
      FSyncStop = true;
    }
    FSyncWake.notify_one();
    FSyncer.join();
  }
  if (!FFd) return;
  FMap.Reset();
  // A run that changed nothing (every step failed) leaves no journal; one whose last step may
  // have changed its file keeps it.
  if (FDone == 0 && !FOpenStep) {
    ::unlink(FFile.constData());
    FFd.Reset();
    FFile.clear();
    return;
  }
  FOpenStep = false;
  int error = ::ftruncate(FFd.Get(), static_cast<off_t>(FUsed)) != 0 ? errno : 0;
  if (::fdatasync(FFd.Get()) != 0 && error == 0) error = errno;
  if (error == 0) error = FSyncError.load();
  FFd.Reset();
  if (error != 0 && AReport) Fail(Tr("JournalWriter", "Das Journal kann nicht gesichert werden:"), FFile, error);
}

}  // namespace kavio::rename
