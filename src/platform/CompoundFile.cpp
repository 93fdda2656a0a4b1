// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CompoundFile.h"

#include "platform/GLibLog.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace kavio::platform {

// The bytes of an opened compound file; libgsf reads them in place and never writes them.
class TCompoundData {
 public:
  // The bytes stay constant for the object's life; every storage and stream opened from one root
  // holds this object through a shared pointer, so the memory libgsf reads in place outlives all
  // of them.
  explicit TCompoundData(QByteArray ABytes) : Bytes(std::move(ABytes)) {}
  const QByteArray Bytes;
};

namespace {

// The call_once makes log-handler installation and gsf_init happen exactly once, even when two
// threads open their first file at the same time; every opener and WriteTree calls this first.
void InitGsf() {
  static std::once_flag once;
  std::call_once(once, [] {
    InstallGLibLogHandlers();
    gsf_init();
  });
}

// Null is allowed because moved-from streams and storages hold a null pointer, and their
// destructors still call this.
void Unref(void* AObject) {
  if (AObject) g_object_unref(AObject);
}

// Takes ownership of AError and frees it, so a caller must not free it again; a null error gives
// "unknown error".
QString ErrorText(GError* AError) {
  QString text = AError ? QString::fromUtf8(AError->message) : QStringLiteral("unknown error");
  if (AError) g_error_free(AError);
  return text;
}

// The compound-file header (MS-CFB 2.2), little-endian.
struct TCfbHeader {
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
// The layout must match the 512 on-disk bytes so that one memcpy fills every field; the fields
// stay little-endian and are read through qFromLittleEndian.
static_assert(sizeof(TCfbHeader) == 512);
static_assert(offsetof(TCfbHeader, FirstDirectorySector) == 0x30);

// A directory entry (MS-CFB 2.6), little-endian.
struct TCfbDirectoryEntry {
  uint16_t Name[32];
  uint16_t NameLength;
  uint8_t ObjectType;  // 0 unused, 1 storage, 2 stream, 5 root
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
// WithoutRootSiblings patches raw bytes at the offsets of LeftSibling and RightSibling, so these
// offsets must match the on-disk 128-byte entry.
static_assert(sizeof(TCfbDirectoryEntry) == 128);
static_assert(offsetof(TCfbDirectoryEntry, LeftSibling) == 68);

constexpr uint8_t CfbSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t NoStream = 0xFFFFFFFF;
constexpr uint32_t MaxRegularSector = 0xFFFFFFFA;
constexpr uint32_t EndOfChain = 0xFFFFFFFE;
constexpr uint8_t StorageObject = 1;
constexpr uint8_t StreamObject = 2;
constexpr uint8_t RootObject = 5;

// Prefixes each directory complaint so that the message names the part of the file that was
// refused.
[[noreturn]] void Refuse(const std::string& AText) { throw TCompoundFileError("compound file directory: " + AText); }

// MS-CFB 2.6.3: the root entry has no siblings. libgsf 1.14.50 follows sibling links of the
// root anyway and loses the entries it reaches there (they have no parent to hold them), so a
// file that sets them is read from a private copy with them cleared.
QByteArray WithoutRootSiblings(const QByteArray& ABytes) {
  // ABytes must hold at least the header; OpenFromBytes runs CheckCompoundDirectory first, which
  // raises for shorter data and has already read entry 0 at the offset patched here.
  TCfbHeader header;
  std::memcpy(&header, ABytes.constData(), sizeof header);
  const unsigned shift = qFromLittleEndian(header.SectorShift);
  // Entry 0 is the first entry of the first directory sector, and sector n starts at (n + 1) <<
  // shift because the header fills the first sector slot; for example, shift 9 and first directory
  // sector 1 give offset 1024.
  const qint64 root = (qint64(qFromLittleEndian(header.FirstDirectorySector)) + 1) << shift;
  // Writing through data() detaches the copy from the caller's shared QByteArray, so ABytes itself
  // stays unchanged.
  QByteArray copy = ABytes;
  qToLittleEndian(NoStream, copy.data() + root + offsetof(TCfbDirectoryEntry, LeftSibling));
  qToLittleEndian(NoStream, copy.data() + root + offsetof(TCfbDirectoryEntry, RightSibling));
  return copy;
}

// Files up to this size are read whole into memory, larger ones from the file as needed.
constexpr int64_t SmallFileBytes = 4 << 20;

// The range test compares ACount with the bytes left instead of adding it to AOffset, so it cannot
// overflow; for example, size 1000, offset 990 and count 16 fail because 16 > 10.
bool ReadAtBytes(const QByteArray& ABytes, int64_t AOffset, void* ABuffer, size_t ACount) {
  if (AOffset < 0 || AOffset > ABytes.size() || int64_t(ACount) > ABytes.size() - AOffset) return false;
  std::memcpy(ABuffer, ABytes.constData() + AOffset, ACount);
  return true;
}

// pread reads at an absolute offset and never moves the descriptor's offset; short reads continue,
// EINTR retries, and end of file or any other error yields false.
bool ReadAtDescriptor(int AFd, int64_t AOffset, void* ABuffer, size_t ACount) {
  size_t done = 0;
  while (done < ACount) {
    const ssize_t got = ::pread(AFd, static_cast<char*>(ABuffer) + done, ACount - done, AOffset + int64_t(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += size_t(got);
  }
  return true;
}

// A child counts as a storage only when it is an infile whose child count is not negative.
bool IsStorage(GsfInput* AChild) { return GSF_IS_INFILE(AChild) && gsf_infile_num_children(GSF_INFILE(AChild)) >= 0; }

}  // namespace

// Checks the header, the directory's sector chain and the directory tree against TCompoundLimits
// before libgsf parses the file, and raises on damage. All reads go through AReadAt, so the same
// check serves bytes in memory and a descriptor. It returns whether the root entry has sibling
// links; those links are reported but not walked.
bool CheckCompoundDirectory(int64_t AFileSize,
                            const std::function<bool(int64_t AOffset, void* ABuffer, size_t ACount)>& AReadAt) {
  TCfbHeader header;
  // A file shorter than the header, a failed read and a wrong signature all raise the same error,
  // which names the file size.
  if (AFileSize < int64_t(sizeof header) || !AReadAt(0, &header, sizeof header) ||
      std::memcmp(header.Signature, CfbSignature, sizeof CfbSignature) != 0)
    throw TCompoundFileError("compound file of " + std::to_string(AFileSize) + " bytes: no compound-file header");
  const unsigned shift = qFromLittleEndian(header.SectorShift);
  // Shifts 7 to 16 give sectors of 128 to 65536 bytes; this keeps the shifts below in range and
  // gives at least 32 sector ids per sector.
  if (shift < 7 || shift > 16) Refuse("sector shift " + std::to_string(shift) + " is not 7 to 16");
  const int64_t sectorSize = int64_t(1) << shift;
  // Sectors that lie wholly inside the file; sector n starts at (n + 1) * sectorSize.
  const int64_t fileSectors = AFileSize / sectorSize - 1;
  const auto sectorOffset = [&](uint32_t ASector) { return (int64_t(ASector) + 1) << shift; };
  // With 512-byte sectors, each FAT or DIFAT sector holds 128 four-byte ids.
  const uint32_t idsPerSector = uint32_t(sectorSize / 4);

  // The sector numbers of the FAT (MS-CFB 2.5): 109 in the header, the rest in the DIFAT chain,
  // whose sectors are read only as far as a lookup needs them.
  std::vector<uint32_t> difatSectors;
  uint32_t nextDifat = qFromLittleEndian(header.FirstDifatSector);
  // Indices 0 to 108 come from the header. Beyond those, each DIFAT sector holds idsPerSector - 1
  // FAT sector numbers, and its last slot links to the next DIFAT sector. For example, with
  // 512-byte sectors, index 300 is slot 64 of DIFAT sector 1. The chain is followed lazily and
  // cached in difatSectors. The header's DifatSectorCount bounds that walk, so a looping chain
  // ends with an error.
  const auto fatSectorAt = [&](uint32_t AIndex) -> uint32_t {
    if (AIndex < 109) return qFromLittleEndian(header.Difat[AIndex]);
    const uint32_t perDifat = idsPerSector - 1;
    const uint32_t difatIndex = (AIndex - 109) / perDifat;
    while (difatSectors.size() <= difatIndex) {
      if (nextDifat >= MaxRegularSector || int64_t(nextDifat) >= fileSectors ||
          difatSectors.size() >= qFromLittleEndian(header.DifatSectorCount))
        Refuse("DIFAT chain ends before FAT sector " + std::to_string(AIndex));
      difatSectors.push_back(nextDifat);
      uint32_t next = 0;
      // Reads the last slot of the DIFAT sector, which holds the number of the next DIFAT sector.
      if (!AReadAt(sectorOffset(nextDifat) + int64_t(perDifat) * 4, &next, 4))
        Refuse("DIFAT sector " + std::to_string(nextDifat) + " lies outside the file");
      nextDifat = qFromLittleEndian(next);
    }
    uint32_t sector = 0;
    if (!AReadAt(sectorOffset(difatSectors[difatIndex]) + int64_t((AIndex - 109) % perDifat) * 4, &sector, 4))
      Refuse("DIFAT sector " + std::to_string(difatSectors[difatIndex]) + " lies outside the file");
    return qFromLittleEndian(sector);
  };
  // Follows the FAT. For example, sector 300 with 128 ids per sector is slot 44 of FAT sector
  // index 2. A FAT sector number at or above MaxRegularSector, or one that lies outside the file,
  // is refused.
  const auto nextSector = [&](uint32_t ASector) -> uint32_t {
    const uint32_t fatSector = fatSectorAt(ASector / idsPerSector);
    uint32_t next = 0;
    if (fatSector >= MaxRegularSector ||
        !AReadAt(sectorOffset(fatSector) + int64_t(ASector % idsPerSector) * 4, &next, 4))
      Refuse("the FAT entry of sector " + std::to_string(ASector) + " lies outside the file");
    return qFromLittleEndian(next);
  };

  // The directory's sector chain, read whole: it is bounded by MaxEntries.
  const uint32_t entriesPerSector = uint32_t(sectorSize / sizeof(TCfbDirectoryEntry));
  // This is the number of sectors needed for MaxEntries entries plus the root, rounded up, plus
  // one; the loop refuses a chain of twice this length.
  const uint32_t maxSectors = (TCompoundLimits::MaxEntries + 1 + entriesPerSector - 1) / entriesPerSector +
                              1;  // the root and some unused slack
  std::vector<uint32_t> chain;
  // A sector met a second time would make the chain loop forever, so it is refused; the chain ends
  // only at EndOfChain.
  std::unordered_set<uint32_t> inChain;
  for (uint32_t sector = qFromLittleEndian(header.FirstDirectorySector); sector != EndOfChain;
       sector = nextSector(sector)) {
    if (sector >= MaxRegularSector || int64_t(sector) >= fileSectors)
      Refuse("directory sector " + std::to_string(chain.size()) + " is " + std::to_string(sector) + ", outside the " +
             std::to_string(fileSectors) + " sectors of the file");
    if (!inChain.insert(sector).second)
      Refuse("the directory's sector chain returns to sector " + std::to_string(sector));
    if (chain.size() >= 2 * maxSectors)
      Refuse("the directory is longer than " + std::to_string(chain.size()) + " sectors");
    chain.push_back(sector);
  }
  if (chain.empty()) Refuse("no directory sector");
  // The count includes unused slots in the last sectors; links to them are caught later by the
  // type check.
  const uint32_t entryCount = uint32_t(chain.size()) * entriesPerSector;
  // For example, with 4 entries per sector, entry 9 is slot 1 of the third chain sector, 128 bytes
  // into it.
  const auto entryAt = [&](uint32_t AId) {
    TCfbDirectoryEntry entry;
    const int64_t offset = sectorOffset(chain[AId / entriesPerSector]) + int64_t(AId % entriesPerSector) * 128;
    if (!AReadAt(offset, &entry, sizeof entry)) Refuse("entry " + std::to_string(AId) + " lies outside the file");
    return entry;
  };

  const TCfbDirectoryEntry root = entryAt(0);
  // The tree walk starts from entry 0, which must be of root type.
  if (root.ObjectType != RootObject) Refuse("entry 0 is of type " + std::to_string(root.ObjectType) + ", not root");

  // Every tree once, with an explicit stack; an entry reached twice is a loop or a shared
  // subtree, both damage.
  struct TVisit {
    // Storage indexes perStorage so that each storage's element count is limited separately.
    // StorageDepth counts nested storages, and TreeDepth counts every link from the root, sibling
    // links included.
    uint32_t Id;
    uint32_t Storage;  // ordinal of the storage whose tree holds the entry
    int StorageDepth;
    int TreeDepth;
  };
  // The root is marked as seen, so a link back to entry 0 is refused as reached twice.
  std::vector<uint8_t> seen(entryCount, 0);
  std::vector<uint32_t> perStorage{0};
  std::vector<TVisit> stack;
  seen[0] = 1;
  // The root's own storage has ordinal 0; an empty root pushes nothing, and the check passes.
  if (qFromLittleEndian(root.Child) != NoStream) stack.push_back({qFromLittleEndian(root.Child), 0, 1, 1});
  // The root counts toward MaxEntries.
  uint32_t total = 1;
  while (!stack.empty()) {
    const TVisit visit = stack.back();
    stack.pop_back();
    // Links are checked when popped, so an out-of-range sibling or child is refused before entryAt
    // reads it.
    if (visit.Id >= entryCount)
      Refuse("a link to entry " + std::to_string(visit.Id) + ", beyond the " + std::to_string(entryCount) +
             " entries of the directory");
    if (seen[visit.Id]) Refuse("entry " + std::to_string(visit.Id) + " is reached twice");
    seen[visit.Id] = 1;
    if (++total > TCompoundLimits::MaxEntries)
      Refuse("more than " + std::to_string(TCompoundLimits::MaxEntries) + " entries");
    if (++perStorage[visit.Storage] > TCompoundLimits::MaxEntriesPerStorage)
      Refuse("a storage with more than " + std::to_string(TCompoundLimits::MaxEntriesPerStorage) + " elements");
    if (visit.TreeDepth > TCompoundLimits::MaxTreeDepth)
      Refuse("entry " + std::to_string(visit.Id) + " lies " + std::to_string(visit.TreeDepth) + " links deep");
    // Only storages and streams may sit inside a storage; an unused slot or a second root reached
    // by a link is refused.
    const TCfbDirectoryEntry entry = entryAt(visit.Id);
    if (entry.ObjectType != StorageObject && entry.ObjectType != StreamObject)
      Refuse("entry " + std::to_string(visit.Id) + " of type " + std::to_string(entry.ObjectType) +
             " inside a storage");
    // Siblings belong to the same storage, so they keep its ordinal and storage depth but lie one
    // link deeper.
    for (const uint32_t sibling : {qFromLittleEndian(entry.LeftSibling), qFromLittleEndian(entry.RightSibling)})
      if (sibling != NoStream) stack.push_back({sibling, visit.Storage, visit.StorageDepth, visit.TreeDepth + 1});
    const uint32_t child = qFromLittleEndian(entry.Child);
    // The Child link of a stream is ignored. A storage's child opens a new per-storage counter one
    // nesting level down.
    if (entry.ObjectType == StorageObject && child != NoStream) {
      if (visit.StorageDepth + 1 > TCompoundLimits::MaxStorageDepth)
        Refuse("storages nested deeper than " + std::to_string(TCompoundLimits::MaxStorageDepth) + " levels");
      perStorage.push_back(0);
      stack.push_back({child, uint32_t(perStorage.size() - 1), visit.StorageDepth + 1, visit.TreeDepth + 1});
    }
  }
  // Entry 0's sibling links are not walked; the callers report them so that a copy with them
  // cleared can be read instead.
  return qFromLittleEndian(root.LeftSibling) != NoStream || qFromLittleEndian(root.RightSibling) != NoStream;
}

// ---- TCompoundStream ----

TCompoundStream::TCompoundStream(std::shared_ptr<const TCompoundData> AData, GsfInput* AInput)
    : FData(std::move(AData)), FInput(AInput), FSize(gsf_input_size(AInput)) {}

// The moved-from stream keeps a null input, so its destructor releases nothing.
TCompoundStream::TCompoundStream(TCompoundStream&& AOther) noexcept
    : FData(std::move(AOther.FData)),
      FInput(std::exchange(AOther.FInput, nullptr)),
      FSize(AOther.FSize),
      FPosition(AOther.FPosition) {}

// The guard keeps a self-move from releasing the input it is about to keep.
TCompoundStream& TCompoundStream::operator=(TCompoundStream&& AOther) noexcept {
  if (this != &AOther) {
    Unref(FInput);
    FData = std::move(AOther.FData);
    FInput = std::exchange(AOther.FInput, nullptr);
    FSize = AOther.FSize;
    FPosition = AOther.FPosition;
  }
  return *this;
}

TCompoundStream::~TCompoundStream() { Unref(FInput); }

// Only the position is recorded; a position past the end is allowed, and Read then returns 0.
// libgsf is moved lazily by Read.
void TCompoundStream::Seek(int64_t APosition) {
  if (APosition < 0)
    throw TCompoundFileError("compound stream: seek to negative position " + std::to_string(APosition));
  FPosition = APosition;
}

// The count is clamped to the bytes left; for example, size 100, position 90 and count 50 read 10.
// libgsf is seeked only when its position differs, and gsf_input_seek returns true on failure.
int64_t TCompoundStream::Read(void* ABuffer, int64_t ACount) {
  if (ACount <= 0 || FPosition >= FSize) return 0;
  const int64_t count = std::min(ACount, FSize - FPosition);
  if (gsf_input_tell(FInput) != FPosition && gsf_input_seek(FInput, FPosition, G_SEEK_SET))
    throw TCompoundFileError("compound stream: seek to " + std::to_string(FPosition) + " of " + std::to_string(FSize) +
                             " failed");
  // On a failed read FPosition does not advance, and the error names the count, position and size.
  if (!gsf_input_read(FInput, static_cast<size_t>(count), static_cast<guint8*>(ABuffer)))
    throw TCompoundFileError("compound stream: read of " + std::to_string(count) + " bytes at " +
                             std::to_string(FPosition) + " of " + std::to_string(FSize) + " failed");
  FPosition += count;
  return count;
}

// Rewinds and reads the whole stream, leaving the position at the end; truncate keeps the array at
// the length actually read, which is empty for an empty stream.
QByteArray TCompoundStream::ReadAll() {
  QByteArray bytes(static_cast<qsizetype>(FSize), Qt::Uninitialized);
  FPosition = 0;
  const int64_t got = Read(bytes.data(), FSize);
  bytes.truncate(static_cast<qsizetype>(got));
  return bytes;
}

// ---- TCompoundStorage ----

TCompoundStorage::TCompoundStorage(std::shared_ptr<const TCompoundData> AData, GsfInfile* AInfile)
    : FData(std::move(AData)), FInfile(AInfile) {}

// The moved-from storage keeps a null infile, so its destructor releases nothing.
TCompoundStorage::TCompoundStorage(TCompoundStorage&& AOther) noexcept
    : FData(std::move(AOther.FData)), FInfile(std::exchange(AOther.FInfile, nullptr)) {}

TCompoundStorage& TCompoundStorage::operator=(TCompoundStorage&& AOther) noexcept {
  if (this != &AOther) {
    Unref(FInfile);
    FData = std::move(AOther.FData);
    FInfile = std::exchange(AOther.FInfile, nullptr);
  }
  return *this;
}

TCompoundStorage::~TCompoundStorage() { Unref(FInfile); }

// The steps run in order: the directory check refuses non-compound or damaged data before libgsf
// sees it. The data, or a copy with the root siblings cleared, is then shared by the memory input
// and by every wrapper opened from this root. Finally libgsf parses it.
TCompoundStorage TCompoundStorage::OpenFromBytes(const QByteArray& ABytes) {
  InitGsf();
  const bool rootSiblings =
      CheckCompoundDirectory(ABytes.size(), [&ABytes](int64_t AOffset, void* ABuffer, size_t ACount) {
        return ReadAtBytes(ABytes, AOffset, ABuffer, ACount);
      });
  // This is the one TCompoundData for the whole tree; each child opened from the root shares it.
  auto data = std::make_shared<const TCompoundData>(rootSiblings ? WithoutRootSiblings(ABytes) : ABytes);
  // Shares the bytes: the input reads them in place and does not free them.
  GsfInput* input =
      gsf_input_memory_new(reinterpret_cast<const guint8*>(data->Bytes.constData()), data->Bytes.size(), FALSE);
  if (!input) throw TCompoundFileError("compound file: cannot open " + std::to_string(ABytes.size()) + " bytes");
  GError* error = nullptr;
  GsfInfile* root = gsf_infile_msole_new(input, &error);
  // The local reference to the input is dropped once the root has been made from it.
  g_object_unref(input);
  // ErrorText frees the error, so it is not freed again on this path.
  if (!root)
    throw TCompoundFileError("compound file of " + std::to_string(ABytes.size()) +
                             " bytes: " + ErrorText(error).toStdString());
  // An error set alongside a successful root is only freed.
  if (error) g_error_free(error);
  return TCompoundStorage(std::move(data), root);
}

// Both the small-file path and the private-copy path read through pread at offset 0, so the
// caller's offset stays where it was. Only a large, undamaged file is read by libgsf through a
// FILE of its own.
TCompoundStorage TCompoundStorage::OpenFromDescriptor(int AFd) {
  InitGsf();
  struct stat info {};
  if (::fstat(AFd, &info) != 0 || !S_ISREG(info.st_mode))
    throw TCompoundFileError("compound file: descriptor " + std::to_string(AFd) + " is no readable regular file");
  const int64_t size = info.st_size;
  // SmallFileBytes is 4 << 20, which is 4194304 bytes; a file of exactly that size is still read
  // whole.
  if (size <= SmallFileBytes) {
    // One read is cheaper than the many small seeks and reads of libgsf over stdio, and a
    // message of this size costs little memory.
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (!ReadAtDescriptor(AFd, 0, bytes.data(), size_t(size)))
      throw TCompoundFileError("compound file: read of " + std::to_string(size) + " bytes failed");
    return OpenFromBytes(bytes);
  }
  const bool rootSiblings = CheckCompoundDirectory(size, [AFd](int64_t AOffset, void* ABuffer, size_t ACount) {
    return ReadAtDescriptor(AFd, AOffset, ABuffer, ACount);
  });
  // The directory was checked through the descriptor without loading the file; only the rare
  // root-sibling case pays for a whole read.
  if (rootSiblings) {
    // Rare damage that only a private copy can mend (see WithoutRootSiblings).
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (!ReadAtDescriptor(AFd, 0, bytes.data(), size_t(size)))
      throw TCompoundFileError("compound file: read of " + std::to_string(size) + " bytes failed");
    return OpenFromBytes(bytes);
  }
  // A file description of its own, so that reading does not move the caller's offset; a
  // duplicate of the descriptor where /proc is not there.
  const std::string path = "/proc/self/fd/" + std::to_string(AFd);
  int own = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // The fallback duplicate comes from F_DUPFD_CLOEXEC, so it is not inherited across exec.
  if (own < 0) own = ::fcntl(AFd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) throw TCompoundFileError("compound file: cannot open descriptor " + std::to_string(AFd));
  // When fdopen succeeds, the FILE owns the descriptor; when it fails, the descriptor is closed
  // here.
  FILE* file = ::fdopen(own, "rb");
  if (!file) {
    ::close(own);
    throw TCompoundFileError("compound file: cannot open descriptor " + std::to_string(AFd));
  }
  // Because FALSE is passed, the input closes the FILE when it is released; if the input cannot be
  // made, the FILE is closed here instead.
  GsfInput* input = gsf_input_stdio_new_FILE(path.c_str(), file, FALSE);  // closes the FILE
  if (!input) {
    std::fclose(file);
    throw TCompoundFileError("compound file: cannot read descriptor " + std::to_string(AFd));
  }
  GError* error = nullptr;
  GsfInfile* root = gsf_infile_msole_new(input, &error);
  g_object_unref(input);
  if (!root)
    throw TCompoundFileError("compound file of " + std::to_string(size) + " bytes: " + ErrorText(error).toStdString());
  if (error) g_error_free(error);
  // The bytes stay in the file, so an empty TCompoundData only gives the children a uniform owner;
  // the input keeps the file open while the root or any child lives.
  return TCompoundStorage(std::make_shared<const TCompoundData>(QByteArray()), root);
}

// A negative count from libgsf is reported as no elements.
int TCompoundStorage::ElementCount() const { return std::max(gsf_infile_num_children(FInfile), 0); }

QString TCompoundStorage::ElementName(int AIndex) const {
  const char* name = gsf_infile_name_by_index(FInfile, AIndex);
  return name ? QString::fromUtf8(name) : QString();
}

// The name is always filled in. When libgsf gives no child, neither Storage nor Stream is set, and
// Kind keeps its default. The child reference passes to the new wrapper, which releases it.
TCompoundStorage::TOpened TCompoundStorage::Open(int AIndex) const {
  TOpened opened;
  const char* name = gsf_infile_name_by_index(FInfile, AIndex);
  opened.Element.Name = name ? QString::fromUtf8(name) : QString();
  GsfInput* child = gsf_infile_child_by_index(FInfile, AIndex);
  if (!child) return opened;
  if (IsStorage(child)) {
    opened.Element.Kind = TStorageElementKind::Storage;
    opened.Storage.emplace(TCompoundStorage(FData, GSF_INFILE(child)));
  } else {
    opened.Element.Kind = TStorageElementKind::Stream;
    // A negative size from libgsf is reported as 0.
    opened.Element.Size = static_cast<uint64_t>(std::max<gsf_off_t>(gsf_input_size(child), 0));
    opened.Stream.emplace(TCompoundStream(FData, child));
  }
  return opened;
}

// This opens the child and discards the wrapper, so Elements pays for one child open per element.
TStorageElement TCompoundStorage::Element(int AIndex) const { return Open(AIndex).Element; }

QList<TStorageElement> TCompoundStorage::Elements() const {
  QList<TStorageElement> elements;
  const int count = ElementCount();
  elements.reserve(count);
  for (int i = 0; i < count; ++i) elements.append(Element(i));
  return elements;
}

// An index out of range, including -1 from IndexOf, gives nullopt; so does an element of the other
// kind, whose optional stays empty.
std::optional<TCompoundStorage> TCompoundStorage::OpenStorage(int AIndex) const {
  if (AIndex < 0 || AIndex >= ElementCount()) return std::nullopt;
  return std::move(Open(AIndex).Storage);
}

std::optional<TCompoundStream> TCompoundStorage::OpenStream(int AIndex) const {
  if (AIndex < 0 || AIndex >= ElementCount()) return std::nullopt;
  return std::move(Open(AIndex).Stream);
}

// Compares names byte for byte in UTF-8, case-sensitively, and returns the first match, or -1.
int TCompoundStorage::IndexOf(const QString& AName) const {
  const QByteArray name = AName.toUtf8();
  const int count = ElementCount();
  for (int i = 0; i < count; ++i) {
    const char* childName = gsf_infile_name_by_index(FInfile, i);
    if (childName && name == childName) return i;
  }
  return -1;
}

std::optional<TCompoundStorage> TCompoundStorage::OpenStorage(const QString& AName) const {
  return OpenStorage(IndexOf(AName));
}

std::optional<TCompoundStream> TCompoundStorage::OpenStream(const QString& AName) const {
  return OpenStream(IndexOf(AName));
}

// The id is all zero when the infile is not an msole one or libgsf has no class id for it.
TClassId TCompoundStorage::ClassId() const {
  TClassId id{};
  if (GSF_IS_INFILE_MSOLE(FInfile) && !gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(FInfile), id.data())) id = {};
  return id;
}

// ---- building compound files ----

struct TCompoundFileWriter::TNode {
  // IsStorage defaults to true, so the root and the nodes NodeAt creates are storages. Data is
  // used only by streams, and an all-zero ClassId is never written.
  QString Name;
  bool IsStorage = true;
  TClassId ClassId{};
  QByteArray Data;
  std::vector<std::unique_ptr<TNode>> Children;

