// SPDX-License-Identifier: GPL-3.0-or-later
#include "compound/CompoundDirectory.h"

#include "platform/Io.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_set>

namespace kavio::compound {

namespace {

using namespace cfb;

constexpr uint8_t CfbSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

using TKind = TCompoundFileError::TKind;
// Every refusal of the directory check leaves through here, with Directory as the default kind and
// an optional number.
[[noreturn]] void Refuse(const std::string& AText, TKind AKind = TKind::Directory, uint64_t AValue = 0) {
  throw TCompoundFileError(AKind, "compound file directory: " + AText, AValue);
}
[[noreturn]] void RefuseStream(uint32_t AId, const std::string& AText) {
  throw TCompoundFileError(TKind::Stream, "compound file stream " + std::to_string(AId) + ": " + AText, AId);
}

}  // namespace

bool cfb::ReadAtDescriptor(int AFd, int64_t AOffset, void* ABuffer, size_t ACount) {
  const ssize_t got = platform::ReadAllAt(AFd, AOffset, ABuffer, ACount);
  if (got < 0) return false;
  if (size_t(got) < ACount) {
    errno = 0;  // the file is shorter than asked: no error of the system
    return false;
  }
  return true;
}

// One directory entry in host byte order, its name ended at the first U+0000.
struct TEntryFacts {
  char16_t Name[32] = {};
  uint8_t NameUnits = 0;
  uint8_t Type = 0;
  uint32_t Left = NoStream, Right = NoStream, Child = NoStream;
  uint32_t Start = EndOfChain;
  uint64_t Size = 0;
};

// The name of an entry as libgsf reads it, so that both readers find the same elements: none
// for a length of 0 or beyond the field's 64 bytes; else the code units the length covers (a
// half one counts), up to the first U+0000; none when they are no valid UTF-16. libgsf also
// takes a name stored in 8 bits: the bytes up to a NUL byte at the last position the length
// covers, when they are valid UTF-8.
static void ReadName(const TDirectoryEntry& AEntry, TEntryFacts& AFacts) {
  AFacts.NameUnits = 0;
  const unsigned length = qFromLittleEndian(AEntry.NameLength);
  if (length == 0 || length > sizeof AEntry.Name) return;
  const auto* bytes = reinterpret_cast<const char*>(AEntry.Name);
  // The 8-bit form is tried only when the first zero byte is the last byte covered: a one-letter
  // UTF-16 name of length 2, bytes A then 0, decodes as UTF-8 to the same A, while a longer UTF-16
  // name has a zero byte at position 1 and falls through.
  if (const void* nul = std::memchr(bytes, 0, length); nul == bytes + length - 1 && length > 1) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = utf8.decode(QByteArrayView(bytes, length - 1));
    if (!utf8.hasError()) {
      // Up to 63 UTF-8 bytes can decode to more than 32 units, so the copy is clipped to the
      // field.
      const qsizetype units = std::min<qsizetype>(name.size(), 32);
      std::copy_n(name.utf16(), units, AFacts.Name);
      AFacts.NameUnits = uint8_t(units);
      return;
    }
  }
  unsigned n = 0;
  // The unit count rounds up: a length of 9 bytes covers 5 units; a ten-letter name stored with
  // length 22 stops at the U+0000 in unit 10.
  for (const unsigned units = (length + 1) / 2; n < units; ++n) {
    const char16_t unit = qFromLittleEndian(AEntry.Name[n]);
    if (unit == 0) break;
    AFacts.Name[n] = unit;
  }
  // A high surrogate counts only with a low one right after it; the pair is then skipped as one
  // character.
  for (unsigned i = 0; i < n; ++i) {
    const bool high = QChar::isHighSurrogate(AFacts.Name[i]);
    if (high && i + 1 < n && QChar::isLowSurrogate(AFacts.Name[i + 1])) {
      ++i;
    } else if (high || QChar::isLowSurrogate(AFacts.Name[i])) {
      return;  // an unpaired surrogate: no name
    }
  }
  AFacts.NameUnits = uint8_t(n);
}

