// SPDX-License-Identifier: GPL-3.0-or-later
#include "CraftedCfb.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QtEndian>
#include <cstring>

namespace kavio::tools {

namespace {

// Sector n starts at byte (n + 1) × 512, because the 512-byte header fills the first sector-sized
// slot of the file.
constexpr int64_t SectorSize = 512;
constexpr int64_t MiniSectorSize = 64;
// Streams of at least 4096 bytes get sectors of their own; shorter non-empty ones are packed into
// the mini stream in 64-byte mini sectors.
constexpr int64_t MiniStreamCutoff = 4096;
// One FAT, mini FAT or DIFAT sector holds 128 four-byte sector ids; one directory sector holds
// four 128-byte entries.
constexpr uint32_t IdsPerSector = SectorSize / 4;
constexpr uint32_t EntriesPerSector = SectorSize / 128;
constexpr uint32_t EndOfChain = 0xFFFFFFFE;
constexpr uint32_t FatSect = 0xFFFFFFFD;
constexpr uint32_t DifatSect = 0xFFFFFFFC;
constexpr uint32_t FreeSect = 0xFFFFFFFF;

// Rounds up: Sectors(513, 512) is 2, Sectors(512, 512) is 1, Sectors(0, 512) is 0.
int64_t Sectors(int64_t ABytes, int64_t AUnit) { return (ABytes + AUnit - 1) / AUnit; }

void Put32(QByteArray& ABytes, qsizetype AOffset, uint32_t AValue) { qToLittleEndian(AValue, ABytes.data() + AOffset); }

// A chain of ACount sectors from AFirst in the FAT (or mini FAT).
void Chain(std::vector<uint32_t>& AFat, uint32_t AFirst, int64_t ACount) {
  // Links ACount consecutive sectors: with AFirst 5 and ACount 3, fat[5] is 6, fat[6] is 7 and
  // fat[7] is EndOfChain; a count of 0 writes nothing. The table must already be large enough.
  for (int64_t i = 0; i < ACount; ++i)
    AFat[size_t(AFirst + i)] = i + 1 < ACount ? uint32_t(AFirst + i + 1) : EndOfChain;
}

}  // namespace

// Entry 0 is the root (type 5); FLastChild runs parallel to FEntries and holds the last element
// added to each storage.
TCraftedCfb::TCraftedCfb() {
  TCfbEntry root;
  root.Name = QStringLiteral("Root Entry");
  root.Type = 5;
  FEntries.push_back(root);
  FLastChild.push_back(CfbNoStream);
}

// The first element of a storage becomes its Child, each later one the Right of the previous, so
// every storage starts as a right-leaning chain. AParent must be an existing id.
uint32_t TCraftedCfb::Add(uint32_t AParent, TCfbEntry AEntry) {
  const auto id = uint32_t(FEntries.size());
  FEntries.push_back(std::move(AEntry));
  FLastChild.push_back(CfbNoStream);
  if (FLastChild[AParent] == CfbNoStream)
    FEntries[AParent].Child = id;
  else
    FEntries[FLastChild[AParent]].Right = id;
  FLastChild[AParent] = id;
  return id;
}

uint32_t TCraftedCfb::AddStorage(uint32_t AParent, const QString& AName) {
  TCfbEntry entry;
  entry.Name = AName;
  entry.Type = 1;
  return Add(AParent, entry);
}

uint32_t TCraftedCfb::AddStream(uint32_t AParent, const QString& AName, const QByteArray& AData) {
  TCfbEntry entry;
  entry.Name = AName;
  entry.Type = 2;
  entry.Data = AData;
  return Add(AParent, entry);
}

// Data stays empty; Size() reports ASize, and Write never holds or writes the bytes of a large
// sparse stream.
uint32_t TCraftedCfb::AddSparseStream(uint32_t AParent, const QString& AName, int64_t ASize) {
  TCfbEntry entry;
  entry.Name = AName;
  entry.Type = 2;
  entry.SparseSize = ASize;
  return Add(AParent, entry);
}

void TCraftedCfb::Balance(uint32_t AParent) {
  std::vector<uint32_t> children;
  // Walks the current Child and Right links in order; the walk ends only at CfbNoStream, so the
  // chain must not loop.
  for (uint32_t id = FEntries[AParent].Child; id != CfbNoStream; id = FEntries[id].Right) children.push_back(id);
  // Iteratively: each range's middle element is the root of the range.
  struct TRange {
    size_t Begin, End;
    uint32_t* Link;
  };
  // Each range carries the link that receives its root; the pointers stay valid because FEntries
  // does not grow here.
  std::vector<TRange> stack{{0, children.size(), &FEntries[AParent].Child}};
  while (!stack.empty()) {
    const TRange range = stack.back();
    stack.pop_back();
    if (range.Begin >= range.End) {
      *range.Link = CfbNoStream;
      continue;
    }
    // With five children, index 2 becomes the root, 1 and 4 its subtrees' roots, then 0 and 3;
    // empty ranges set their link to CfbNoStream, overwriting the old Right links.
    const size_t middle = (range.Begin + range.End) / 2;
    TCfbEntry& entry = FEntries[children[middle]];
    *range.Link = children[middle];
    stack.push_back({range.Begin, middle, &entry.Left});
    stack.push_back({middle + 1, range.End, &entry.Right});
  }
}

void TCraftedCfb::Write(QIODevice& ADevice) const {
  // Small streams go into the mini stream, the others get sectors of their own.
  QByteArray miniStream;
  // The first sector per entry: a mini sector index for short streams, a regular sector for large
  // ones, EndOfChain for the rest.
  std::vector<int64_t> start(FEntries.size(), EndOfChain);
  for (size_t i = 1; i < FEntries.size(); ++i) {
    const TCfbEntry& entry = FEntries[i];
    if (entry.Type != 2 || entry.Size() == 0 || entry.Size() >= MiniStreamCutoff) continue;
    // The mini stream is always padded to whole mini sectors, so its size divided by 64 is the
    // next free index.
    start[i] = miniStream.size() / MiniSectorSize;
    miniStream += entry.SparseSize >= 0 ? QByteArray(qsizetype(entry.SparseSize), '\0') : entry.Data;
    // A 100-byte stream is padded to 128, so the next short stream starts at mini sector 2.
    miniStream.resize(Sectors(miniStream.size(), MiniSectorSize) * MiniSectorSize, '\0');
  }
  const int64_t miniSectors = miniStream.size() / MiniSectorSize;
  const int64_t dirSectors = Sectors(int64_t(FEntries.size()), EntriesPerSector);
  const int64_t miniFatSectors = Sectors(miniSectors, IdsPerSector);
  const int64_t miniStreamSectors = Sectors(miniStream.size(), SectorSize);
  // Layout: directory, mini FAT, mini stream, large streams, then FAT and DIFAT.
  int64_t next = 0;
  const int64_t dirStart = next;
  next += dirSectors;
  const int64_t miniFatStart = next;
  next += miniFatSectors;
  const int64_t miniStreamStart = next;
  next += miniStreamSectors;
  // Large streams, sparse ones included, get consecutive sectors after the mini stream.
  for (size_t i = 1; i < FEntries.size(); ++i) {
    const TCfbEntry& entry = FEntries[i];
    if (entry.Type != 2 || entry.Size() < MiniStreamCutoff) continue;
    start[i] = next;
    next += Sectors(entry.Size(), SectorSize);
  }
  const int64_t dataSectors = next;
  int64_t fatSectors = 0, difatSectors = 0;
  // The FAT must also describe its own and the DIFAT's sectors, so the counts are repeated until
  // they settle; with 1000 data sectors the first pass gives 8 FAT sectors, and Sectors(1008, 128)
  // is still 8, so it stops. Beyond 109 FAT sectors, each DIFAT sector lists 127 more.
  for (;;) {
    const int64_t fat = Sectors(dataSectors + fatSectors + difatSectors, IdsPerSector);
    const int64_t difat = fat > 109 ? Sectors(fat - 109, IdsPerSector - 1) : 0;
    if (fat == fatSectors && difat == difatSectors) break;
    fatSectors = fat;
    difatSectors = difat;
  }
  const int64_t fatStart = dataSectors, difatStart = dataSectors + fatSectors;
  const int64_t totalSectors = difatStart + difatSectors;

  // Unused entries at the end of the last FAT sector stay FreeSect.
  std::vector<uint32_t> fat(size_t(fatSectors * IdsPerSector), FreeSect);
  Chain(fat, uint32_t(dirStart), dirSectors);
  // Replaces the directory chain's EndOfChain with a link back to its first sector.
  if (LoopDirectoryChain) fat[size_t(dirStart + dirSectors - 1)] = uint32_t(dirStart);
  Chain(fat, uint32_t(miniFatStart), miniFatSectors);
  Chain(fat, uint32_t(miniStreamStart), miniStreamSectors);
  for (size_t i = 1; i < FEntries.size(); ++i)
    if (FEntries[i].Type == 2 && FEntries[i].Size() >= MiniStreamCutoff)
      Chain(fat, uint32_t(start[i]), Sectors(FEntries[i].Size(), SectorSize));
  for (int64_t i = 0; i < fatSectors; ++i) fat[size_t(fatStart + i)] = FatSect;
  for (int64_t i = 0; i < difatSectors; ++i) fat[size_t(difatStart + i)] = DifatSect;
  std::vector<uint32_t> miniFat(size_t(miniFatSectors * IdsPerSector), FreeSect);
  for (size_t i = 1; i < FEntries.size(); ++i)
    if (FEntries[i].Type == 2 && FEntries[i].Size() > 0 && FEntries[i].Size() < MiniStreamCutoff)
      Chain(miniFat, uint32_t(start[i]), Sectors(FEntries[i].Size(), MiniSectorSize));

  // Seeking past the current end leaves gaps, which is how sparse streams become holes in a file.
  const auto writeAt = [&ADevice](int64_t ASector, const QByteArray& ABytes) {
    ADevice.seek((ASector + 1) * SectorSize);
    ADevice.write(ABytes);
  };
  const auto idsBytes = [](const uint32_t* AIds, size_t ACount) {
    QByteArray bytes(qsizetype(ACount * 4), '\0');
    for (size_t i = 0; i < ACount; ++i) Put32(bytes, qsizetype(i * 4), AIds[i]);
    return bytes;
  };

  QByteArray header(SectorSize, '\0');
  const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(header.data(), signature, 8);
  // Minor version 0x3E, major version 3, byte order mark 0xFFFE, sector shift 9 (512 bytes) and
  // mini sector shift 6 (64 bytes).
  qToLittleEndian<uint16_t>(0x003E, header.data() + 0x18);
  qToLittleEndian<uint16_t>(3, header.data() + 0x1A);
  qToLittleEndian<uint16_t>(0xFFFE, header.data() + 0x1C);
  qToLittleEndian<uint16_t>(9, header.data() + 0x1E);
  qToLittleEndian<uint16_t>(6, header.data() + 0x20);
  Put32(header, 0x2C, uint32_t(fatSectors));
  Put32(header, 0x30, uint32_t(dirStart));
  Put32(header, 0x38, uint32_t(MiniStreamCutoff));
  // With no mini FAT or DIFAT sectors the start fields are EndOfChain rather than a sector number.
  Put32(header, 0x3C, miniFatSectors ? uint32_t(miniFatStart) : EndOfChain);
  Put32(header, 0x40, uint32_t(miniFatSectors));
  Put32(header, 0x44, difatSectors ? uint32_t(difatStart) : EndOfChain);
  Put32(header, 0x48, uint32_t(difatSectors));
  // The header holds the first 109 FAT sector ids; the rest are in DIFAT sectors.
  for (int64_t i = 0; i < 109; ++i) Put32(header, 0x4C + i * 4, i < fatSectors ? uint32_t(fatStart + i) : FreeSect);
  ADevice.seek(0);
  ADevice.write(header);

  QByteArray directory(dirSectors * SectorSize, '\0');
  for (size_t i = 0; i < size_t(dirSectors * EntriesPerSector); ++i) {
    char* at = directory.data() + i * 128;
    // Padding entries beyond the last real one keep zero fields but get CfbNoStream in their Left,
    // Right and Child links.
    if (i >= FEntries.size()) {
      for (const int offset : {68, 72, 76}) qToLittleEndian<uint32_t>(CfbNoStream, at + offset);
      continue;
    }
    const TCfbEntry& entry = FEntries[i];
    // At most 31 UTF-16 units, so the zero terminator still fits in the 64-byte name field; the
    // length counts it in bytes, so "Root Entry" gives 22.
    const QString name = entry.Name.left(31);
    for (qsizetype c = 0; c < name.size(); ++c) qToLittleEndian<uint16_t>(name[c].unicode(), at + c * 2);
    qToLittleEndian<uint16_t>(uint16_t((name.size() + 1) * 2), at + 64);
    at[66] = char(entry.Type);
    at[67] = 1;  // black
    qToLittleEndian<uint32_t>(entry.Left, at + 68);
    qToLittleEndian<uint32_t>(entry.Right, at + 72);
    qToLittleEndian<uint32_t>(entry.Child, at + 76);
    // The root's start and size describe the mini stream; a stream's start is a mini or regular
    // sector according to its size.
    if (entry.Type == 5) {
      qToLittleEndian<uint32_t>(miniStreamSectors ? uint32_t(miniStreamStart) : EndOfChain, at + 116);
      qToLittleEndian<uint64_t>(uint64_t(miniStream.size()), at + 120);
    } else if (entry.Type == 2) {
      qToLittleEndian<uint32_t>(entry.Size() ? uint32_t(start[i]) : EndOfChain, at + 116);
      qToLittleEndian<uint64_t>(uint64_t(entry.Size()), at + 120);
    }
  }
  writeAt(dirStart, directory);
  if (miniFatSectors) writeAt(miniFatStart, idsBytes(miniFat.data(), miniFat.size()));
  if (miniStreamSectors) writeAt(miniStreamStart, miniStream);
  // Only large streams with real data are written; sparse ones leave their sectors unwritten.
  for (size_t i = 1; i < FEntries.size(); ++i)
    if (FEntries[i].Type == 2 && FEntries[i].SparseSize < 0 && FEntries[i].Size() >= MiniStreamCutoff)
      writeAt(start[i], FEntries[i].Data);
  writeAt(fatStart, idsBytes(fat.data(), fat.size()));
  // Each DIFAT sector lists 127 FAT sector ids and links its last slot to the next DIFAT sector,
  // or EndOfChain for the last one.
  for (int64_t d = 0; d < difatSectors; ++d) {
    std::vector<uint32_t> ids(IdsPerSector, FreeSect);
    for (uint32_t k = 0; k + 1 < IdsPerSector; ++k) {
      const int64_t fatIndex = 109 + d * (IdsPerSector - 1) + k;
      if (fatIndex < fatSectors) ids[k] = uint32_t(fatStart + fatIndex);
    }
    ids[IdsPerSector - 1] = d + 1 < difatSectors ? uint32_t(difatStart + d + 1) : EndOfChain;
    writeAt(difatStart + d, idsBytes(ids.data(), ids.size()));
  }
  // Sectors of sparse streams at the end of the file are holes too: the FAT comes last.
  (void)totalSectors;
}

QByteArray TCraftedCfb::Bytes() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // ReadWrite lets Write seek back to offset 0 for the header after the buffer has been written.
  buffer.open(QIODevice::ReadWrite);
  Write(buffer);
  return bytes;
}

