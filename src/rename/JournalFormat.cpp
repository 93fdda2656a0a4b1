// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/JournalFormat.h"
#include "platform/Tr.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace kavio::rename::journal {

// Turns path bytes into text with Qt's file name decoding, so every journal error message can
// quote the path as the user would see it.
QString Decoded(const QByteArray& APath) { return QFile::decodeName(APath); }

// Folds errno values that mean the same thing to a user into one German phrase, so running out of
// space and running out of quota both read "kein Platz"; any other errno falls back to the
// system's own strerror text.
QString ReasonText(int AErrno) {
  switch (AErrno) {
    case ENOSPC:
    case EDQUOT:
      return Tr("JournalFormat", "kein Platz");
    case EACCES:
    case EPERM:
      return Tr("JournalFormat", "keine Schreibrechte");
    case EROFS:
      return Tr("JournalFormat", "keine Schreibrechte (der Datenträger ist schreibgeschützt)");
    default:
      return QString::fromLocal8Bit(std::strerror(AErrno));
  }
}

void Fail(const QString& AWhat, const QByteArray& APath, int AErrno) {
  // The message reads AWhat, a space, the path in quotation marks, a colon and the reason, e.g.
  // `Der Ordner ... "/x/j": kein Platz`.
  throw TJournalError(AWhat + QStringLiteral(" \"") + Decoded(APath) + QStringLiteral("\": ") + ReasonText(AErrno));
}

void SyncDirectory(const QByteArray& APath) {
  const platform::TFd dir(::open(APath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // When open fails, the short-circuit skips fsync, so errno still holds open's error; O_DIRECTORY
  // makes open fail for a path that is not a folder.
  if (!dir || ::fsync(dir.Get()) != 0)
    Fail(Tr("JournalFormat", "Der Ordner der Journale kann nicht gesichert werden:"), APath, errno);
}

namespace {

// The reflected polynomial 0xEDB88320.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  // For each byte value, eight shift steps, with the polynomial xored in whenever the low bit
  // falls out set; constexpr builds the table at compile time.
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr auto CrcTable = MakeCrcTable();

}  // namespace

std::uint32_t Crc32(const char* AData, qsizetype ASize) {
  std::uint32_t c = 0xFFFFFFFFu;
  // Each byte indexes the table with the low byte of the running value xored with it; the all-ones
  // start value and the final xor give the standard CRC-32.
  for (qsizetype i = 0; i < ASize; ++i) c = CrcTable[(c ^ static_cast<std::uint8_t>(AData[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void PutBytes(QByteArray& AOut, const QByteArray& ABytes) {
  // Length prefix as u32 little-endian, then the bytes, e.g. "ab" gives 02 00 00 00 61 62.
  Put<std::uint32_t>(AOut, static_cast<std::uint32_t>(ABytes.size()));
  AOut.append(ABytes);
}

void PutTime(QByteArray& AOut, const TFileTimeNs& ATime) {
  Put<std::int64_t>(AOut, ATime.Seconds);
  Put<std::int32_t>(AOut, ATime.Nanoseconds);
}

QByteArray Framed(const QByteArray& ABody) {
  QByteArray record;
  record.reserve(FrameSize + ABody.size());
  Put<std::uint32_t>(record, static_cast<std::uint32_t>(ABody.size()));
  // The checksum covers the body only, not the length in front of it.
  Put<std::uint32_t>(record, Crc32(ABody.constData(), ABody.size()));
  record.append(ABody);
  return record;
}

QByteArray MarkRecord(char AKind, std::uint32_t AStep, std::uint8_t AValue) {
  // The body is 6 bytes (kind, u32 step, u8 value), so the framed record is 14 bytes, as
  // MarkRecordSize states; undone records use the default value 0.
  QByteArray body(1, AKind);
  Put<std::uint32_t>(body, AStep);
  Put<std::uint8_t>(body, AValue);
  return Framed(body);
}

QByteArray TBodyReader::Bytes() {
  const auto size = Get<std::uint32_t>();
  // Checks that the stated length fits in the rest of the body before copying, so a length larger
  // than what remains throws instead of reading past the end.
  Need(size);
  QByteArray bytes(FData + FAt, static_cast<qsizetype>(size));
  FAt += size;
  return bytes;
}

TFileTimeNs TBodyReader::Time() {
  TFileTimeNs time;
  time.Seconds = Get<std::int64_t>();
  time.Nanoseconds = Get<std::int32_t>();
  return time;
}

// Only the nanoseconds are bounded, to [0, 1e9); the seconds may be any value, negative included.
bool ValidTime(const TFileTimeNs& ATime) { return ATime.Nanoseconds >= 0 && ATime.Nanoseconds < 1'000'000'000; }

bool ValidName(const QByteArray& AName) {
  return !AName.isEmpty() && AName != "." && AName != ".." && !AName.contains('/') && !AName.contains('\0') &&
         AName.size() <= NAME_MAX;
}

// Splitting on '/' turns "a//b" or a leading or trailing slash into an empty part, which ValidName
// refuses, just as it refuses "." and "..".
bool ValidFolder(const QByteArray& AFolder) {
  if (AFolder.isEmpty()) return true;
  if (AFolder.size() > PATH_MAX) return false;
  for (const QByteArray& part : AFolder.split('/'))
    if (!ValidName(part)) return false;
  return true;
}

TFileTimeNs Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return {static_cast<std::int64_t>(now.tv_sec), static_cast<std::int32_t>(now.tv_nsec)};
}

// Hashes 8 bytes of device, 8 of inode, then the path bytes; the result is 16 lowercase hex
// digits, zero-padded, e.g. a hash of 0xabc gives "0000000000000abc".
QByteArray FolderKey(const TFolderIdentity& AFolder) {
  std::uint64_t hash = 14695981039346656037ull;
  QByteArray bytes;
  Put<std::uint64_t>(bytes, AFolder.Device);
  Put<std::uint64_t>(bytes, AFolder.Inode);
  bytes.append(AFolder.Path);
  for (const char c : bytes) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 1099511628211ull;
  }
  return QByteArray::number(static_cast<qulonglong>(hash), 16).rightJustified(16, '0');
}

}  // namespace kavio::rename::journal