// Its constructor throws on any failed check, so an existing TFile always holds a directory that
// passed ReadDirectory and CheckTrees.
class TCompoundDirectory::TFile {
 public:
  // Reads the header and the directory and checks them (see CheckCompoundDirectory).
  TFile(int64_t AFileSize, TReadAt AReadAt);

  bool RootHasSiblings() const { return FRootSiblings; }
  const TEntryFacts& Entry(uint32_t AId) const { return FEntries[AId]; }
  uint32_t EntryCount() const { return uint32_t(FEntries.size()); }
  QByteArray ReadStream(uint32_t AId) const;

  QByteArray Bytes;  // the whole file when it is read into memory

 private:
  // Sector 0 starts one sector into the file, after the header's place: with a shift of 9, sector
  // 3 lies at (3 + 1) × 512 = 2048.
  int64_t SectorOffset(uint32_t ASector) const { return (int64_t(ASector) + 1) << FShift; }
  uint32_t FatSectorAt(uint32_t AIndex) const;
  uint32_t NextSector(uint32_t ASector) const;
  // Extends AChain (which starts at AStart) until it holds ACount sectors; raises when the
  // chain ends first, leaves the file, or grows longer than the file has sectors.
  void ExtendChain(std::vector<uint32_t>& AChain, uint32_t AStart, size_t ACount, const char* AWhat) const;
  void ReadDirectory();
  void CheckTrees();
  bool ReadAt(int64_t AOffset, void* ABuffer, size_t ACount) const { return FReadAt(AOffset, ABuffer, ACount); }

  int64_t FFileSize;
  TReadAt FReadAt;
  THeader FHeader{};
  unsigned FShift = 9;
  int64_t FSectorSize = 512;
  int64_t FFileSectors = 0;  // sectors that lie wholly inside the file
  uint32_t FIdsPerSector = 128;
  bool FRootSiblings = false;
  std::vector<TEntryFacts> FEntries;
  // Sectors found so far: of the DIFAT chain, the root's chain (the mini stream) and the mini FAT.
  mutable std::vector<uint32_t> FDifatSectors;
  // Where the DIFAT walk continues; mutable like the caches here, because const lookups extend
  // them and later reads resume instead of starting over.
  mutable uint32_t FNextDifat = EndOfChain;
  mutable std::vector<uint32_t> FMiniStreamChain;
  mutable std::vector<uint32_t> FMiniFatChain;
};

TCompoundDirectory::TFile::TFile(int64_t AFileSize, TReadAt AReadAt)
    : FFileSize(AFileSize), FReadAt(std::move(AReadAt)) {
  // A file shorter than the 512-byte header, an unreadable header or a wrong signature all raise
  // NoHeader rather than a directory error.
  if (AFileSize < int64_t(sizeof FHeader) || !ReadAt(0, &FHeader, sizeof FHeader) ||
      std::memcmp(FHeader.Signature, CfbSignature, sizeof CfbSignature) != 0)
    throw TCompoundFileError(TKind::NoHeader,
                             "compound file of " + std::to_string(AFileSize) + " bytes: no compound-file header");
  FShift = qFromLittleEndian(FHeader.SectorShift);
  if (FShift < 7 || FShift > 16) Refuse("sector shift " + std::to_string(FShift) + " is not 7 to 16", TKind::Header);
  FSectorSize = int64_t(1) << FShift;
  // The header takes the first sector's place, hence the minus one: a 1600-byte file with 512-byte
  // sectors has 3 - 1 = 2 whole sectors.
  FFileSectors = AFileSize / FSectorSize - 1;
  FIdsPerSector = uint32_t(FSectorSize / 4);
  FNextDifat = qFromLittleEndian(FHeader.FirstDifatSector);
  // ReadDirectory must come first: CheckTrees walks the entries it fills.
  ReadDirectory();
  CheckTrees();
}