  // Matches name and kind together, so a stream and a storage of the same name are distinct; the
  // search is linear.
  TNode* Child(const QString& AName, bool AStorage) {
    for (auto& child : Children)
      if (child->Name == AName && child->IsStorage == AStorage) return child.get();
    return nullptr;
  }
};

namespace {

using TNode = TCompoundFileWriter::TNode;

void CopyInto(const TCompoundStorage& ASource, TNode& ATarget, int ADepth = 0);

// Writes children depth first, in the order of Children. Each output is closed and released after
// its subtree or data is written; an empty stream gets no write call, only a close.
void WriteNode(GsfOutfile* AParent, const TNode& ANode) {
  for (const auto& child : ANode.Children) {
    GsfOutput* output = gsf_outfile_new_child(AParent, child->Name.toUtf8().constData(), child->IsStorage);
    if (!output) throw TCompoundFileError("compound file writer: cannot create element " + child->Name.toStdString());
    if (child->IsStorage) {
      // An all-zero class id is left unset in the output.
      if (child->ClassId != TClassId{})
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(output), child->ClassId.data());
      WriteNode(GSF_OUTFILE(output), *child);
    } else if (!child->Data.isEmpty() && !gsf_output_write(output, static_cast<size_t>(child->Data.size()),
                                                           reinterpret_cast<const guint8*>(child->Data.constData()))) {
      gsf_output_close(output);
      g_object_unref(output);
      throw TCompoundFileError("compound file writer: cannot write stream " + child->Name.toStdString());
    }
    gsf_output_close(output);
    g_object_unref(output);
  }
}

// The root is closed before the sink so that the msole writer finishes its output into the sink
// before the bytes are taken. On an exception, both objects are closed or released and the error
// is passed on.
QByteArray WriteTree(const TNode& ARoot) {
  InitGsf();
  GsfOutput* sink = gsf_output_memory_new();
  GsfOutfile* root = gsf_outfile_msole_new(sink);
  if (!root) {
    g_object_unref(sink);
    throw TCompoundFileError("compound file writer: cannot create a compound file");
  }
  try {
    if (ARoot.ClassId != TClassId{}) gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(root), ARoot.ClassId.data());
    WriteNode(root, ARoot);
  } catch (...) {
    gsf_output_close(GSF_OUTPUT(root));
    g_object_unref(root);
    g_object_unref(sink);
    throw;
  }
  gsf_output_close(GSF_OUTPUT(root));
  g_object_unref(root);
  gsf_output_close(sink);
  const auto* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
  // The bytes are copied before the sink is released, because the sink owns the buffer.
  QByteArray result(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(gsf_output_size(sink)));
  g_object_unref(sink);
  return result;
}

// Recursion is bounded: the directory check admits no deeper nesting than MaxStorageDepth.
void CopyInto(const TCompoundStorage& ASource, TNode& ATarget, int ADepth) {
  // This bound keeps a deeper tree from recursing further.
  if (ADepth > TCompoundLimits::MaxStorageDepth)
    throw TCompoundFileError("compound file copy: storages nested deeper than " +
                             std::to_string(TCompoundLimits::MaxStorageDepth) + " levels");
  ATarget.ClassId = ASource.ClassId();
  const int count = ASource.ElementCount();
  for (int i = 0; i < count; ++i) {
    // Storages recurse, and streams are read whole into memory, so the copied tree is held in
    // memory entirely; an element that opens as neither raises.
    auto opened = ASource.Open(i);
    auto node = std::make_unique<TNode>();
    node->Name = opened.Element.Name;
    if (opened.Storage) {
      CopyInto(*opened.Storage, *node, ADepth + 1);
    } else if (opened.Stream) {
      node->IsStorage = false;
      node->Data = opened.Stream->ReadAll();
    } else {
      throw TCompoundFileError("compound file copy: element " + std::to_string(i) + " (" +
                               opened.Element.Name.toStdString() + ") cannot be opened");
    }
    ATarget.Children.push_back(std::move(node));
  }
}

}  // namespace

// The result is a compound file of its own with the same names, order, class ids and stream bytes,
// built only after the whole tree has been read.
QByteArray TCompoundStorage::CopyToCompoundFile() const {
  TNode root;
  CopyInto(*this, root);
  return WriteTree(root);
}

TCompoundFileWriter::TCompoundFileWriter() : FRoot(std::make_unique<TNode>()) {}
TCompoundFileWriter::~TCompoundFileWriter() = default;

// Walks the path, creating any missing storage on the way; an empty path gives the root, and a
// stream with a path element's name is not reused as a storage.
TCompoundFileWriter::TNode& TCompoundFileWriter::NodeAt(const QStringList& APath) {
  TNode* node = FRoot.get();
  for (const QString& name : APath) {
    TNode* child = node->Child(name, true);
    if (!child) {
      node->Children.push_back(std::make_unique<TNode>());
      child = node->Children.back().get();
      child->Name = name;
    }
    node = child;
  }
  return *node;
}

// Creates the path as needed; a later call for the same path replaces the class id.
void TCompoundFileWriter::AddStorage(const QStringList& APath, const TClassId& AClassId) {
  NodeAt(APath).ClassId = AClassId;
}

// Each call appends a new stream node under the storage at APath; it does not look for an existing
// stream of the same name.
void TCompoundFileWriter::AddStream(const QStringList& APath, const QString& AName, const QByteArray& AData) {
  TNode& parent = NodeAt(APath);
  auto node = std::make_unique<TNode>();
  node->Name = AName;
  node->IsStorage = false;
  node->Data = AData;
  parent.Children.push_back(std::move(node));
}

void TCompoundFileWriter::SetRootClassId(const TClassId& AClassId) { FRoot->ClassId = AClassId; }

// The tree is only read, so Finish can be called again and gives the same bytes.
QByteArray TCompoundFileWriter::Finish() { return WriteTree(*FRoot); }

}  // namespace kavio::platform
