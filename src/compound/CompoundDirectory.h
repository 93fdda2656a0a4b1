// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Compound files (MS-CFB) read by our own code: the on-disk records, the bounded check of the
// directory that every file passes before libgsf sees it, and TCompoundDirectory, which reads
// single streams of a file without building the whole tree.

#include "compound/CompoundFile.h"

#include <QByteArray>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kavio::compound {

namespace cfb {

// The compound-file header (MS-CFB 2.2), little-endian.
struct THeader {
  uint8_t Signature[8];
  uint8_t ClassId[16];
  uint16_t MinorVersion;
  uint16_t MajorVersion;
  uint16_t ByteOrder;
  uint16_t SectorShift;
  uint16_t MiniSectorShift;
  uint8_t Reserved[6];
  uint32_t DirectorySectorCount;
  uint32_t FatSectorCount;
  uint32_t FirstDirectorySector;
  uint32_t TransactionSignature;
  uint32_t MiniStreamCutoff;
  uint32_t FirstMiniFatSector;
  uint32_t MiniFatSectorCount;
  uint32_t FirstDifatSector;
  uint32_t DifatSectorCount;
  uint32_t Difat[109];
};
static_assert(sizeof(THeader) == 512);
static_assert(offsetof(THeader, FirstDirectorySector) == 0x30);
static_assert(offsetof(THeader, Difat) == 0x4C);

// A directory entry (MS-CFB 2.6), little-endian.
struct TDirectoryEntry {
  uint16_t Name[32];
  uint16_t NameLength;  // in bytes, the terminating U+0000 included
  uint8_t ObjectType;   // 0 unused, 1 storage, 2 stream, 5 root
  uint8_t Color;
  uint32_t LeftSibling;
  uint32_t RightSibling;
  uint32_t Child;
  uint8_t ClassId[16];
  uint32_t StateBits;
  uint8_t CreationTime[8];
  uint8_t ModifiedTime[8];
  uint32_t StartSector;
  uint64_t StreamSize;
};
static_assert(sizeof(TDirectoryEntry) == 128);
static_assert(offsetof(TDirectoryEntry, LeftSibling) == 68);
static_assert(offsetof(TDirectoryEntry, StartSector) == 116);

inline constexpr uint32_t NoStream = 0xFFFFFFFF;
inline constexpr uint32_t MaxRegularSector = 0xFFFFFFFA;
inline constexpr uint32_t EndOfChain = 0xFFFFFFFE;
inline constexpr uint8_t StorageObject = 1;
inline constexpr uint8_t StreamObject = 2;
inline constexpr uint8_t RootObject = 5;

// Files up to this size are read whole into memory with one read, larger ones as needed.
inline constexpr int64_t SmallFileBytes = 4 << 20;

// Reads ACount bytes at AOffset of the descriptor's file with pread (its offset does not move);
// false when they are not all there (errno 0) or the read fails (errno set).
bool ReadAtDescriptor(int AFd, int64_t AOffset, void* ABuffer, size_t ACount);

}  // namespace cfb

// Reads ACount bytes at AOffset into ABuffer; false when they are not all there.
using TReadAt = std::function<bool(int64_t AOffset, void* ABuffer, size_t ACount)>;

// Checks the directory of a compound file (MS-CFB 2.2, 2.6) without recursion: the header, the
// sector chain of the directory (no loop, within the file), and the red-black trees of all
// storages (no entry reached twice, every link inside the directory, the TCompoundLimits
// bounds). Raises TCompoundFileError naming the entry and the numbers. Returns whether the root
// entry has sibling links, which MS-CFB forbids and libgsf mishandles.
bool CheckCompoundDirectory(int64_t AFileSize, const TReadAt& AReadAt);

// A compound file opened for reading single streams: the directory is checked as
// CheckCompoundDirectory does and kept; a stream is read when it is asked for, by following its
// sector chain (FAT or mini FAT) with bounds, and nothing else of the file is read. Where a
// reader wants a few streams of the root storage, this costs a fraction of libgsf, which builds
// an object for every element of the tree first.
class TCompoundDirectory {
 public:
  // One element of a storage. Id names it for Elements and ReadStream.
  struct TElement {
    uint32_t Id = 0;
    TStorageElementKind Kind = TStorageElementKind::Other;
    uint64_t Size = 0;  // streams: their length in bytes; storages: 0
  };
  static constexpr uint32_t RootId = 0;

  // The compound file an open descriptor reads: a file of up to 4 MiB is read whole with one
  // read, a larger one as needed with pread (the descriptor's offset is not moved). The
  // descriptor stays the caller's and must stay open while the directory reads streams.
  // Raises TCompoundFileError when it is no compound file, its directory fails the check, or
  // the file cannot be read.
  static TCompoundDirectory OpenFromDescriptor(int AFd);
  // The same over bytes in memory (shared, not copied).
  static TCompoundDirectory OpenFromBytes(const QByteArray& ABytes);

  TCompoundDirectory(TCompoundDirectory&&) noexcept;
  TCompoundDirectory& operator=(TCompoundDirectory&&) noexcept;
  ~TCompoundDirectory();

  // The elements of the storage AStorage (RootId: the root) in MS-CFB directory order (shorter
  // names first, names of equal length by their upper-case form), as libgsf lists them.
  std::vector<TElement> Elements(uint32_t AStorage = RootId) const;
  // The element's name as stored (at most 31 UTF-16 code units); valid while the directory is.
  QStringView Name(uint32_t AId) const;
  // The whole stream AId. Raises TCompoundFileError when it is no stream, or when its sector
  // chain leaves the file, returns to a sector it used, or ends before the stream does.
  QByteArray ReadStream(uint32_t AId) const;

  class TFile;  // the open file: its bytes or descriptor, header, FAT lookups and entries

 private:
  explicit TCompoundDirectory(std::unique_ptr<TFile> AFile);
  std::unique_ptr<TFile> FFile;
};

}  // namespace kavio::compound