// The sector numbers of the FAT (MS-CFB 2.5): 109 in the header, the rest in the DIFAT chain,
// whose sectors are read only as far as a lookup needs them.
uint32_t TCompoundDirectory::TFile::FatSectorAt(uint32_t AIndex) const {
  if (AIndex < 109) return qFromLittleEndian(FHeader.Difat[AIndex]);
  // Each DIFAT sector's last slot links to the next, so 512-byte sectors hold 127 numbers: index
  // 300 lies in DIFAT sector (300 - 109) / 127 = 1, slot 64.
  const uint32_t perDifat = FIdsPerSector - 1;
  const uint32_t difatIndex = (AIndex - 109) / perDifat;
  while (FDifatSectors.size() <= difatIndex) {
    // Stops on a special sector value, a sector beyond the file, or more DIFAT sectors than the
    // header counts, which also bounds a loop.
    if (FNextDifat >= MaxRegularSector || int64_t(FNextDifat) >= FFileSectors ||
        FDifatSectors.size() >= qFromLittleEndian(FHeader.DifatSectorCount))
      Refuse("DIFAT chain ends before FAT sector " + std::to_string(AIndex), TKind::SectorTable);
    FDifatSectors.push_back(FNextDifat);
    uint32_t next = 0;
    if (!ReadAt(SectorOffset(FNextDifat) + int64_t(perDifat) * 4, &next, 4))
      Refuse("DIFAT sector " + std::to_string(FNextDifat) + " lies outside the file", TKind::SectorTable);
    FNextDifat = qFromLittleEndian(next);
  }
  uint32_t sector = 0;
  if (!ReadAt(SectorOffset(FDifatSectors[difatIndex]) + int64_t((AIndex - 109) % perDifat) * 4, &sector, 4))
    Refuse("DIFAT sector " + std::to_string(FDifatSectors[difatIndex]) + " lies outside the file", TKind::SectorTable);
  return qFromLittleEndian(sector);
}

uint32_t TCompoundDirectory::TFile::NextSector(uint32_t ASector) const {
  // With 128 ids per sector, sector 300's successor sits in FAT sector index 2, slot 44.
  const uint32_t fatSector = FatSectorAt(ASector / FIdsPerSector);
  uint32_t next = 0;
  if (fatSector >= MaxRegularSector ||
      !ReadAt(SectorOffset(fatSector) + int64_t(ASector % FIdsPerSector) * 4, &next, 4))
    Refuse("the FAT entry of sector " + std::to_string(ASector) + " lies outside the file", TKind::SectorTable);
  return qFromLittleEndian(next);
}

void TCompoundDirectory::TFile::ExtendChain(std::vector<uint32_t>& AChain, uint32_t AStart, size_t ACount,
                                            const char* AWhat) const {
  // Resumes from the chain's last sector, so a cached chain that is already long enough costs no
  // reads.
  while (AChain.size() < ACount) {
    const uint32_t sector = AChain.empty() ? AStart : NextSector(AChain.back());
    if (sector >= MaxRegularSector || int64_t(sector) >= FFileSectors)
      throw TCompoundFileError(TKind::SectorTable, std::string("compound file: ") + AWhat + " ends at sector " +
                                                       std::to_string(AChain.size()) + " (" + std::to_string(sector) +
                                                       ")");
    // No sector set is kept: a chain longer than the file's sector count must repeat a sector,
    // which catches loops.
    if (int64_t(AChain.size()) >= FFileSectors)
      throw TCompoundFileError(TKind::SectorTable, std::string("compound file: ") + AWhat + " is longer than the file");
    AChain.push_back(sector);
  }
}

