// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "compound/CompoundDirectory.h"
#include "compound/CompoundTree.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <functional>

using namespace kavio::compound;

namespace {

// A fixed 16-byte class id, used only to check that a storage's CLSID survives writing, reading
// and copying.
const TClassId ExcelClassId = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// A second class id that differs from the first, so the nested storage's id cannot be mistaken for
// the outer one's.
const TClassId InnerClassId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Keeps the order in which Elements() returns the names, so the tests check order as well as
// content.
QStringList Names(const TCompoundStorage& AStorage) {
  QStringList names;
  for (const auto& element : AStorage.Elements()) names << element.Name;
  return names;
}

}  // namespace

TEST(CompoundFile, ListsElementsInDirectoryOrder) {
  TCompoundFileWriter writer;
  // Added out of order: MS-CFB orders by length first, then by the upper-case form.
  writer.AddStream({}, QStringLiteral("bbb"), "3");
  writer.AddStorage({QStringLiteral("Zz")});
  writer.AddStream({}, QStringLiteral("AAAA"), "4");
  writer.AddStream({}, QStringLiteral("a"), "1");
  writer.AddStream({}, QStringLiteral("aab"), "x");
  const auto root = TCompoundStorage::OpenFromBytes(writer.Finish());
  // Traced: "a" has length 1, "Zz" has 2, "aab" and "bbb" both have 3 and are ordered as AAB
  // before BBB, and "AAAA" has 4.
  EXPECT_EQ(Names(root), (QStringList{"a", "Zz", "aab", "bbb", "AAAA"}));
  const auto elements = root.Elements();
  // Index 1 is "Zz", the only element added with AddStorage.
  EXPECT_EQ(elements[1].Kind, TStorageElementKind::Storage);
  EXPECT_EQ(elements[0].Kind, TStorageElementKind::Stream);
  // Element 4 is "AAAA", whose content is the single byte "4".
  EXPECT_EQ(elements[4].Size, 1u);
}

TEST(CompoundFile, ReadsStreamsAndStopsAtTheEnd) {
  TCompoundFileWriter writer;
  QByteArray big(10000, '\0');
  // Bytes i*7 truncated to char, so a sector read from the wrong place shows up as wrong content.
  for (int i = 0; i < big.size(); ++i) big[i] = char(i * 7);
  writer.AddStream({QStringLiteral("sub")}, QStringLiteral("big"), big);  // a regular-sector stream
  writer.AddStream({}, QStringLiteral("\001CompObj"), "abcdef");          // a mini-stream one
  const QByteArray file = writer.Finish();
  const QByteArray before = file;  // NOLINT(performance-unnecessary-copy-initialization): the bytes as given
  const auto root = TCompoundStorage::OpenFromBytes(file);

  auto small = root.OpenStream(QStringLiteral("\001CompObj"));
  ASSERT_TRUE(small);
  char buffer[16] = {};
  // The stream "abcdef" has 6 bytes, so after Seek(4) only "ef" is left.
  small->Seek(4);
  EXPECT_EQ(small->Read(buffer, sizeof buffer), 2);  // past the end: fewer bytes
  EXPECT_EQ(QByteArray(buffer, 2), "ef");
  // A seek past the end is accepted, and the read after it returns 0 instead of failing.
  small->Seek(100);
  EXPECT_EQ(small->Read(buffer, 4), 0);

  auto sub = root.OpenStorage(QStringLiteral("sub"));
  ASSERT_TRUE(sub);
  EXPECT_FALSE(root.OpenStream(QStringLiteral("sub")));  // a storage is no stream
  auto stream = sub->OpenStream(QStringLiteral("big"));
  ASSERT_TRUE(stream);
  // The size comes from the directory entry and must equal the 10000 bytes written.
  EXPECT_EQ(stream->Size(), 10000);
  EXPECT_EQ(stream->ReadAll(), big);
  EXPECT_EQ(file, before);  // the bytes are only read
}

TEST(CompoundFile, RefusesDataThatIsNoCompoundFile) {
  // Empty input, mail text and 600 copies of one byte must all throw TCompoundFileError instead of
  // opening.
  for (const QByteArray& data : {QByteArray(), QByteArray("From: a@b\r\n\r\n"), QByteArray(600, '\xd0')})
    EXPECT_THROW(TCompoundStorage::OpenFromBytes(data), TCompoundFileError);
}

