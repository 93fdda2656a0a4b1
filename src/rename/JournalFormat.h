// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bytes of a journal file, shared by its writer, its reader and the undo that marks steps
// as taken back. Only the journal's own files include this.
//
// A journal file is the 8 bytes "KAVIOJNL" and then records, each
//   u32 length of the body (little-endian), u32 CRC-32 (IEEE) of the body, the body.
// The body's first byte is its kind; the fields follow, little-endian, a name or path as u32
// length and its bytes, a time as i64 seconds and i32 nanoseconds:
//   1 head:    u32 format version, u64 folder device, u64 folder inode, folder path, start time,
//              i64 process id
//   2 step:    (version 2: u32 step number,) old name, new name, old time, new time,
//              u8 changes time, u64 device, u64 inode, i64 size,
//              (version 3:) the file's folder below the run's folder ("a/b", empty for the
//              folder itself)
//   3 end of the run
//   4 outcome: u32 step number, u8 1 done / 2 failed                       (version 2)
//   5 undone:  u32 step number, written by the undo that took the step back  (version 2)
// Format 3 adds the step's folder, so that a run over a folder tree is taken back in every
// subfolder; a program that knows format 2 refuses it rather than look for the files in the
// wrong folder. Format 1 has kinds 1 to 3 and numbers its steps by their order. From format 2 on a reader
// takes the fields it knows and passes over more bytes at the end of a body, so that a later
// version can add a field to a record; a new kind of record needs a new format version.

#include "rename/Journal.h"

#include <QByteArray>
#include <QString>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

namespace kavio::rename::journal {

inline constexpr char Magic[] = "KAVIOJNL";
inline constexpr qsizetype MagicSize = 8;
inline constexpr std::uint32_t FormatVersion = 3;
inline constexpr qsizetype FrameSize = 8;
// A body holds at most two names of NAME_MAX bytes and the folder's path, or a step's folder.
inline constexpr std::uint32_t MaxBody = 3 * PATH_MAX + 1024;
inline constexpr char KindHead = 1;
inline constexpr char KindStep = 2;
inline constexpr char KindEnd = 3;
inline constexpr char KindOutcome = 4;
inline constexpr char KindUndone = 5;
inline constexpr std::uint8_t OutcomeDone = 1;
inline constexpr std::uint8_t OutcomeFailed = 2;
// The bytes of one outcome or undone record with its frame.
inline constexpr qsizetype MarkRecordSize = FrameSize + 1 + 4 + 1;

inline const QByteArray JournalSuffix = QByteArrayLiteral(".journal");
inline const QByteArray UndoneSuffix = QByteArrayLiteral(".undone");

QString Decoded(const QByteArray& APath);
// The German reason for an errno of the journal's files.
QString ReasonText(int AErrno);
// Throws TJournalError: AWhat, the path in quotation marks, the reason.
[[noreturn]] void Fail(const QString& AWhat, const QByteArray& APath, int AErrno);

// fsync() of the folder APath, so that a new or renamed journal's entry is on the disk.
void SyncDirectory(const QByteArray& APath);

// CRC-32 of IEEE 802.3 (the one of zip and PNG).
std::uint32_t Crc32(const char* AData, qsizetype ASize);

template <typename T>
void Put(QByteArray& AOut, T AValue) {
  auto value = static_cast<std::make_unsigned_t<T>>(AValue);
  for (std::size_t i = 0; i < sizeof(T); ++i) AOut.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}
void PutBytes(QByteArray& AOut, const QByteArray& ABytes);
void PutTime(QByteArray& AOut, const TFileTimeNs& ATime);
// A body with its length and checksum in front.
QByteArray Framed(const QByteArray& ABody);
// The framed outcome or undone record of step AStep.
QByteArray MarkRecord(char AKind, std::uint32_t AStep, std::uint8_t AValue = 0);

// Reads the fields of one body; every read checks the bounds and throws std::out_of_range.
class TBodyReader {
 public:
  TBodyReader(const char* AData, qsizetype ASize) : FData(AData), FSize(ASize) {}
  template <typename T>
  T Get() {
    Need(sizeof(T));
    std::make_unsigned_t<T> value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      value |= static_cast<std::make_unsigned_t<T>>(static_cast<std::uint8_t>(FData[FAt + i])) << (8 * i);
    FAt += sizeof(T);
    return static_cast<T>(value);
  }
  QByteArray Bytes();
  TFileTimeNs Time();
  bool AtEnd() const { return FAt == FSize; }

 private:
  void Need(std::size_t ACount) const {
    if (static_cast<std::size_t>(FSize - FAt) < ACount) throw std::out_of_range("journal record");
  }
  const char* FData;
  qsizetype FSize;
  qsizetype FAt = 0;
};

bool ValidTime(const TFileTimeNs& ATime);
// A name that stands for a file inside the folder.
bool ValidName(const QByteArray& AName);
// A folder below the run's folder: empty, or names joined by "/" (no ".", "..", empty part).
bool ValidFolder(const QByteArray& AFolder);
TFileTimeNs Now();

// The first part of a journal's file name: FNV-1a over the folder's identity. The head inside
// the journal holds the identity itself, so two folders that share this key are told apart.
QByteArray FolderKey(const TFolderIdentity& AFolder);

}  // namespace kavio::rename::journal