// The directory's sector chain, read whole: it is bounded by MaxEntries.
void TCompoundDirectory::TFile::ReadDirectory() {
  const uint32_t entriesPerSector = uint32_t(FSectorSize / sizeof(TDirectoryEntry));
  const uint32_t maxSectors = (TCompoundLimits::MaxEntries + 1 + entriesPerSector - 1) / entriesPerSector +
                              1;  // the root and some unused slack
  std::vector<uint32_t> chain;
  std::unordered_set<uint32_t> inChain;
  for (uint32_t sector = qFromLittleEndian(FHeader.FirstDirectorySector); sector != EndOfChain;
       sector = NextSector(sector)) {
    if (sector >= MaxRegularSector || int64_t(sector) >= FFileSectors)
      Refuse("directory sector " + std::to_string(chain.size()) + " is " + std::to_string(sector) + ", outside the " +
             std::to_string(FFileSectors) + " sectors of the file");
    // The set catches a loop on the first repeated sector and names that sector as the error's
    // value.
    if (!inChain.insert(sector).second)
      Refuse("the directory's sector chain returns to sector " + std::to_string(sector), TKind::DirectoryLoop, sector);
    // Bounds the read to 2 × maxSectors sectors, so a long but loop-free chain cannot make raw
    // arbitrarily large.
    if (chain.size() >= 2 * maxSectors)
      Refuse("the directory is longer than " + std::to_string(chain.size()) + " sectors");
    chain.push_back(sector);
  }
  if (chain.empty()) Refuse("no directory sector");

  // Runs of consecutive sectors are read with one read each.
  std::vector<TDirectoryEntry> raw(chain.size() * entriesPerSector);
  // A chain of 5, 6, 7, 10 takes two reads: three sectors from 5 into slot 0 onward, then sector
  // 10 into slot 3 × entriesPerSector.
  for (size_t first = 0; first < chain.size();) {
    size_t last = first;
    while (last + 1 < chain.size() && chain[last + 1] == chain[last] + 1) ++last;
    if (!ReadAt(SectorOffset(chain[first]), &raw[first * entriesPerSector], size_t(last - first + 1) * FSectorSize))
      Refuse("directory sector " + std::to_string(chain[first]) + " lies outside the file");
    first = last + 1;
  }
  const bool version3 = qFromLittleEndian(FHeader.MajorVersion) == 3;
  // One fact per slot, unused ones included, so an entry's id is its index in the directory.
  FEntries.resize(raw.size());
  for (size_t id = 0; id < raw.size(); ++id) {
    const TDirectoryEntry& entry = raw[id];
    TEntryFacts& facts = FEntries[id];
    ReadName(entry, facts);
    facts.Type = entry.ObjectType;
    facts.Left = qFromLittleEndian(entry.LeftSibling);
    facts.Right = qFromLittleEndian(entry.RightSibling);
    facts.Child = qFromLittleEndian(entry.Child);
    facts.Start = qFromLittleEndian(entry.StartSector);
    // MS-CFB 2.6.3: in a version 3 file the upper 32 bits of the size may hold anything.
    const uint64_t size = qFromLittleEndian(entry.StreamSize);
    // A version 3 size of 0x100000010 becomes 16; other versions keep all 64 bits.
    facts.Size = version3 ? (size & 0xFFFFFFFFu) : size;
  }
}

// Every tree once, with an explicit stack; an entry reached twice is a loop or a shared subtree,
// both damage.
void TCompoundDirectory::TFile::CheckTrees() {
  const uint32_t entryCount = EntryCount();
  // Entry 0 always exists: the chain is non-empty and even a 128-byte sector holds one entry.
  const TEntryFacts& root = FEntries[0];
  if (root.Type != RootObject) Refuse("entry 0 is of type " + std::to_string(root.Type) + ", not root");
  // Only noted: the walk below never follows the root's own sibling links.
  FRootSiblings = root.Left != NoStream || root.Right != NoStream;

  struct TVisit {
    uint32_t Id;
    uint32_t Storage;  // ordinal of the storage whose tree holds the entry
    int StorageDepth;
    int TreeDepth;
  };
  std::vector<uint8_t> seen(entryCount, 0);
  // Entry counts per storage ordinal; ordinal 0 is the root, and each storage with a child adds
  // one.
  std::vector<uint32_t> perStorage{0};
  std::vector<TVisit> stack;
  // Marking the root seen turns any link back to entry 0 into a refusal for reaching it twice.
  seen[0] = 1;
  // The root's child starts at storage depth 1 and tree depth 1; a root without a child passes
  // with nothing to walk.
  if (root.Child != NoStream) stack.push_back({root.Child, 0, 1, 1});
  uint32_t total = 1;
  while (!stack.empty()) {
    const TVisit visit = stack.back();
    stack.pop_back();
    // Checked before indexing seen, since links are raw values from the file.
    if (visit.Id >= entryCount)
      Refuse("a link to entry " + std::to_string(visit.Id) + ", beyond the " + std::to_string(entryCount) +
             " entries of the directory");
    if (seen[visit.Id]) Refuse("entry " + std::to_string(visit.Id) + " is reached twice");
    seen[visit.Id] = 1;
    if (++total > TCompoundLimits::MaxEntries)
      Refuse("more than " + std::to_string(TCompoundLimits::MaxEntries) + " entries", TKind::Limits);
    if (++perStorage[visit.Storage] > TCompoundLimits::MaxEntriesPerStorage)
      Refuse("a storage with more than " + std::to_string(TCompoundLimits::MaxEntriesPerStorage) + " elements",
             TKind::Limits);
    if (visit.TreeDepth > TCompoundLimits::MaxTreeDepth)
      Refuse("entry " + std::to_string(visit.Id) + " lies " + std::to_string(visit.TreeDepth) + " links deep",
             TKind::Limits);
    const TEntryFacts& entry = FEntries[visit.Id];
    // Unused entries and a second root are refused once reachable; unreachable slots are never
    // examined.
    if (entry.Type != StorageObject && entry.Type != StreamObject)
      Refuse("entry " + std::to_string(visit.Id) + " of type " + std::to_string(entry.Type) + " inside a storage");
    // Siblings belong to the same storage and nesting level, one link deeper in the tree.
    for (const uint32_t sibling : {entry.Left, entry.Right})
      if (sibling != NoStream) stack.push_back({sibling, visit.Storage, visit.StorageDepth, visit.TreeDepth + 1});
    // A stream's Child link is ignored; only a storage opens a new per-storage count.
    if (entry.Type == StorageObject && entry.Child != NoStream) {
      if (visit.StorageDepth + 1 > TCompoundLimits::MaxStorageDepth)
        Refuse("storages nested deeper than " + std::to_string(TCompoundLimits::MaxStorageDepth) + " levels",
               TKind::Limits);
      perStorage.push_back(0);
      stack.push_back({entry.Child, uint32_t(perStorage.size() - 1), visit.StorageDepth + 1, visit.TreeDepth + 1});
    }
  }
}