TEST(CompoundFile, CopiesAStorageWithItsClassIds) {
  TCompoundFileWriter writer;
  // The storage is created with its class id before any stream is added under it.
  writer.AddStorage({QStringLiteral("object")}, ExcelClassId);
  writer.AddStream({QStringLiteral("object")}, QStringLiteral("Workbook"), QByteArray(5000, 'w'));
  // A two-name path places "inner" inside "object".
  writer.AddStorage({QStringLiteral("object"), QStringLiteral("inner")}, InnerClassId);
  writer.AddStream({QStringLiteral("object"), QStringLiteral("inner")}, QStringLiteral("s"), "inner bytes");
  const auto root = TCompoundStorage::OpenFromBytes(writer.Finish());
  const auto object = root.OpenStorage(QStringLiteral("object"));
  ASSERT_TRUE(object);
  EXPECT_EQ(object->ClassId(), ExcelClassId);

  // CopyToCompoundFile returns the bytes of a new, complete file, which is opened again here as
  // its own root.
  const auto copy = TCompoundStorage::OpenFromBytes(object->CopyToCompoundFile());
  EXPECT_EQ(copy.ClassId(), ExcelClassId);  // the storage's own CLSID is the new root's
  // "inner" (5 characters) comes before "Workbook" (8 characters) because entries are ordered by
  // length first.
  EXPECT_EQ(Names(copy), (QStringList{"inner", "Workbook"}));
  EXPECT_EQ(copy.OpenStream(QStringLiteral("Workbook"))->ReadAll(), QByteArray(5000, 'w'));
  const auto inner = copy.OpenStorage(QStringLiteral("inner"));
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->ClassId(), InnerClassId);
  EXPECT_EQ(inner->OpenStream(QStringLiteral("s"))->ReadAll(), "inner bytes");
}

// MS-CFB 2.6.3: the root entry has no siblings. A file whose root names one (found by fuzzing:
// fuzz/msgfile/corpus/gsf_malformed_directory_leak) opens with the root's own children, and
// libgsf loses no directory entries on it (the sanitizer build would report them).
TEST(CompoundFile, RootWithASiblingOpensAsWithout) {
  TCompoundFileWriter writer;
  writer.AddStream({}, QStringLiteral("a"), "1");
  writer.AddStream({}, QStringLiteral("b"), "2");
  const QByteArray good = writer.Finish();
  // The header holds the sector shift at byte 30, and a sector is 1 << shift bytes long.
  const unsigned shift = qFromLittleEndian<uint16_t>(good.constData() + 30);
  // Byte 48 of the header holds the first directory sector. Sector n starts at (n + 1) << shift
  // because the header takes the place of one sector. With shift 9 and directory sector 1 the
  // offset is 1024, where entry 0, the root, begins.
  const qsizetype root = (qsizetype(qFromLittleEndian<uint32_t>(good.constData() + 48)) + 1) << shift;
  // The copy is changed, so good stays intact as the reference.
  QByteArray broken = good;
  qToLittleEndian<uint32_t>(1, broken.data() + root + 72);  // right sibling: entry 1
  const QByteArray before = broken;
  const auto opened = TCompoundStorage::OpenFromBytes(broken);
  // The damaged root must list exactly the same names as the intact file.
  EXPECT_EQ(Names(opened), Names(TCompoundStorage::OpenFromBytes(good)));
  EXPECT_EQ(broken, before);  // the caller's bytes stay as they were
}

// ---- TCompoundDirectory: single streams without libgsf ----

namespace {

// A file with streams on both sides of the mini-stream cutoff (4096 bytes), in the root and in
// a storage, and the same elements as libgsf lists them.
QByteArray DirectoryFixture() {
  TCompoundFileWriter writer;
  QByteArray big(10000, '\0');
  for (int i = 0; i < big.size(); ++i) big[i] = char(i * 7);
  QByteArray small(300, '\0');
  for (int i = 0; i < small.size(); ++i) small[i] = char(i * 13 + 1);
  writer.AddStream({}, QStringLiteral("big"), big);
  writer.AddStream({}, QStringLiteral("small"), small);
  // Exactly 4096 bytes, the cutoff itself, lies on the regular-sector side, as MS-CFB keeps only
  // smaller streams in the mini-stream.
  writer.AddStream({}, QStringLiteral("cutoff"), QByteArray(4096, 'c'));
  // A zero-length stream, which needs no sector at all.
  writer.AddStream({}, QStringLiteral("empty"), QByteArray());
  // No AddStorage call is made: adding a stream under the path {"Sub"} is enough to make "Sub"
  // show up as a storage.
  writer.AddStream({QStringLiteral("Sub")}, QStringLiteral("inner"), "inside");
  writer.AddStream({}, QStringLiteral("A"), "a");
  return writer.Finish();
}

// The directory entry of the element named AName (its name in UTF-16 with the terminator).
qsizetype EntryOffset(const QByteArray& AFile, const QString& AName) {
  // The raw UTF-16 code units of the name; the next line appends the two-byte terminator.
  QByteArray name(reinterpret_cast<const char*>(AName.utf16()), AName.size() * 2);
  name.append(2, '\0');
  // Only a hit at a multiple of 128 counts, because directory entries are 128 bytes long and begin
  // with their name, so matches inside stream data are skipped; no aligned match returns -1.
  for (qsizetype at = AFile.indexOf(name); at >= 0; at = AFile.indexOf(name, at + 1))
    if (at % 128 == 0) return at;
  return -1;
}

// Reads a little-endian 32-bit value at byte offset AAt.
uint32_t Le32(const QByteArray& AFile, qsizetype AAt) { return qFromLittleEndian<uint32_t>(AFile.constData() + AAt); }

// The position of sector ASector's entry in the FAT (the FAT's first sector suffices here).
qsizetype FatEntryOffset(const QByteArray& AFile, uint32_t ASector) {
  const unsigned shift = qFromLittleEndian<uint16_t>(AFile.constData() + 0x1E);
  // 0x1E is the sector shift and 0x4C the first FAT sector in the header's DIFAT; each FAT entry
  // takes 4 bytes. With shift 9, FAT sector 0 and sector 5 the result is 512 + 20 = 532.
  return (qsizetype(Le32(AFile, 0x4C)) + 1) * (qsizetype(1) << shift) + qsizetype(ASector) * 4;
}

}  // namespace

