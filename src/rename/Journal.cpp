// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/Journal.h"

#include "platform/Handles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace kavio::rename {

namespace {

// Writes and reads the journal of a rename run: a file that starts with the eight magic bytes and
// continues with framed records, each a 32-bit little-endian body length, the CRC-32 of the body
// and the body, whose first byte is its kind (head, step or end). TJournalWriter checks the
// journal folder at BeginRun, creates and locks the file only at the first Record that changes
// something, copies each record into a shared mapping of the preallocated file and lets a thread
// of its own fdatasync it in batches. EndRun appends the end record, and Close cuts the file to
// the bytes used. ReadJournal parses one file back into a TJournalRun, ListJournals gathers one
// folder's runs by the folder key at the start of the file names, and MarkTakenBack renames a
// journal to the undone suffix.
constexpr char Magic[] = "KAVIOJNL";
// The length of Magic without its terminating NUL; every journal begins with exactly these bytes.
constexpr qsizetype MagicSize = 8;
// Written into every head; ReadJournal refuses a head that carries any other version.
constexpr std::uint32_t FormatVersion = 1;
// A body holds at most two names of NAME_MAX bytes and the folder's path.
constexpr std::uint32_t MaxBody = 2 * PATH_MAX + 1024;
// The first byte of every body; ReadJournal refuses the whole journal for any other value.
constexpr char KindHead = 1;
constexpr char KindStep = 2;
constexpr char KindEnd = 3;
// A writer's file always ends in JournalSuffix; MarkTakenBack swaps it for UndoneSuffix, and
// ListJournals reads only names that end in JournalSuffix.
const QByteArray JournalSuffix = QByteArrayLiteral(".journal");
const QByteArray UndoneSuffix = QByteArrayLiteral(".undone");

QString Decoded(const QByteArray& APath) { return QFile::decodeName(APath); }

QString SystemText(int AErrno) { return QString::fromLocal8Bit(std::strerror(AErrno)); }

// Never returns; the message is AWhat, the quoted and decoded path, and the system text for
// AErrno.
[[noreturn]] void Fail(const QString& AWhat, const QByteArray& APath, int AErrno) {
  throw TJournalError(AWhat + QStringLiteral(" \"") + Decoded(APath) + QStringLiteral("\": ") + SystemText(AErrno));
}

// CRC-32 of IEEE 802.3 (the one of zip and PNG), reflected polynomial 0xEDB88320.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
// Built at compile time, so Crc32 needs no table set up at run time.
constexpr auto CrcTable = MakeCrcTable();

std::uint32_t Crc32(const char* AData, qsizetype ASize) {
  // The bits are inverted at the start and at the end, so the CRC of zero bytes comes out as 0.
  std::uint32_t c = 0xFFFFFFFFu;
  for (qsizetype i = 0; i < ASize; ++i) c = CrcTable[(c ^ static_cast<std::uint8_t>(AData[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Little-endian fields.
template <typename T>
void Put(QByteArray& AOut, T AValue) {
  // Cast to unsigned so the shifts bring in zeros for negative values: Put<std::int32_t>(-1)
  // appends four 0xFF bytes, and Put<std::uint32_t>(258) appends 02 01 00 00.
  auto value = static_cast<std::make_unsigned_t<T>>(AValue);
  for (std::size_t i = 0; i < sizeof(T); ++i) AOut.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutBytes(QByteArray& AOut, const QByteArray& ABytes) {
  // A four-byte length, then the raw bytes; TBodyReader::Bytes reads them back in that order.
  Put<std::uint32_t>(AOut, static_cast<std::uint32_t>(ABytes.size()));
  AOut.append(ABytes);
}

// Reads the fields of one body; every read checks the bounds.
class TBodyReader {
 public:
  // Points into the caller's buffer without copying it, so the buffer must outlive the reader.
  TBodyReader(const char* AData, qsizetype ASize) : FData(AData), FSize(ASize) {}
  template <typename T>
  T Get() {
    // Assembles the value from the lowest byte up, as Put writes it, so the result depends on
    // neither alignment nor the host's byte order.
    Need(sizeof(T));
    std::make_unsigned_t<T> value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      value |= static_cast<std::make_unsigned_t<T>>(static_cast<std::uint8_t>(FData[FAt + i])) << (8 * i);
    FAt += sizeof(T);
    return static_cast<T>(value);
  }
  QByteArray Bytes() {
    const auto size = Get<std::uint32_t>();
    // The declared length is checked against the bytes left, so a damaged length cannot make the
    // reader run past the body.
    Need(size);
    QByteArray bytes(FData + FAt, static_cast<qsizetype>(size));
    FAt += size;
    return bytes;
  }
  // ReadJournal refuses a body that still has bytes left after its last field.
  bool AtEnd() const { return FAt == FSize; }
  bool Ok() const { return FOk; }

 private:
  // Once a read has failed, every later read fails too; a shortfall throws std::out_of_range,
  // which ReadJournal turns into a refusal that names the record. FSize - FAt never goes negative
  // because FAt only moves by counts already checked.
  void Need(std::size_t ACount) {
    if (!FOk || static_cast<std::size_t>(FSize - FAt) < ACount) {
      FOk = false;
      throw std::out_of_range("journal record");
    }
  }
  const char* FData;
  qsizetype FSize;
  qsizetype FAt = 0;
  bool FOk = true;
};

// Prefixes the body with its length and its CRC-32; a one-byte end body, for example, becomes a
// record of 9 bytes.
QByteArray Framed(const QByteArray& ABody) {
  QByteArray record;
  record.reserve(8 + ABody.size());
  Put<std::uint32_t>(record, static_cast<std::uint32_t>(ABody.size()));
  Put<std::uint32_t>(record, Crc32(ABody.constData(), ABody.size()));
  record.append(ABody);
  return record;
}

void PutTime(QByteArray& AOut, const TFileTimeNs& ATime) {
  Put<std::int64_t>(AOut, ATime.Seconds);
  Put<std::int32_t>(AOut, ATime.Nanoseconds);
}

TFileTimeNs GetTime(TBodyReader& AIn) {
  TFileTimeNs time;
  time.Seconds = AIn.Get<std::int64_t>();
  time.Nanoseconds = AIn.Get<std::int32_t>();
  return time;
}

// The nanoseconds must lie in 0 to 999999999; the seconds are not limited.
bool ValidTime(const TFileTimeNs& ATime) { return ATime.Nanoseconds >= 0 && ATime.Nanoseconds < 1'000'000'000; }

// A name that stands for a file inside the folder.
bool ValidName(const QByteArray& AName) {
  // Refuses every name that could leave the folder or cut a C string short: empty, ".", "..", a
  // name containing '/' or NUL, or one longer than NAME_MAX.
  return !AName.isEmpty() && AName != "." && AName != ".." && !AName.contains('/') && !AName.contains('\0') &&
         AName.size() <= NAME_MAX;
}

TFileTimeNs Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return {static_cast<std::int64_t>(now.tv_sec), static_cast<std::int32_t>(now.tv_nsec)};
}

// The first part of a journal's file name: FNV-1a over the folder's identity. The head inside
// the journal holds the identity itself, so two folders that share this key are told apart.
QByteArray FolderKey(const TFolderIdentity& AFolder) {
  // Hashes the little-endian device, the inode and then the path bytes, so one folder always gets
  // the same key.
  std::uint64_t hash = 14695981039346656037ull;
  QByteArray bytes;
  Put<std::uint64_t>(bytes, AFolder.Device);
  Put<std::uint64_t>(bytes, AFolder.Inode);
  bytes.append(AFolder.Path);
  for (const char c : bytes) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 1099511628211ull;
  }
  // Padded to 16 hex digits, so a hash of 0xabc becomes 0000000000000abc; every key then has the
  // same length, and the prefix test in ListJournals matches exactly.
  return QByteArray::number(static_cast<qulonglong>(hash), 16).rightJustified(16, '0');
}

using platform::TFd;

struct TDirCloser {
  void operator()(DIR* ADir) const { ::closedir(ADir); }
};

// Creates each leading part that ends before a '/' and then the whole path, each with mode 0700,
// and accepts parts that already exist; for "/a/b" it tries "/a" and then "/a/b". Because at
// starts at 1, a leading '/' is never tried on its own.
void MakeDirectories(const QByteArray& APath) {
  for (qsizetype at = 1; at <= APath.size(); ++at) {
    if (at < APath.size() && APath[at] != '/') continue;
    const QByteArray part = APath.left(at);
    if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
      Fail(QStringLiteral("Der Ordner für die Journale kann nicht angelegt werden:"), part, errno);
  }
}

void SyncDirectory(const QByteArray& APath) {
  // Opens the folder only to fsync it, which makes a file created or renamed in it durable; TFd
  // closes the descriptor. When open fails, errno is the one that open set.
  TFd dir(::open(APath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() < 0 || ::fsync(dir.Get()) != 0)
    Fail(QStringLiteral("Der Ordner der Journale kann nicht gesichert werden:"), APath, errno);
}

}  // namespace

// realpath resolves links and relative parts first, so Path is absolute and two spellings of one
// folder give equal identities; stat then runs on the resolved path.
TFolderIdentity FolderIdentity(const QByteArray& AFolder) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(AFolder.constData(), nullptr), &std::free);
  if (!real) Fail(QStringLiteral("Der Ordner kann nicht geprüft werden:"), AFolder, errno);
  struct stat st {};
  if (::stat(real.get(), &st) != 0) Fail(QStringLiteral("Der Ordner kann nicht geprüft werden:"), AFolder, errno);
  if (!S_ISDIR(st.st_mode)) Fail(QStringLiteral("Kein Ordner:"), AFolder, ENOTDIR);
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), QByteArray(real.get())};
}

// Only absolute values count: an empty or relative XDG_STATE_HOME falls back to HOME, and an empty
// or relative HOME as well throws.
QByteArray JournalDirectory() {
  const QByteArray state = qgetenv("XDG_STATE_HOME");
  if (state.startsWith('/')) return state + "/kavio/journal";
  const QByteArray home = qgetenv("HOME");
  if (home.startsWith('/')) return home + "/.local/state/kavio/journal";
  throw TJournalError(
      QStringLiteral("Der Ordner für die Journale ist unbekannt: weder XDG_STATE_HOME noch HOME ist "
                     "gesetzt."));
}

// Opens without following a link and accepts only a regular file. When the shared, non-blocking
// lock fails with EWOULDBLOCK, a writer still holds its exclusive lock: the run is then marked
// InProgress and read anyway.
TJournalRun ReadJournal(const QByteArray& APath) {
  TJournalRun run;
  run.File = APath;
  TFd fd(::open(APath.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (fd.Get() < 0) Fail(QStringLiteral("Das Journal kann nicht gelesen werden:"), APath, errno);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) Fail(QStringLiteral("Das Journal kann nicht gelesen werden:"), APath, errno);
  if (!S_ISREG(st.st_mode)) Fail(QStringLiteral("Das Journal ist keine Datei:"), APath, EINVAL);
  if (::flock(fd.Get(), LOCK_SH | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) Fail(QStringLiteral("Das Journal kann nicht gelesen werden:"), APath, errno);
    run.InProgress = true;
  }
  QByteArray data;
  // Reads up to the size that fstat gave; if the file shrinks in the meantime, the loop stops at
  // end of file, and truncate drops the bytes that were never read.
  data.resize(static_cast<qsizetype>(st.st_size));
  qsizetype got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(fd.Get(), data.data() + got, static_cast<std::size_t>(data.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(QStringLiteral("Das Journal kann nicht gelesen werden:"), APath, errno);
    if (n == 0) break;
    got += n;
  }
  data.truncate(got);

  const auto refuse = [&](const QString& AReason) -> TJournalError {
    return TJournalError(QStringLiteral("Das Journal \"") + Decoded(APath) +
                         QStringLiteral("\" wird nicht verwendet: ") + AReason);
  };
  // A file shorter than the magic counts as a cut run without a head only if its bytes are a
  // prefix of the magic, which includes an empty file; any other short file is refused.
  if (data.size() < MagicSize) {
    if (!QByteArray(Magic, MagicSize).startsWith(data)) throw refuse(QStringLiteral("keine Journaldatei."));
    run.Cut = true;
    return run;
  }
  if (data.left(MagicSize) != QByteArray(Magic, MagicSize)) throw refuse(QStringLiteral("keine Journaldatei."));

  qsizetype at = MagicSize;
  bool haveHead = false;
  // index counts the records only for the messages.
  for (int index = 0; at < data.size(); ++index) {
    // Fewer than 8 bytes cannot hold a frame header, so the journal ends there as cut.
    if (data.size() - at < 8) {
      run.Cut = true;
      break;
    }
    // This reader covers exactly the 8 header bytes, so its two reads cannot throw.
    TBodyReader frame(data.constData() + at, 8);
    const auto length = frame.Get<std::uint32_t>();
    const auto crc = frame.Get<std::uint32_t>();
    // No record is empty: zeros are the unused rest of the file of a run that was killed.
    if (length == 0 && crc == 0) break;
    // Bad when the length is zero but the CRC is not, the length exceeds MaxBody, the body runs
    // past the data, or the checksum is wrong. Before any head, a record whose length fits but
    // whose checksum fails is refused as a damaged head, while a head that is only cut short
    // leaves a cut run without steps.
    if (length == 0 || length > MaxBody || data.size() - at - 8 < static_cast<qsizetype>(length) ||
        Crc32(data.constData() + at + 8, length) != crc) {
      // A record cut short, or one whose bytes were not all written: the journal ends before it.
      if (!haveHead && data.size() - at - 8 >= static_cast<qsizetype>(length) && length > 0 && length <= MaxBody)
        throw refuse(QStringLiteral("sein Kopf ist beschädigt."));
      // Once a head has been read, the first bad record ends the journal there, and the records
      // before it are kept.
      run.Cut = true;
      break;
    }
    const char* body = data.constData() + at + 8;
    at += 8 + length;
    // The reader skips the kind byte; length is at least 1 here, so length - 1 cannot wrap around.
    TBodyReader in(body + 1, length - 1);
    const QString recordName = QStringLiteral("Eintrag %1").arg(index);
    try {
      switch (body[0]) {
        case KindHead: {
          // A second head is refused rather than allowed to replace the first.
          if (haveHead) throw refuse(recordName + QStringLiteral(": ein zweiter Kopf."));
          const auto version = in.Get<std::uint32_t>();
          if (version != FormatVersion)
            throw refuse(
                QStringLiteral("Format %1 ist unbekannt (dieses Programm kennt %2).").arg(version).arg(FormatVersion));
          run.Folder.Device = in.Get<std::uint64_t>();
          run.Folder.Inode = in.Get<std::uint64_t>();
          run.Folder.Path = in.Bytes();
          run.Started = GetTime(in);
          run.ProcessId = in.Get<std::int64_t>();
          // The head's folder path must be absolute and its start time in range; device, inode and
          // process id are taken as they are.
          if (!run.Folder.Path.startsWith('/') || !ValidTime(run.Started))
            throw refuse(recordName + QStringLiteral(": Werte außerhalb des Bereichs."));
          haveHead = true;
          break;
        }
        case KindStep: {
          // Every step and every end must follow the head.
          if (!haveHead) throw refuse(QStringLiteral("der Kopf fehlt."));
          // After an end record no step may follow; a further end record is accepted.
          if (run.Ended) throw refuse(recordName + QStringLiteral(" folgt auf das Ende des Laufs."));
          TJournalStep step;
          step.OldName = in.Bytes();
          step.NewName = in.Bytes();
          step.OldTime = GetTime(in);
          step.NewTime = GetTime(in);
          // Any non-zero byte counts as true.
          step.ChangesTime = in.Get<std::uint8_t>() != 0;
          step.Device = in.Get<std::uint64_t>();
          step.Inode = in.Get<std::uint64_t>();
          step.Size = in.Get<std::int64_t>();
          // Names and times are held to the rules the writer checks in Record, and a negative size
          // is refused; device and inode are not checked.
          if (!ValidName(step.OldName) || !ValidName(step.NewName) || !ValidTime(step.OldTime) ||
              !ValidTime(step.NewTime) || step.Size < 0)
            throw refuse(recordName + QStringLiteral(": Werte außerhalb des Bereichs."));
          run.Steps.append(std::move(step));
          break;
        }
        case KindEnd:
          if (!haveHead) throw refuse(QStringLiteral("der Kopf fehlt."));
          run.Ended = true;
          break;
        default:
          throw refuse(recordName + QStringLiteral(": unbekannte Art %1.").arg(static_cast<int>(body[0])));
      }
    } catch (const std::out_of_range&) {
      throw refuse(recordName + QStringLiteral(": zu kurz."));
    }
    // Every body must be read exactly to its end: bytes left after its fields refuse the journal.
    if (!in.AtEnd()) throw refuse(recordName + QStringLiteral(": zu lang."));
  }
  // Without a head the run is cut and has no steps, and ListJournals drops it.
  if (!haveHead) run.Cut = true;
  return run;
}

// A missing journal folder gives an empty list, not an error. Only names with this folder's key
// and the journal suffix are read; a head whose full identity differs, from another folder with
// the same key, is skipped, as is a run without steps, and a journal that cannot be read adds its
// message to Problems instead of stopping the listing.
TJournalList ListJournals(const TFolderIdentity& AFolder, const QByteArray& ADirectory) {
  TJournalList list;
  std::unique_ptr<DIR, TDirCloser> dir(::opendir(ADirectory.constData()));
  if (!dir) {
    if (errno == ENOENT) return list;
    Fail(QStringLiteral("Der Ordner der Journale kann nicht gelesen werden:"), ADirectory, errno);
  }
  const QByteArray prefix = FolderKey(AFolder) + '-';
  while (const dirent* entry = ::readdir(dir.get())) {
    const QByteArray name(entry->d_name);
    if (!name.startsWith(prefix) || !name.endsWith(JournalSuffix)) continue;
    try {
      TJournalRun run = ReadJournal(ADirectory + '/' + name);
      if (run.Folder == AFolder && !run.Steps.isEmpty()) list.Runs.append(std::move(run));
    } catch (const TJournalError& e) {
      list.Problems.append(e.Text());
    }
  }
  // Newest first by start time, with ties broken by the file name in descending order, so the
  // order does not depend on the order of readdir.
  std::sort(list.Runs.begin(), list.Runs.end(), [](const TJournalRun& A, const TJournalRun& B) {
    if (A.Started.Seconds != B.Started.Seconds) return A.Started.Seconds > B.Started.Seconds;
    if (A.Started.Nanoseconds != B.Started.Nanoseconds) return A.Started.Nanoseconds > B.Started.Nanoseconds;
    return A.File > B.File;
  });
  // Sorted, so the messages come in the same order whatever order readdir returns.
  list.Problems.sort();
  return list;
}

// A file that does not end in the journal suffix is left alone. RENAME_NOREPLACE makes an existing
// ".undone" file an error instead of overwriting it, and the folder is synced so the new name
// persists; with no '/' past the first character there is no sync.
void MarkTakenBack(const TJournalRun& ARun) {
  if (!ARun.File.endsWith(JournalSuffix)) return;
  const QByteArray undone = ARun.File.left(ARun.File.size() - JournalSuffix.size()) + UndoneSuffix;
  if (::renameat2(AT_FDCWD, ARun.File.constData(), AT_FDCWD, undone.constData(), RENAME_NOREPLACE) != 0)
    Fail(QStringLiteral("Das Journal kann nicht als rückgängig gemacht markiert werden:"), ARun.File, errno);
  const qsizetype slash = undone.lastIndexOf('/');
  if (slash > 0) SyncDirectory(undone.left(slash));
}

TJournalWriter::TJournalWriter(QByteArray ADirectory) : FDirectory(std::move(ADirectory)) {}

// Close(false) stops the sync thread and closes the file without throwing.
TJournalWriter::~TJournalWriter() { Close(false); }

namespace {

// The journal folder, made when missing; a folder that is the mail folder itself or cannot be
// written is refused.
QByteArray UsableDirectory(const QByteArray& AConfigured, const TFolderIdentity& AFolder) {
  // An empty configured folder means JournalDirectory(), looked up again on each call.
  const QByteArray directory = AConfigured.isEmpty() ? JournalDirectory() : AConfigured;
  MakeDirectories(directory);
  struct stat st {};
  if (::stat(directory.constData(), &st) != 0)
    Fail(QStringLiteral("Der Ordner der Journale kann nicht geprüft werden:"), directory, errno);
  // Device and inode are compared, so the mail folder is caught under any spelling of its path,
  // links included.
  if (static_cast<std::uint64_t>(st.st_dev) == AFolder.Device && static_cast<std::uint64_t>(st.st_ino) == AFolder.Inode)
    throw TJournalError(QStringLiteral("Das Journal darf nicht im Mailordner liegen: \"") + Decoded(directory) +
                        QStringLiteral("\""));
  // Creating a file in the folder needs both write and search permission.
  if (::access(directory.constData(), W_OK | X_OK) != 0)
    Fail(QStringLiteral("In den Ordner der Journale kann nicht geschrieben werden:"), directory, errno);
  return directory;
}

}  // namespace

void TJournalWriter::BeginRun(const QByteArray& AFolder) {
  Close(false);  // a run that ended by an error did not reach EndRun
  FInRun = false;
  FFile.clear();
  // FolderIdentity may throw here while FInRun is still false, so a failed BeginRun leaves no run
  // begun.
  FFolder = FolderIdentity(AFolder);
  FFolderPath = AFolder;
  // Checked here, before any file is changed, so that a journal that cannot be written ends the
  // run with its own message; the file itself is made at the first change.
  UsableDirectory(FDirectory, FFolder);
  // Set only after both checks have passed; Record refuses steps while this is false.
  FInRun = true;
}

void TJournalWriter::Open() {
  // The folder is checked again, because it may have changed since BeginRun.
  const QByteArray directory = UsableDirectory(FDirectory, FFolder);
  const TFileTimeNs started = Now();
  // The name is the folder key, the start time as seconds.nanoseconds with the nanoseconds padded
  // to 9 digits (42 becomes 000000042), and the process id.
  const QByteArray stem = directory + '/' + FolderKey(FFolder) + '-' + QByteArray::number(started.Seconds) + '.' +
                          QByteArray::number(started.Nanoseconds).rightJustified(9, '0') + '-' +
                          QByteArray::number(static_cast<qlonglong>(::getpid()));
  // Two runs on one folder at once get two files: the name is taken exclusively.
  for (int attempt = 0; FFd < 0; ++attempt) {
    // Attempt 0 uses the bare stem and later attempts append -1, -2 and so on; O_EXCL fails with
    // EEXIST when the name is taken. EEXIST stops being retried after attempt 100.
    FFile = stem + (attempt > 0 ? '-' + QByteArray::number(attempt) : QByteArray()) + JournalSuffix;
    FFd = ::open(FFile.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (FFd < 0 && (errno != EEXIST || attempt > 100))
      Fail(QStringLiteral("Das Journal kann nicht angelegt werden:"), FFile, errno);
  }
  // Held as long as the file stays open; ReadJournal's shared, non-blocking lock fails against it,
  // which is how a reader sees that a run is in progress.
  if (::flock(FFd, LOCK_EX) != 0) Fail(QStringLiteral("Das Journal kann nicht gesperrt werden:"), FFile, errno);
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
  // Writes until every byte is out, retrying on EINTR and after a partial write.
  qsizetype done = 0;
  while (done < first.size()) {
    const ssize_t n = ::write(FFd, first.constData() + done, static_cast<std::size_t>(first.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(QStringLiteral("Das Journal kann nicht geschrieben werden:"), FFile, errno);
    done += n;
  }
  // The file's contents are synced first, then the folder, so both the head and the new name
  // persist.
  if (::fdatasync(FFd) != 0) Fail(QStringLiteral("Das Journal kann nicht gesichert werden:"), FFile, errno);
  SyncDirectory(directory);
  // FUsed counts the magic and the head. Since the mapping starts at offset 0, each later record
  // is copied to the same offset in the file.
  FUsed = first.size();
  // posix_fallocate keeps the data already written, so the head stays in place while at least one
  // chunk is allocated and mapped.
  Grow(FUsed);
  FUnsynced = 0;
  // Close leaves FSyncStop true; without this reset the new thread would stop at once.
  FSyncStop = false;
  FSyncWanted = false;
  FSyncError = 0;
  // The thread gets the descriptor as a copy; Close joins it before closing that descriptor.
  FSyncer = std::thread([this, fd = FFd] { SyncLoop(fd); });
}

// The records reach the disk off the run's path: a sync waits for the disk, the run need not.
void TJournalWriter::SyncLoop(int AFd) {
  // Wakes when Append asks for a sync, when Close stops it, or after SyncIntervalNs, and syncs in
  // the first and last cases. The lock is released around fdatasync so that Append never waits for
  // the disk, and a failure is kept in FSyncError for Append and Close to report.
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
  // The size starts at the current mapping or one chunk and doubles until ANeeded fits: from a 1
  // MiB mapping, a need of 2.5 MiB doubles to 2 and then 4 MiB.
  qsizetype size = std::max<qsizetype>(FMapped, MapChunk);
  while (size < ANeeded) size *= 2;
  if (size == FMapped && FMap) return;
  // The mapping is dropped and reset before allocating, so a failure in posix_fallocate or mmap
  // leaves no stale mapping for Close to unmap.
  if (FMap) ::munmap(FMap, static_cast<std::size_t>(FMapped));
  FMap = nullptr;
  FMapped = 0;
  // posix_fallocate returns its error number and does not set errno.
  if (const int error = ::posix_fallocate(FFd, 0, static_cast<off_t>(size)))
    Fail(QStringLiteral("Das Journal kann nicht vergrößert werden:"), FFile, error);
  // With MAP_SHARED, bytes copied into the mapping go to the file's page cache.
  void* map = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, FFd, 0);
  if (map == MAP_FAILED) Fail(QStringLiteral("Das Journal kann nicht abgebildet werden:"), FFile, errno);
  FMap = static_cast<char*>(map);
  FMapped = size;
}

void TJournalWriter::Append(const QByteArray& ABody) {
  const QByteArray record = Framed(ABody);
  // Growing maps the same file again, so the records already copied stay in place.
  if (FUsed + record.size() > FMapped) Grow(FUsed + record.size());
  std::memcpy(FMap + FUsed, record.constData(), static_cast<std::size_t>(record.size()));
  FUsed += record.size();
  // A failed background sync is reported at the next record, after that record has been copied.
  if (const int error = FSyncError) Fail(QStringLiteral("Das Journal kann nicht gesichert werden:"), FFile, error);
  // The thread is also woken at once on every FSyncBatch-th record; with 1000, that is the 1000th,
  // the 2000th and so on.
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
  if (!FInRun) throw TJournalError(QStringLiteral("Ein Journaleintrag ohne begonnenen Lauf."));
  // A step that changes nothing needs no way back.
  if (AStep.OldName == AStep.NewName && (!AStep.ChangesTime || AStep.OldTime == AStep.NewTime)) return;
  // Checked before Open, so a step with bad values never creates the file.
  if (!ValidName(AStep.OldName) || !ValidName(AStep.NewName) || !ValidTime(AStep.OldTime) || !ValidTime(AStep.NewTime))
    throw TJournalError(QStringLiteral("Ein Journaleintrag mit ungültigen Werten für \"") + Decoded(AStep.OldName) +
                        QStringLiteral("\"."));
  // The file is created only here, so a run whose steps change nothing leaves no journal.
  if (FFd < 0) Open();
  QByteArray body;
  // The fixed fields take 58 bytes (kind 1, two lengths 8, two times 24, flag 1, device, inode and
  // size 24), which 64 covers.
  body.reserve(64 + AStep.OldName.size() + AStep.NewName.size());
  body.append(KindStep);
  PutBytes(body, AStep.OldName);
  PutBytes(body, AStep.NewName);
  PutTime(body, AStep.OldTime);
  PutTime(body, AStep.NewTime);
  Put<std::uint8_t>(body, AStep.ChangesTime ? 1 : 0);
  Put<std::uint64_t>(body, AStep.Device);
  Put<std::uint64_t>(body, AStep.Inode);
  Put<std::int64_t>(body, AStep.Size);
  Append(body);
}

void TJournalWriter::EndRun() {
  // Cleared first, so a throwing Append still leaves no run begun; the next BeginRun or the
  // destructor then closes the file.
  FInRun = false;
  // An end record is written only if a file exists; a run that changed nothing has nothing to end.
  if (FFd >= 0) Append(QByteArray(1, KindEnd));
  Close(true);
}

void TJournalWriter::Close(bool AReport) {
  // The thread is stopped and joined before the file is unmapped and closed, so it never syncs a
  // closed descriptor.
  if (FSyncer.joinable()) {
    {
      const std::lock_guard lock(FSyncMutex);
      FSyncStop = true;
    }
    FSyncWake.notify_one();
    FSyncer.join();
  }
  // With no file there is nothing more to do, and the thread has already been joined.
  if (FFd < 0) return;
  if (FMap) ::munmap(FMap, static_cast<std::size_t>(FMapped));
  FMap = nullptr;
  FMapped = 0;
  // Cuts off the preallocated zeros after the last record, then syncs. The first error wins:
  // truncation first, then the final sync, then a background sync.
  int error = ::ftruncate(FFd, static_cast<off_t>(FUsed)) != 0 ? errno : 0;
  if (::fdatasync(FFd) != 0 && error == 0) error = errno;
  if (error == 0) error = FSyncError.load();
  ::close(FFd);
  FFd = -1;
  // The descriptor is always closed first; only with AReport is the error thrown.
  if (error != 0 && AReport) Fail(QStringLiteral("Das Journal kann nicht gesichert werden:"), FFile, error);
}

}  // namespace kavio::rename