QByteArray TCompoundDirectory::TFile::ReadStream(uint32_t AId) const {
  if (AId == 0 || AId >= EntryCount() || FEntries[AId].Type != StreamObject) RefuseStream(AId, "no stream");
  const TEntryFacts& entry = FEntries[AId];
  if (entry.Size == 0) return {};
  // Refused before the buffer is allocated, so a damaged size cannot ask for more memory than the
  // file has bytes.
  if (int64_t(entry.Size) > FFileSize)
    RefuseStream(AId, std::to_string(entry.Size) + " bytes, more than the file's " + std::to_string(FFileSize));
  QByteArray bytes(qsizetype(entry.Size), Qt::Uninitialized);
  char* out = bytes.data();
  std::vector<uint32_t> chain;
  // Sorts a copy, so chain keeps its reading order; a repeated sector shows up as two adjacent
  // equal values.
  const auto noReuse = [AId](std::vector<uint32_t> AChain) {
    std::sort(AChain.begin(), AChain.end());
    if (const auto twice = std::adjacent_find(AChain.begin(), AChain.end()); twice != AChain.end())
      RefuseStream(AId, "its sector chain returns to sector " + std::to_string(*twice));
  };

  // Sizes at or above the header's cutoff use the FAT; smaller ones use the mini FAT.
  if (entry.Size >= qFromLittleEndian(FHeader.MiniStreamCutoff)) {
    // A regular stream: its own chain in the FAT.
    const size_t count = size_t((entry.Size + uint64_t(FSectorSize) - 1) >> FShift);
    ExtendChain(chain, entry.Start, count, "a stream's chain");
    noReuse(chain);
    for (size_t i = 0; i < count; ++i) {
      // Only the last sector is read in part: 1000 - 512 = 488 bytes in the example above.
      const size_t part = size_t(std::min<uint64_t>(uint64_t(FSectorSize), entry.Size - uint64_t(i) * FSectorSize));
      if (!ReadAt(SectorOffset(chain[i]), out + i * FSectorSize, part))
        RefuseStream(AId, "sector " + std::to_string(chain[i]) + " lies outside the file");
    }
    return bytes;
  }

  // A small stream: its chain in the mini FAT, its sectors in the mini stream, which is the
  // root's stream (MS-CFB 2.4).
  const unsigned miniShift = qFromLittleEndian(FHeader.MiniSectorShift);
  if (miniShift > FShift || miniShift < 2) RefuseStream(AId, "mini sector shift " + std::to_string(miniShift));
  const int64_t miniSize = int64_t(1) << miniShift;
  const uint64_t miniStreamSize = FEntries[0].Size;
  // A 100-byte stream with 64-byte mini sectors needs 2 of them.
  const size_t count = size_t((entry.Size + uint64_t(miniSize) - 1) >> miniShift);
  const uint32_t miniFatStart = qFromLittleEndian(FHeader.FirstMiniFatSector);
  for (uint32_t mini = entry.Start; chain.size() < count;) {
    // The whole mini sector must lie inside the root's mini stream: with 64-byte mini sectors and
    // 256 bytes, sector 3 passes, sector 4 does not.
    if (mini >= MaxRegularSector || (uint64_t(mini) + 1) << miniShift > miniStreamSize)
      RefuseStream(AId, "mini sector " + std::to_string(mini) + " lies outside the mini stream of " +
                            std::to_string(miniStreamSize) + " bytes");
    chain.push_back(mini);
    // Stops before reading the last sector's mini FAT entry, which the stream does not need.
    if (chain.size() == count) break;
    // Mini sector 200 has its entry at byte 800 of the mini FAT: with 512-byte sectors, in its
    // sector 1 at offset 288.
    const uint64_t at = uint64_t(mini) * 4;  // its entry in the mini FAT
    // The mini FAT chain is cached across calls and grown only as far as this entry.
    ExtendChain(FMiniFatChain, miniFatStart, size_t(at >> FShift) + 1, "the mini FAT");
    uint32_t next = 0;
    if (!ReadAt(SectorOffset(FMiniFatChain[size_t(at >> FShift)]) + int64_t(at & uint64_t(FSectorSize - 1)), &next, 4))
      RefuseStream(AId, "the mini FAT lies outside the file");
    mini = qFromLittleEndian(next);
  }
  noReuse(chain);
  for (size_t i = 0; i < count; ++i) {
    // Mini sector 10 of 64 bytes starts at byte 640 of the mini stream: its sector 1, offset 128,
    // with 512-byte sectors.
    const uint64_t at = uint64_t(chain[i]) << miniShift;  // in the mini stream
    // The mini stream's chain starts at the root entry's start sector and is cached across
    // streams.
    ExtendChain(FMiniStreamChain, FEntries[0].Start, size_t(at >> FShift) + 1, "the mini stream");
    const size_t part = size_t(std::min<uint64_t>(uint64_t(miniSize), entry.Size - uint64_t(i) * miniSize));
    if (!ReadAt(SectorOffset(FMiniStreamChain[size_t(at >> FShift)]) + int64_t(at & uint64_t(FSectorSize - 1)),
                out + i * miniSize, part))
      RefuseStream(AId, "mini sector " + std::to_string(chain[i]) + " lies outside the file");
  }
  return bytes;
}