TEST(CompoundDirectory, ReadsStreamsAsLibgsfDoes) {
  const QByteArray file = DirectoryFixture();
  const auto directory = TCompoundDirectory::OpenFromBytes(file);
  // Both readers are opened on the same bytes, and this reader must match TCompoundStorage in
  // order, kind, size and content.
  const auto root = TCompoundStorage::OpenFromBytes(file);
  const auto elements = directory.Elements();
  const auto gsfElements = root.Elements();
  ASSERT_EQ(elements.size(), size_t(gsfElements.size()));
  for (size_t i = 0; i < elements.size(); ++i) {
    const QString name = directory.Name(elements[i].Id).toString();
    EXPECT_EQ(name, gsfElements[qsizetype(i)].Name);
    EXPECT_EQ(elements[i].Kind, gsfElements[qsizetype(i)].Kind) << name.toStdString();
    EXPECT_EQ(elements[i].Size, gsfElements[qsizetype(i)].Size) << name.toStdString();
    if (elements[i].Kind == TStorageElementKind::Stream)
      EXPECT_EQ(directory.ReadStream(elements[i].Id), root.OpenStream(name)->ReadAll()) << name.toStdString();
    else
      EXPECT_THROW(directory.ReadStream(elements[i].Id), TCompoundFileError);
  }
  // A storage's own elements.
  const auto sub = std::find_if(elements.begin(), elements.end(),
                                [&](const auto& AElement) { return directory.Name(AElement.Id) == u"Sub"; });
  ASSERT_NE(sub, elements.end());
  // Elements with an id lists that storage's children; "Sub" holds only "inner".
  const auto inner = directory.Elements(sub->Id);
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(directory.ReadStream(inner[0].Id), "inside");
}

// Damage in a stream's chain is refused when that stream is read, and only then.
TEST(CompoundDirectory, RefusesDamagedChains) {
  const QByteArray file = DirectoryFixture();
  const qsizetype big = EntryOffset(file, QStringLiteral("big"));
  const qsizetype small = EntryOffset(file, QStringLiteral("small"));
  ASSERT_GE(big, 0);
  ASSERT_GE(small, 0);
  // Within a directory entry, byte 116 is the starting sector and byte 120 the stream size. The
  // cases below move the start outside the file, make the first FAT entry point back to itself,
  // end the chain (0xFFFFFFFE) after one sector, make the size too large, or point "small" past
  // the mini-stream.
  const uint32_t bigStart = Le32(file, big + 116);
  const struct {
    const char* Name;
    std::function<void(QByteArray&)> Damage;
    const char* Stream;
  } cases[] = {
      {"start_outside_the_file", [&](QByteArray& f) { qToLittleEndian<uint32_t>(0x0FFFFFF0, f.data() + big + 116); },
       "big"},
      {"chain_returns_to_itself",
       [&](QByteArray& f) { qToLittleEndian<uint32_t>(bigStart, f.data() + FatEntryOffset(f, bigStart)); }, "big"},
      {"chain_ends_early",
       [&](QByteArray& f) { qToLittleEndian<uint32_t>(0xFFFFFFFE, f.data() + FatEntryOffset(f, bigStart)); }, "big"},
      {"size_beyond_the_file", [&](QByteArray& f) { qToLittleEndian<uint32_t>(0x7FFFFFFF, f.data() + big + 120); },
       "big"},
      {"mini_sector_beyond_the_mini_stream",
       [&](QByteArray& f) { qToLittleEndian<uint32_t>(0x00FFFFFF, f.data() + small + 116); }, "small"},
  };
  for (const auto& c : cases) {
    // Each case damages its own copy of the intact fixture.
    QByteArray damaged = file;
    c.Damage(damaged);
    // Opening must still succeed, because the damage is only detected when the stream is read.
    const auto directory = TCompoundDirectory::OpenFromBytes(damaged);
    for (const auto& element : directory.Elements()) {
      const QString name = directory.Name(element.Id).toString();
      if (name == QLatin1String(c.Stream)) {
        EXPECT_THROW(directory.ReadStream(element.Id), TCompoundFileError) << c.Name;
      } else if (element.Kind == TStorageElementKind::Stream && name != QLatin1String("big")) {
        // Every other stream except "big" must still read, so damage to one chain does not spread
        // to others.
        EXPECT_NO_THROW(directory.ReadStream(element.Id)) << c.Name << " " << name.toStdString();
      }
    }
  }
}