namespace {

// Little-endian UTF-16 with no terminator.
QByteArray Utf16(const QString& AText) {
  QByteArray bytes(AText.size() * 2, '\0');
  for (qsizetype i = 0; i < AText.size(); ++i) qToLittleEndian<uint16_t>(AText[i].unicode(), bytes.data() + i * 2);
  return bytes;
}

// A 16-byte property entry: type, id, flags 6 and an eight-byte value.
QByteArray Entry(uint16_t AType, uint16_t AId, uint64_t AValue) {
  QByteArray entry(16, '\0');
  qToLittleEndian<uint16_t>(AType, entry.data());
  qToLittleEndian<uint16_t>(AId, entry.data() + 2);
  qToLittleEndian<uint32_t>(6, entry.data() + 4);  // readable, writable
  qToLittleEndian<uint64_t>(AValue, entry.data() + 8);
  return entry;
}

// The message's subject, sender and date as value streams and property-stream entries.
void AddMessageProperties(TCraftedCfb& ACfb, int AAttachments) {
  QByteArray properties(32, '\0');
  // The attachment count goes into both offset 12 and offset 20 of the 32-byte property-stream
  // header.
  qToLittleEndian<uint32_t>(uint32_t(AAttachments), properties.data() + 12);
  qToLittleEndian<uint32_t>(uint32_t(AAttachments), properties.data() + 20);
  const QDateTime sent(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC);
  // FILETIME counts 100-nanosecond ticks since 1601: milliseconds times 10000, plus the ticks
  // between 1601 and 1970.
  const uint64_t fileTime = uint64_t(sent.toMSecsSinceEpoch()) * 10000 + 116444736000000000ULL;
  const struct {
    uint16_t Id;
    QString Text;
  } texts[] = {{0x0037, QStringLiteral("Groß und gefährlich")},
               {0x0042, QStringLiteral("Erika Mustermann")},
               {0x0065, QStringLiteral("erika@example.org")},
               {0x0064, QStringLiteral("SMTP")}};
  for (const auto& text : texts) {
    const QByteArray value = Utf16(text.Text);
    // For id 0x0037 the stream is named "__substg1.0_0037001F".
    ACfb.AddStream(0,
                   QStringLiteral("__substg1.0_") +
                       QString::number(text.Id, 16).rightJustified(4, QLatin1Char('0')).toUpper() +
                       QStringLiteral("001F"),
                   value);
    // The stored size counts the two-byte terminator: "SMTP" is 8 bytes, recorded as 10.
    properties += Entry(0x001F, text.Id, uint64_t(value.size()) + 2);
  }
  properties += Entry(0x0040, 0x0039, fileTime);
  ACfb.AddStream(0, QStringLiteral("__properties_version1.0"), properties);
}

}  // namespace