bool CheckCompoundDirectory(int64_t AFileSize, const TReadAt& AReadAt) {
  // Builds a TFile only for its constructor's checks and then discards it; failures leave as
  // TCompoundFileError.
  return TCompoundDirectory::TFile(AFileSize, AReadAt).RootHasSiblings();
}

// ---- TCompoundDirectory ----

TCompoundDirectory::TCompoundDirectory(std::unique_ptr<TFile> AFile) : FFile(std::move(AFile)) {}
// Defaulted here, where TFile is complete, because the unique_ptr's deleter needs its full type.
TCompoundDirectory::TCompoundDirectory(TCompoundDirectory&&) noexcept = default;
TCompoundDirectory& TCompoundDirectory::operator=(TCompoundDirectory&&) noexcept = default;
TCompoundDirectory::~TCompoundDirectory() = default;

TCompoundDirectory TCompoundDirectory::OpenFromBytes(const QByteArray& ABytes) {
  const char* data = ABytes.constData();
  const int64_t size = ABytes.size();
  // The lambda captures the raw data pointer and size; Bytes below keeps that data alive.
  auto file = std::make_unique<TFile>(size, [data, size](int64_t AOffset, void* ABuffer, size_t ACount) {
    // AOffset + ACount is never computed: an offset past the end or a count beyond the rest fails
    // instead of overflowing.
    if (AOffset < 0 || AOffset > size || int64_t(ACount) > size - AOffset) return false;
    std::memcpy(ABuffer, data + AOffset, ACount);
    return true;
  });
  file->Bytes = ABytes;  // shares the data the reads above point into
  return TCompoundDirectory(std::move(file));
}