// A file larger than what is read whole: read from the descriptor, without moving its offset.
TEST(CompoundDirectory, ReadsLargeFilesFromTheDescriptor) {
  TCompoundFileWriter writer;
  QByteArray large(5 << 20, 'L');
  // A single 'M' at 1 MiB, so a read from the wrong position inside the 5 MiB stream would be
  // caught.
  large[1 << 20] = 'M';
  writer.AddStream({}, QStringLiteral("large"), large);
  writer.AddStream({}, QStringLiteral("tiny"), "t");
  const QByteArray file = writer.Finish();
  QTemporaryFile temporary;
  ASSERT_TRUE(temporary.open());
  temporary.write(file);
  temporary.flush();
  ::lseek(temporary.handle(), 7, SEEK_SET);
  const auto directory = TCompoundDirectory::OpenFromDescriptor(temporary.handle());
  for (const auto& element : directory.Elements())
    EXPECT_EQ(directory.ReadStream(element.Id), directory.Name(element.Id) == u"large" ? large : QByteArray("t"));
  EXPECT_EQ(::lseek(temporary.handle(), 0, SEEK_CUR), 7);
  // 4096 bytes of 'x' are refused when passed as bytes.
  EXPECT_THROW(TCompoundDirectory::OpenFromBytes(QByteArray(4096, 'x')), TCompoundFileError);
}

// Odd names come out as libgsf reads them, so that both readers find the same elements.
TEST(CompoundDirectory, NamesReadAsLibgsfReadsThem) {
  const QByteArray file = DirectoryFixture();
  const qsizetype small = EntryOffset(file, QStringLiteral("small"));
  ASSERT_GE(small, 0);
  // Byte 64 of an entry holds the name length in bytes, terminator included; "small" normally has
  // 12.
  const auto setLength = [&](QByteArray& AFile, uint16_t ALength) {
    qToLittleEndian<uint16_t>(ALength, AFile.data() + small + 64);
  };
  // The cases set the length to 0, beyond the 64-byte field, shorter than the name, or odd; put an
  // unpaired surrogate into the second code unit; or replace the name with 8-bit bytes.
  const struct {
    const char* Name;
    std::function<void(QByteArray&)> Change;
  } cases[] = {
      {"length_0", [&](QByteArray& f) { setLength(f, 0); }},
      {"length_beyond_the_field", [&](QByteArray& f) { setLength(f, 70); }},
      {"length_shorter_than_the_name", [&](QByteArray& f) { setLength(f, 6); }},
      {"odd_length", [&](QByteArray& f) { setLength(f, 7); }},
      {"unpaired_surrogate", [&](QByteArray& f) { qToLittleEndian<uint16_t>(0xD800, f.data() + small + 2); }},
      {"eight_bit_name",
       [&](QByteArray& f) {
         // Six single bytes, among them a two-byte UTF-8 sequence, overwrite the UTF-16 name, and
         // the length is set to match.
         std::memcpy(f.data() + small, "n\xc3\xa4me\0", 6);
         setLength(f, 6);
       }},
  };
  for (const auto& c : cases) {
    QByteArray changed = file;
    c.Change(changed);
    QStringList ours, gsf;
    const auto directory = TCompoundDirectory::OpenFromBytes(changed);
    for (const auto& element : directory.Elements()) ours << directory.Name(element.Id).toString();
    for (const auto& element : TCompoundStorage::OpenFromBytes(changed).Elements()) gsf << element.Name;
    // Both readers must give the same list of names for every change.
    EXPECT_EQ(ours, gsf) << c.Name;
    // None of the changes may leave the element readable under its old name "small".
    EXPECT_FALSE(ours.contains(QStringLiteral("small"))) << c.Name;
  }
}
