// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Compound files (MS-CFB, version 3, 512-byte sectors) written byte by byte: the directory tree
// is laid out exactly as given, so that damaged and hostile shapes can be made, and streams may
// be "sparse" (a size of zero bytes that is never held in memory and becomes a hole in a file).

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <vector>

namespace kavio::tools {

inline constexpr uint32_t CfbNoStream = 0xFFFFFFFF;

struct TCfbEntry {
  QString Name;
  uint8_t Type = 0;  // 1 storage, 2 stream, 5 root
  uint32_t Left = CfbNoStream;
  uint32_t Right = CfbNoStream;
  uint32_t Child = CfbNoStream;
  QByteArray Data;
  int64_t SparseSize = -1;  // >= 0: a stream of that many zero bytes instead of Data
  int64_t Size() const { return SparseSize >= 0 ? SparseSize : Data.size(); }
};

class TCraftedCfb {
 public:
  TCraftedCfb();  // entry 0 is the root storage

  // Appends an element to the storage AParent; it becomes the right sibling of the element
  // added there before, so the elements of one storage form a chain. Returns its id.
  uint32_t AddStorage(uint32_t AParent, const QString& AName);
  uint32_t AddStream(uint32_t AParent, const QString& AName, const QByteArray& AData);
  uint32_t AddSparseStream(uint32_t AParent, const QString& AName, int64_t ASize);
  // Rearranges the elements of AParent into a balanced tree (depth log2 of their count).
  void Balance(uint32_t AParent);

  TCfbEntry& Entry(uint32_t AId) { return FEntries.at(AId); }
  // The last directory sector's FAT entry points back at the first one.
  bool LoopDirectoryChain = false;

  // Writes the file; the device must be seekable (holes are left where sparse streams lie).
  void Write(QIODevice& ADevice) const;
  QByteArray Bytes() const;

 private:
  uint32_t Add(uint32_t AParent, TCfbEntry AEntry);
  std::vector<TCfbEntry> FEntries;
  std::vector<uint32_t> FLastChild;
};

// Hostile shapes, each made with ACount elements.
enum class TCraftedShape {
  DeepBelowRoot,           // storages nested ACount deep below the root
  DeepBelowOleAttachment,  // an attachment whose data object is an OLE storage, nested ACount deep below it
  SiblingChain,            // ACount streams of the root chained as right siblings
  WideStorage,             // ACount streams of the root in a balanced tree
  SiblingCycle,            // two streams that name each other as siblings
  DirectoryLoop,           // a message whose directory's sector chain loops
};
QByteArray CraftedFile(TCraftedShape AShape, int ACount);

// A small message (subject, sender, date) with one attachment whose PR_ATTACH_DATA_BIN holds
// AAttachmentSize zero bytes, written sparse to APath. Returns false when the file cannot be
// written.
bool WriteLargeMessage(const QString& APath, int64_t AAttachmentSize);

}  // namespace kavio::tools
