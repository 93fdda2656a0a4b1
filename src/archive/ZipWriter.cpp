// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/ZipWriter.h"

#include "archive/LibZip.h"
#include "platform/ErrnoText.h"
#include "platform/FileOps.h"
#include "platform/Io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <exception>
#include <memory>
#include <vector>

namespace kavio::archive {

namespace {

// Every entry point below makes sure libzip is loaded (RequireLibZip) before it calls LibLibZip().
void RequireLibZip(TZipError::TKind AKind, const QByteArray& AName) {
  QString error;
  if (!LoadLibZip(&error)) throw TZipError(AKind, AName, 0, error);
}

struct TZipDiscard {
  void operator()(zip_t* AZip) const { LibZip().zip_discard(AZip); }
};
using TZipPtr = std::unique_ptr<zip_t, TZipDiscard>;

struct TZipSourceFree {
  void operator()(zip_source_t* ASource) const { LibZip().zip_source_free(ASource); }
};
using TZipSourcePtr = std::unique_ptr<zip_source_t, TZipSourceFree>;

// A libzip error record, initialised and finished with its owner.
class TZipErrorRecord {
 public:
  TZipErrorRecord() { LibZip().zip_error_init(&FError); }
  explicit TZipErrorRecord(int ACode) { LibZip().zip_error_init_with_code(&FError, ACode); }
  TZipErrorRecord(const TZipErrorRecord&) = delete;
  TZipErrorRecord& operator=(const TZipErrorRecord&) = delete;
  ~TZipErrorRecord() { LibZip().zip_error_fini(&FError); }
  zip_error_t* Get() { return &FError; }

 private:
  zip_error_t FError;
};

// Counts the bytes stored and turns them into a rising percentage. 100 is left to the end,
// when the archive has its final name.
class TByteProgress {
 public:
  TByteProgress(const TZipWriter::TProgress& AProgress, qint64 ATotal) : FProgress(AProgress), FTotal(ATotal) {}

  void Report(int APercent) {
    if (APercent <= FLast || !FProgress) return;
    FLast = APercent;
    FProgress(APercent);
  }
  void Add(qint64 ABytes) {
    FDone += ABytes;
    if (FTotal > 0) Report(static_cast<int>(std::min<qint64>(99, FDone * 100 / FTotal)));
  }

