// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a journal back: its records in order, each checked against its length and checksum.

#include "platform/Tr.h"
#include "rename/Journal.h"
#include "rename/JournalFormat.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QHash>
#include <algorithm>
#include <cerrno>

namespace kavio::rename {

using namespace journal;

namespace {

// Each step's latest known state; Undone stays once it is reached.
enum class TStepState { Open, Done, Failed, Undone };

// Also true for an empty range, so a damaged record that ends exactly at the end of the file
// counts as the last, cut record.
bool AllZeros(const char* AData, qsizetype ASize) {
  return std::all_of(AData, AData + ASize, [](char c) { return c == 0; });
}

}  // namespace

// Walks the records after the magic. A cut tail stops the walk with Cut set. Contents that break
// the format throw. A checksum mismatch after the head skips only that record, with a warning.
TJournalRun ParseJournal(const QByteArray& AData, const QByteArray& APath) {
  TJournalRun run;
  run.File = APath;
  const auto refuse = [&](const QString& AReason) -> TJournalError {
    return TJournalError(Tr("JournalReader", "Das Journal \"") + Decoded(APath) +
                         Tr("JournalReader", "\" wird nicht verwendet: ") + AReason);
  };
  const QByteArray magic(Magic, MagicSize);
  // A file shorter than the magic but a prefix of it, the empty file included, is a run killed
  // while writing the magic: cut, with no head. For example, "KAVIO" is cut, while "XYZ" is
  // refused.
  if (AData.size() < MagicSize) {
    if (!magic.startsWith(AData)) throw refuse(Tr("JournalReader", "keine Journaldatei."));
    run.Cut = true;
    return run;
  }
  if (!AData.startsWith(magic)) throw refuse(Tr("JournalReader", "keine Journaldatei."));

  // Parallel lists by step position; byNumber maps a step's number to that position for the marks
  // that follow.
  QList<TJournalStep> steps;
  QList<std::uint32_t> numbers;
  QList<TStepState> states;
  QHash<std::uint32_t, qsizetype> byNumber;
  const char* const data = AData.constData();
  const qsizetype size = AData.size();
  qsizetype at = MagicSize;
  bool haveHead = false;
  for (int index = 0; at < size; ++index) {
    const qsizetype rest = size - at;
    // Fewer than 8 bytes left: zeros are unused space and leave the run uncut; anything else marks
    // it cut.
    if (rest < FrameSize) {
      run.Cut = !AllZeros(data + at, rest);
      break;
    }
    TBodyReader frame(data + at, FrameSize);
    const auto length = frame.Get<std::uint32_t>();
    const auto crc = frame.Get<std::uint32_t>();
    // No record is empty: zeros are the unused rest of the file of a run that was killed.
    if (length == 0 && crc == 0) break;
    // E.g. with 20 bytes left and a length of 13, the record needs 8 + 13 = 21 bytes, so it does
    // not fit and the journal counts as cut there.
    const bool lengthFits = length > 0 && length <= MaxBody && rest - FrameSize >= static_cast<qsizetype>(length);
    if (!lengthFits) {
      // A record cut short, or a length that was not all written: the journal ends before it.
      run.Cut = true;
      break;
    }
    const char* body = data + at + FrameSize;
    const QString recordName = Tr("JournalReader", "Eintrag %1").arg(index);
    if (Crc32(body, length) != crc) {
      // Without a valid head nothing identifies the run, so a bad checksum there refuses the whole
      // file.
      if (!haveHead) throw refuse(Tr("JournalReader", "sein Kopf ist beschädigt."));
      // The record is skipped by its stated length, which has already been checked to fit.
      at += FrameSize + length;
      // The last record, only partly written when the run was killed: the journal ends there.
      if (AllZeros(data + at, size - at)) {
        run.Cut = true;
        break;
      }
      run.Warnings.append(Tr("JournalReader", "Im Journal \"") + Decoded(APath) + Tr("JournalReader", "\" ist ") +
                          recordName + Tr("JournalReader", " beschädigt und wird übergangen."));
      continue;
    }
    at += FrameSize + length;
    // Skips the kind byte; lengthFits guarantees a length of at least 1.
    TBodyReader in(body + 1, length - 1);
    try {
      switch (body[0]) {
        case KindHead: {
          if (haveHead) throw refuse(recordName + Tr("JournalReader", ": ein zweiter Kopf."));
          // The version is read first because it decides the layout of every step record that
          // follows.
          run.Version = in.Get<std::uint32_t>();
          if (run.Version == 0 || run.Version > FormatVersion)
            throw refuse(Tr("JournalReader", "Format %1 ist unbekannt (dieses Programm kennt bis %2).")
                             .arg(run.Version)
                             .arg(FormatVersion));
          run.Folder.Device = in.Get<std::uint64_t>();
          run.Folder.Inode = in.Get<std::uint64_t>();
          run.Folder.Path = in.Bytes();
          run.Started = in.Time();
          run.ProcessId = in.Get<std::int64_t>();
          if (!run.Folder.Path.startsWith('/') || !ValidTime(run.Started))
            throw refuse(recordName + Tr("JournalReader", ": Werte außerhalb des Bereichs."));
          haveHead = true;
          break;
        }
        case KindStep: {
          if (!haveHead) throw refuse(Tr("JournalReader", "der Kopf fehlt."));
          if (run.Ended) throw refuse(recordName + Tr("JournalReader", " folgt auf das Ende des Laufs."));
          // Format 1 numbers steps by their order of appearance: 0, 1, 2, and so on.
          const auto number = run.Version >= 2 ? in.Get<std::uint32_t>() : static_cast<std::uint32_t>(run.StepCount);
          TJournalStep step;
          step.OldName = in.Bytes();
          step.NewName = in.Bytes();
          step.OldTime = in.Time();
          step.NewTime = in.Time();
          step.ChangesTime = in.Get<std::uint8_t>() != 0;
          step.Device = in.Get<std::uint64_t>();
          step.Inode = in.Get<std::uint64_t>();
          step.Size = in.Get<std::int64_t>();
          // Older formats leave Folder empty, which stands for the run's folder itself.
          if (run.Version >= 3) step.Folder = in.Bytes();
          if (!ValidName(step.OldName) || !ValidName(step.NewName) || !ValidFolder(step.Folder) ||
              !ValidTime(step.OldTime) || !ValidTime(step.NewTime) || step.Size < 0)
            throw refuse(recordName + Tr("JournalReader", ": Werte außerhalb des Bereichs."));
          if (byNumber.contains(number))
            throw refuse(recordName + Tr("JournalReader", ": Schritt %1 ist doppelt.").arg(number));
          byNumber.insert(number, steps.size());
          steps.append(std::move(step));
          numbers.append(number);
          states.append(TStepState::Open);
          ++run.StepCount;
          break;
        }
        case KindOutcome:
        case KindUndone: {
          if (!haveHead) throw refuse(Tr("JournalReader", "der Kopf fehlt."));
          const auto number = in.Get<std::uint32_t>();
          const auto value = in.Get<std::uint8_t>();
          // Only outcome values are checked; the value of an undone record is not read further.
          if (body[0] == KindOutcome && value != OutcomeDone && value != OutcomeFailed)
            throw refuse(recordName + Tr("JournalReader", ": Werte außerhalb des Bereichs."));
          // A step whose own record was damaged: its mark has nothing to mark.
          const auto found = byNumber.constFind(number);
          if (found == byNumber.cend()) break;
          TStepState& state = states[*found];
          // UndoneCount counts each step once, however many undone records it has; a later outcome
          // never overrides Undone.
          if (body[0] == KindUndone) {
            if (state != TStepState::Undone) ++run.UndoneCount;
            state = TStepState::Undone;
          } else if (state != TStepState::Undone) {
            state = value == OutcomeDone ? TStepState::Done : TStepState::Failed;
          }
          break;
        }
        case KindEnd:
          if (!haveHead) throw refuse(Tr("JournalReader", "der Kopf fehlt."));
          // After this, step records are refused, but outcome and undone marks are still accepted.
          run.Ended = true;
          break;
        default:
          throw refuse(recordName + Tr("JournalReader", ": unbekannte Art %1.").arg(static_cast<int>(body[0])));
      }
    } catch (const std::out_of_range&) {
      // Any field read past the end of the body becomes a "too short" refusal that names the
      // record.
      throw refuse(recordName + Tr("JournalReader", ": zu kurz."));
    }
    // From format 2 on a record may end in fields of a later version.
    if (!in.AtEnd() && run.Version < 2) throw refuse(recordName + Tr("JournalReader", ": zu lang."));
  }
  // For example, only the magic followed by zeros: no head was read, so the run is cut.
  if (!haveHead) run.Cut = true;
  for (qsizetype i = 0; i < steps.size(); ++i) {
    // Failed and undone steps are dropped; StepNumbers stays parallel to Steps.
    if (states[i] != TStepState::Open && states[i] != TStepState::Done) continue;
    run.Steps.append(steps[i]);
    run.StepNumbers.append(numbers[i]);
  }
  return run;
}

TJournalRun ReadJournal(const QByteArray& APath) {
  // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps opening a FIFO from blocking, so the
  // S_ISREG check below can refuse it.
  const platform::TFd fd(::open(APath.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) Fail(Tr("JournalReader", "Das Journal kann nicht gelesen werden:"), APath, errno);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) Fail(Tr("JournalReader", "Das Journal kann nicht gelesen werden:"), APath, errno);
  if (!S_ISREG(st.st_mode)) Fail(Tr("JournalReader", "Das Journal ist keine Datei:"), APath, EINVAL);
  bool inProgress = false;
  // A shared lock conflicts only with an exclusive one; when one is held, the file is still read
  // but the run is flagged InProgress.
  if (::flock(fd.Get(), LOCK_SH | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) Fail(Tr("JournalReader", "Das Journal kann nicht gelesen werden:"), APath, errno);
    inProgress = true;
  }
  QByteArray data;
  data.resize(static_cast<qsizetype>(st.st_size));
  qsizetype got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(fd.Get(), data.data() + got, static_cast<std::size_t>(data.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(Tr("JournalReader", "Das Journal kann nicht gelesen werden:"), APath, errno);
    if (n == 0) break;
    got += n;
  }
  // The buffer is sized by fstat; if the file is shorter by the time it is read, only the bytes
  // actually read are parsed.
  data.truncate(got);
  TJournalRun run = ParseJournal(data, APath);
  run.InProgress = inProgress;
  return run;
}

}  // namespace kavio::rename