TCompoundDirectory TCompoundDirectory::OpenFromDescriptor(int AFd) {
  struct stat info {};
  // fstat's own errno, or EINVAL for a descriptor that is not a regular file.
  const int statError = ::fstat(AFd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EINVAL;
  if (statError != 0)
    throw TCompoundFileError(
        TKind::Read, "compound file: descriptor " + std::to_string(AFd) + " is no readable regular file", 0, statError);
  const int64_t size = info.st_size;
  if (size <= SmallFileBytes) {
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (!ReadAtDescriptor(AFd, 0, bytes.data(), size_t(size)))
      throw TCompoundFileError(TKind::Read, "compound file: read of " + std::to_string(size) + " bytes failed", 0,
                               errno);
    return OpenFromBytes(bytes);
  }
  return TCompoundDirectory(std::make_unique<TFile>(size, [AFd](int64_t AOffset, void* ABuffer, size_t ACount) {
    return ReadAtDescriptor(AFd, AOffset, ABuffer, ACount);
  }));
}

std::vector<TCompoundDirectory::TElement> TCompoundDirectory::Elements(uint32_t AStorage) const {
  std::vector<TElement> elements;
  if (AStorage >= FFile->EntryCount()) return elements;
  const TEntryFacts& storage = FFile->Entry(AStorage);
  if (storage.Type != StorageObject && storage.Type != RootObject) return elements;
  // The tree was checked when the file was opened: no loops, every link inside the directory.
  std::vector<uint32_t> stack;
  if (storage.Child != NoStream) stack.push_back(storage.Child);
  while (!stack.empty()) {
    const uint32_t id = stack.back();
    stack.pop_back();
    const TEntryFacts& entry = FFile->Entry(id);
    TElement element;
    element.Id = id;
    if (entry.Type == StreamObject) {
      element.Kind = TStorageElementKind::Stream;
      element.Size = entry.Size;
    } else if (entry.Type == StorageObject) {
      element.Kind = TStorageElementKind::Storage;
    }
    elements.push_back(element);
    // Only sibling links are followed; the contents of a child storage are not listed here.
    if (entry.Left != NoStream) stack.push_back(entry.Left);
    if (entry.Right != NoStream) stack.push_back(entry.Right);
  }
  // libgsf's order: by length, then code unit by code unit of the upper-case form.
  const auto upper = [](char16_t AUnit) {
    // ASCII letters are folded directly; other units go through QChar::toUpper.
    if (AUnit < 0x80) return AUnit >= u'a' && AUnit <= u'z' ? char16_t(AUnit - 0x20) : AUnit;
    return char16_t(QChar(AUnit).toUpper().unicode());
  };
  std::sort(elements.begin(), elements.end(), [&](const TElement& ALeft, const TElement& ARight) {
    const TEntryFacts& left = FFile->Entry(ALeft.Id);
    const TEntryFacts& right = FFile->Entry(ARight.Id);
    // Length comes first, so "Zz" sorts before "abc"; "A" and "b" compare as A and B, so "A" comes
    // first.
    if (left.NameUnits != right.NameUnits) return left.NameUnits < right.NameUnits;
    for (unsigned i = 0; i < left.NameUnits; ++i)
      if (const char16_t l = upper(left.Name[i]), r = upper(right.Name[i]); l != r) return l < r;
    return ALeft.Id < ARight.Id;  // equal names (damage): in directory order
  });
  return elements;
}

QStringView TCompoundDirectory::Name(uint32_t AId) const {
  if (AId >= FFile->EntryCount()) return {};
  const TEntryFacts& entry = FFile->Entry(AId);
  // Points into the TFile's entry, so it lives as long as the directory's file.
  return QStringView(entry.Name, entry.NameUnits);
}

QByteArray TCompoundDirectory::ReadStream(uint32_t AId) const { return FFile->ReadStream(AId); }

}  // namespace kavio::compound