 private:
  const TZipWriter::TProgress& FProgress;
  qint64 FTotal;
  qint64 FDone = 0;
  int FLast = -1;
};

// What the writer learns of one entry while libzip reads it.
struct TEntryRecord {
  qint64 BytesRead = 0;
  int Errno = 0;               // the file could not be opened or read
  std::exception_ptr Failure;  // an exception of the progress handler, carried past libzip
};

// A libzip source that reads one file of the folder and counts what it reads.
struct TFileSource {
  const platform::TFolder* Folder = nullptr;
  QByteArray Name;
  qint64 Size = 0;
  time_t MTime = 0;
  platform::TFd Fd;
  TEntryRecord* Record = nullptr;
  TByteProgress* Progress = nullptr;
  TZipErrorRecord Error;
};

zip_int64_t FileSourceCallback(void* AState, void* AData, zip_uint64_t ALength, zip_source_cmd_t ACommand) {
  auto* source = static_cast<TFileSource*>(AState);
  switch (ACommand) {
    case ZIP_SOURCE_OPEN: {
      int error = 0;
      source->Fd = source->Folder->OpenForReading(source->Name, error);
      if (!source->Fd) {
        source->Record->Errno = error;
        LibZip().zip_error_set(source->Error.Get(), ZIP_ER_OPEN, error);
        return -1;
      }
      source->Record->BytesRead = 0;
      return 0;
    }
    case ZIP_SOURCE_READ: {
      const ssize_t got = platform::RetryOnInterrupt([&] { return ::read(source->Fd.Get(), AData, ALength); });
      if (got < 0) {
        source->Record->Errno = errno;
        LibZip().zip_error_set(source->Error.Get(), ZIP_ER_READ, errno);
        return -1;
      }
      source->Record->BytesRead += got;
      try {
        source->Progress->Add(got);
      } catch (...) {
        source->Record->Failure = std::current_exception();
        LibZip().zip_error_set(source->Error.Get(), ZIP_ER_INTERNAL, 0);
        return -1;
      }
      return got;
    }
    case ZIP_SOURCE_CLOSE:
      source->Fd.Reset();
      return 0;
    case ZIP_SOURCE_STAT: {
      if (ALength < sizeof(zip_stat_t)) {
        LibZip().zip_error_set(source->Error.Get(), ZIP_ER_INVAL, 0);
        return -1;
      }
      auto* st = static_cast<zip_stat_t*>(AData);
      LibZip().zip_stat_init(st);
      st->size = static_cast<zip_uint64_t>(source->Size);
      st->mtime = source->MTime;
      st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
      return LibZip().zip_error_to_data(source->Error.Get(), AData, ALength);
    case ZIP_SOURCE_FREE:
      delete source;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return LibZip().zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                     ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      LibZip().zip_error_set(source->Error.Get(), ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

QString ZipErrorText(int ACode) {
  TZipErrorRecord error(ACode);
  return QString::fromLocal8Bit(LibZip().zip_error_strerror(error.Get()));
}

QString ZipText(zip_t* AZip) { return QString::fromLocal8Bit(LibZip().zip_strerror(AZip)); }

// Whether a name may be flagged as UTF-8: bytes that are not UTF-8 come back from the round trip
// as U+FFFD, and libzip refuses a name with control bytes as UTF-8 (EINVAL), so such names are
// stored as their raw bytes without the flag.
bool IsUtf8(const QByteArray& AName) {
  for (const char c : AName)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return QString::fromUtf8(AName).toUtf8() == AName;
}

// libzip's error of an archive: its code and, for an error of the system, the errno.
TZipError ArchiveError(TZipError::TKind AKind, const QByteArray& AName, zip_t* AZip) {
  zip_error_t* error = LibZip().zip_get_error(AZip);
  const int code = LibZip().zip_error_code_zip(error);
  const int system = LibZip().zip_error_system_type(error) == ZIP_ET_SYS ? LibZip().zip_error_code_system(error) : 0;
  return TZipError(AKind, AName, system, ZipText(AZip), code);
}

// The extended time stamp (Info-ZIP "UT", 0x5455) with the last-write time, so that unpacking
// restores it to the second and in UTC rather than as the DOS local time.
void AddTimeStamp(zip_t* AZip, zip_uint64_t AIndex, time_t AMTime) {
  if (AMTime < 0 || AMTime > 0x7fffffff) return;
  const auto t = static_cast<quint32>(AMTime);
  const zip_uint8_t data[5] = {1, static_cast<zip_uint8_t>(t), static_cast<zip_uint8_t>(t >> 8),
                               static_cast<zip_uint8_t>(t >> 16), static_cast<zip_uint8_t>(t >> 24)};
  LibZip().zip_file_extra_field_set(AZip, AIndex, 0x5455, ZIP_EXTRA_FIELD_NEW, data, sizeof data,
                                    ZIP_FL_LOCAL | ZIP_FL_CENTRAL);
}

// The hidden temporary file of the archive, created and locked by this writer; removed when it
// goes unless it has been handed on.
class TTemporaryFile {
 public:
  TTemporaryFile(const platform::TFolder& AFolder, const QByteArray& AArchiveName, mode_t AMode) : FFolder(AFolder) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
      QByteArray name = '.' + AArchiveName + '.';
      for (int i = 0; i < 6; ++i) name += letters[QRandomGenerator::system()->bounded(62)];
      const int fd = platform::RetryOnInterrupt([&] {
        return ::openat(AFolder.Fd(), name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, AMode);
      });
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) throw TZipError(TZipError::TKind::Write, AArchiveName, errno, {});
      FFd = platform::TFd(fd);
      FName = name;
      ::flock(FFd.Get(), LOCK_EX);  // a later run leaves a held temporary alone
      return;
    }
    throw TZipError(TZipError::TKind::Write, AArchiveName, EEXIST, {});
  }
  ~TTemporaryFile() {
    if (!FName.isEmpty()) FFolder.Unlink(FName);
  }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  // libzip writes the archive to a file of its own and renames it to this name at the end: hold
  // that file now.
  int Reopen(mode_t AMode) {
    int error = 0;
    platform::TFd fd(::openat(FFolder.Fd(), FName.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return errno;
    ::flock(fd.Get(), LOCK_EX);
    if (::fchmod(fd.Get(), AMode) != 0) error = errno;
    FFd = std::move(fd);
    return error;
  }
  void Release() { FName.clear(); }
  const QByteArray& Name() const { return FName; }
  int Fd() const { return FFd.Get(); }

 private:
  const platform::TFolder& FFolder;
  platform::TFd FFd;
  QByteArray FName;
};

// Whether a name is one of our temporary names for an archive name ending with ASuffix:
// "." + archive name + "." + 6 characters, and libzip's own with another "." + 6 characters.
// AOuterLength gets the length of the first form.
bool IsTemporaryName(const QByteArray& AName, const QByteArray& ASuffix, qsizetype& AOuterLength) {
  if (!AName.startsWith('.') || ASuffix.isEmpty()) return false;
  const qsizetype at = AName.indexOf(ASuffix + '.');
  if (at < 2) return false;
  const qsizetype tail = AName.size() - (at + ASuffix.size() + 1);
  if (tail != 6 && !(tail == 13 && AName[AName.size() - 7] == '.')) return false;
  AOuterLength = at + ASuffix.size() + 7;
  return true;
}

// Whether some process holds a lock on the file (or, for a name that is gone, false).
bool IsHeld(const platform::TFolder& AFolder, const QByteArray& AName) {
  platform::TFd fd(::openat(AFolder.Fd(), AName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return false;
  return ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

QString ZipErrorCode(TZipError::TKind AKind) {
  using TKind = TZipError::TKind;
  switch (AKind) {
    case TKind::NoFiles:
      return QStringLiteral("zip-no-files");
    case TKind::Exists:
      return QStringLiteral("zip-exists");
    case TKind::Unreadable:
      return QStringLiteral("zip-unreadable");
    case TKind::Write:
      return QStringLiteral("zip-write");
    case TKind::Check:
      return QStringLiteral("zip-check");
    case TKind::Read:
      return QStringLiteral("zip-read");
  }
  return QStringLiteral("zip");
}

}  // namespace

// The text is the facts; the backup forms the German text from kind, name and errno.
TZipError::TZipError(TKind AKind, QByteArray AName, int AErrno, const QString& ALibraryText, int AZipCode)
    : platform::TError(
          ZipErrorCode(AKind),
          platform::DisplayName(AName) + QStringLiteral(": ") + (AErrno ? platform::ErrnoText(AErrno) : ALibraryText),
          std::string(), AName, AErrno),
      FKind(AKind),
      FLibraryText(ALibraryText),
      FZipCode(AZipCode) {}

QList<QByteArray> TZipWriter::RemoveStaleTemporaries(const platform::TFolder& AFolder,
                                                     const QByteArray& AArchiveSuffix) {
  QList<QByteArray> removed;
  for (const QByteArray& name : AFolder.AllNames()) {
    qsizetype outerLength = 0;
    if (!IsTemporaryName(name, AArchiveSuffix, outerLength)) continue;
    struct stat st {};
    if (AFolder.Stat(name, st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    // libzip's file belongs to the writer that holds our file of the shorter name.
    if (IsHeld(AFolder, name) || (outerLength < name.size() && IsHeld(AFolder, name.left(outerLength)))) continue;
    if (AFolder.Unlink(name) == 0) removed.append(name);
  }
  return removed;
}

void TZipWriter::Write(const platform::TFolder& AFolder, const QByteArray& AArchiveName,
                       const QList<QByteArray>& ANames, const TProgress& AProgress) {
  if (!AFolder.IsOpen()) throw TZipError(TZipError::TKind::Write, AArchiveName, AFolder.Error(), {});
  if (ANames.isEmpty()) throw TZipError(TZipError::TKind::NoFiles, AArchiveName, 0, {});
  struct stat st {};
  if (AFolder.Stat(AArchiveName, st) == 0) throw TZipError(TZipError::TKind::Exists, AArchiveName, EEXIST, {});

  // The sizes and times as the files are now; the percentage is counted against these. The
  // archive's mode: the permission bits that every file has.
  std::vector<TEntryRecord> records(static_cast<size_t>(ANames.size()));
  std::vector<struct stat> stats(static_cast<size_t>(ANames.size()));
  qint64 total = 0;
  mode_t mode = 0666;
  for (qsizetype i = 0; i < ANames.size(); ++i) {
    auto& fileStat = stats[static_cast<size_t>(i)];
    if (const int error = AFolder.Stat(ANames[i], fileStat))
      throw TZipError(TZipError::TKind::Unreadable, ANames[i], error, {});
    if (!S_ISREG(fileStat.st_mode)) throw TZipError(TZipError::TKind::Unreadable, ANames[i], EINVAL, {});
    // A file without read permission (mode 0000) fails here, with its name, before libzip begins.
    if (::faccessat(AFolder.Fd(), ANames[i].constData(), R_OK, AT_EACCESS) != 0)
      throw TZipError(TZipError::TKind::Unreadable, ANames[i], errno, {});
    total += fileStat.st_size;
    mode &= fileStat.st_mode;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // Read-only mails must not make the archive read-only while it is written (libzip writes a
  // file of its own with the mode of this one, and the writer opens it again to check it): it
  // is written as 0600 and gets its final mode when complete.
  mode = (mode & ~mask) | S_IRUSR | S_IWUSR;

  RequireLibZip(TZipError::TKind::Write, AArchiveName);
  TTemporaryFile temp(AFolder, AArchiveName, S_IRUSR | S_IWUSR);
  const QByteArray tempPath = AFolder.PathOf(temp.Name());
  TByteProgress progress(AProgress, total);
  progress.Report(0);

  int zipErrorCode = 0;
  TZipPtr zip(LibZip().zip_open(tempPath.constData(), ZIP_CREATE | ZIP_TRUNCATE, &zipErrorCode));
  if (!zip) throw TZipError(TZipError::TKind::Write, AArchiveName, 0, ZipErrorText(zipErrorCode));
  const auto fail = [&](const QByteArray& AName) { throw ArchiveError(TZipError::TKind::Write, AName, zip.get()); };
  for (qsizetype i = 0; i < ANames.size(); ++i) {
    const auto& fileStat = stats[static_cast<size_t>(i)];
    auto state = std::make_unique<TFileSource>();
    state->Folder = &AFolder;
    state->Name = ANames[i];
    state->Size = fileStat.st_size;
    state->MTime = fileStat.st_mtim.tv_sec;
    state->Record = &records[static_cast<size_t>(i)];
    state->Progress = &progress;
    TZipSourcePtr source(LibZip().zip_source_function(zip.get(), FileSourceCallback, state.get()));
    if (!source) fail(ANames[i]);
    state.release();  // the source frees it (ZIP_SOURCE_FREE)
    // The name's bytes as they are; flagged as UTF-8 only when they are UTF-8 (else libzip
    // stores them unchanged without the flag, as archivers on Windows write their code page).
    const zip_flags_t encoding = IsUtf8(ANames[i]) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437;
    const zip_int64_t index = LibZip().zip_file_add(zip.get(), ANames[i].constData(), source.get(), encoding);
    if (index < 0) fail(ANames[i]);
    source.release();  // the archive holds it now
    const auto entry = static_cast<zip_uint64_t>(index);
    if (LibZip().zip_set_file_compression(zip.get(), entry, ZIP_CM_DEFLATE, CompressionLevel) != 0 ||
        LibZip().zip_file_set_mtime(zip.get(), entry, fileStat.st_mtim.tv_sec, 0) != 0)
      fail(ANames[i]);
    AddTimeStamp(zip.get(), entry, fileStat.st_mtim.tv_sec);
  }
  if (LibZip().zip_close(zip.get()) != 0) {
    for (size_t i = 0; i < records.size(); ++i) {
      if (records[i].Failure) std::rethrow_exception(records[i].Failure);
      if (records[i].Errno)
        throw TZipError(TZipError::TKind::Unreadable, ANames[static_cast<qsizetype>(i)], records[i].Errno, {});
    }
    fail(AArchiveName);
  }
  zip.release();  // closed
  if (const int error = temp.Reopen(mode)) throw TZipError(TZipError::TKind::Write, AArchiveName, error, {});

  // Read back: every file, in order, with the size that was read from it.
  const QList<TEntryInfo> written = ReadDirectory(tempPath);
  if (written.size() != ANames.size()) throw TZipError(TZipError::TKind::Check, AArchiveName, 0, {});
  for (qsizetype i = 0; i < written.size(); ++i) {
    if (written[i].NameBytes != ANames[i] || written[i].Size != records[static_cast<size_t>(i)].BytesRead)
      throw TZipError(TZipError::TKind::Check, ANames[i], 0, {});
  }
  if (::fsync(temp.Fd()) != 0) throw TZipError(TZipError::TKind::Write, AArchiveName, errno, {});
  if (const int error = AFolder.RenameNoReplace(temp.Name(), AArchiveName))
    throw TZipError(error == EEXIST ? TZipError::TKind::Exists : TZipError::TKind::Write, AArchiveName, error, {});
  temp.Release();
  ::fsync(AFolder.Fd());
  progress.Report(100);
}

QList<TZipWriter::TEntryInfo> TZipWriter::ReadDirectory(const QString& AArchivePath) {
  return ReadDirectory(QFile::encodeName(AArchivePath));
}

QList<TZipWriter::TEntryInfo> TZipWriter::ReadDirectory(const QByteArray& AArchivePath) {
  const QByteArray& path = AArchivePath;
  RequireLibZip(TZipError::TKind::Read, path);
  int code = 0;
  TZipPtr zip(LibZip().zip_open(path.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (!zip) throw TZipError(TZipError::TKind::Read, path, 0, ZipErrorText(code));
  QList<TEntryInfo> entries;
  const zip_int64_t count = LibZip().zip_get_num_entries(zip.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    if (LibZip().zip_stat_index(zip.get(), index, ZIP_FL_ENC_RAW, &st) != 0)
      throw TZipError(TZipError::TKind::Read, path, 0, ZipText(zip.get()));
    TEntryInfo entry;
    entry.NameBytes = QByteArray(st.name);
    entry.Name = platform::DisplayName(entry.NameBytes);
    // Read as the format says (code page 437 unless flagged UTF-8), the name stays as stored
    // only when it is flagged.
    const char* strict = LibZip().zip_get_name(zip.get(), index, ZIP_FL_ENC_STRICT);
    entry.Utf8Flag = strict && entry.NameBytes == strict;
    entry.Size = static_cast<qint64>(st.size);
    entry.MTime = QDateTime::fromSecsSinceEpoch(st.mtime, Qt::UTC);
    entries.append(entry);
  }
  return entries;
}

QByteArray TZipWriter::ReadEntryData(const QString& AArchivePath, const QByteArray& AName) {
  const QByteArray path = QFile::encodeName(AArchivePath);
  RequireLibZip(TZipError::TKind::Read, path);
  int code = 0;
  TZipPtr zip(LibZip().zip_open(path.constData(), ZIP_RDONLY, &code));
  if (!zip) throw TZipError(TZipError::TKind::Read, path, 0, ZipErrorText(code));
  // By the stored bytes (libzip's own lookup does not find a name that is not UTF-8).
  zip_int64_t index = -1;
  const zip_int64_t count = LibZip().zip_get_num_entries(zip.get(), 0);
  for (zip_int64_t i = 0; i < count && index < 0; ++i) {
    const char* name = LibZip().zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (name && AName == name) index = i;
  }
  if (index < 0) throw TZipError(TZipError::TKind::Read, AName, 0, ZipText(zip.get()));
  zip_file_t* file = LibZip().zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(index), 0);
  if (!file) throw TZipError(TZipError::TKind::Read, AName, 0, ZipText(zip.get()));
  QByteArray data;
  char buffer[65536];
  zip_int64_t got;
  while ((got = LibZip().zip_fread(file, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<qsizetype>(got));
  const int closed = LibZip().zip_fclose(file);  // reports a wrong CRC
  if (got != 0 || closed != 0) throw TZipError(TZipError::TKind::Read, AName, 0, QStringLiteral("data"));
  return data;
}

}  // namespace kavio::archive