QByteArray CraftedFile(TCraftedShape AShape, int ACount) {
  TCraftedCfb cfb;
  switch (AShape) {
    case TCraftedShape::DeepBelowRoot: {
      AddMessageProperties(cfb, 0);
      uint32_t parent = 0;
      // Each storage is the only child of the previous one, so the nesting is ACount deep.
      for (int i = 0; i < ACount; ++i) parent = cfb.AddStorage(parent, QStringLiteral("__substg1.0_3701000D"));
      break;
    }
    case TCraftedShape::DeepBelowOleAttachment: {
      AddMessageProperties(cfb, 1);
      const uint32_t attachment = cfb.AddStorage(0, QStringLiteral("__attach_version1.0_#00000000"));
      cfb.AddStream(attachment, QStringLiteral("__properties_version1.0"), QByteArray(8, '\0'));
      uint32_t parent = cfb.AddStorage(attachment, QStringLiteral("__substg1.0_3701000D"));
      cfb.AddStream(parent, QStringLiteral("\001CompObj"), QByteArray(28, 'c'));
      // Names repeat every ten levels, but each storage has only one child, so no storage holds
      // two equal names.
      for (int i = 0; i < ACount; ++i) parent = cfb.AddStorage(parent, QStringLiteral("Ebene%1").arg(i % 10));
      break;
    }
    case TCraftedShape::SiblingChain:
    case TCraftedShape::WideStorage:
      AddMessageProperties(cfb, 0);
      // Names differ by 0x10000 each: i = 0 gives 80000102, i = 1 gives 80010102.
      for (int i = 0; i < ACount; ++i)
        cfb.AddStream(
            0,
            QStringLiteral("__substg1.0_%1").arg(QString::number(0x80000102u + uint32_t(i) * 0x10000u, 16).toUpper()),
            QByteArray(1, 'x'));
      if (AShape == TCraftedShape::WideStorage) cfb.Balance(0);
      break;
    case TCraftedShape::SiblingCycle: {
      AddMessageProperties(cfb, 0);
      const uint32_t a = cfb.AddStream(0, QStringLiteral("A"), QByteArray(1, 'a'));
      const uint32_t b = cfb.AddStream(0, QStringLiteral("B"), QByteArray(1, 'b'));
      // b is already a's Right sibling, so making a b's Left closes a two-entry cycle.
      cfb.Entry(b).Left = a;
      break;
    }
    case TCraftedShape::DirectoryLoop:
      AddMessageProperties(cfb, 0);
      cfb.LoopDirectoryChain = true;
      break;
  }
  return cfb.Bytes();
}

bool WriteLargeMessage(const QString& APath, int64_t AAttachmentSize) {
  TCraftedCfb cfb;
  AddMessageProperties(cfb, 1);
  const uint32_t attachment = cfb.AddStorage(0, QStringLiteral("__attach_version1.0_#00000000"));
  QByteArray properties(8, '\0');
  properties += Entry(0x0003, 0x3705, 1);  // PR_ATTACH_METHOD: by value
  // The attachment data property records AAttachmentSize, the same size as the sparse stream added
  // below.
  properties += Entry(0x0102, 0x3701, uint64_t(AAttachmentSize));
  cfb.AddStream(attachment, QStringLiteral("__properties_version1.0"), properties);
  cfb.AddStream(attachment, QStringLiteral("__substg1.0_3707001F"), Utf16(QStringLiteral("gross.bin")));
  cfb.AddSparseStream(attachment, QStringLiteral("__substg1.0_37010102"), AAttachmentSize);
  QFile file(APath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  cfb.Write(file);
  // Write reports no errors itself, so success is judged from the file's error state afterwards.
  return file.error() == QFileDevice::NoError;
}

}  // namespace kavio::tools
