// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The whole-tree load of a ".msg" file through libgsf (compound/CompoundTree.h): every storage
// and stream of the message, recipients, attachments and embedded messages included. The
// programs do not link it; tests, fuzz targets, benchmarks and tools check TOxMSGFile's own
// reader against it.

#include "compound/CompoundTree.h"
#include "msgfile/MsgStream.h"
#include "msgfile/OxMessage.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace kavio::msgfile {

class TOxMSGTreeFile : public TOxMSGFile {
 public:
  // Loads a whole ".msg" file from AStream, from its current position to its end, into a
  // private copy; AStream is only read. Raises TMsgError when the data is no compound file
  // (the collection stays empty) or a read of the container fails (what was read stays).
  void LoadFromStream(TStream& AStream) override;
  // The same from a file; raises "File <path> is not valid file (compound storage)" for a
  // file that is no compound file.
  void LoadFromFile(const QString& AFileName) override;
  // The same from bytes in memory (shared, not copied).
  void LoadFromBytes(const QByteArray& ABytes);
  // The same from an open descriptor of the file (compound::TCompoundStorage::OpenFromDescriptor:
  // a file of up to 4 MiB is read whole at once, a larger one as needed, never whole into
  // memory); the descriptor stays open and its offset is not moved. The message loaded from a
  // larger file reads from it until it is loaded again or destroyed.
  void LoadFromDescriptor(int AFd);

  // Walks one storage into a collection, and its sub-storages into their items' collections.
  // The values the accessors read from the message itself (and every property stream) are
  // decoded at once; every other value stream, and OLE objects, only when their item is
  // handed out, from the storage that the items keep open.
  void LoadIStorage(const std::shared_ptr<const compound::TCompoundStorage>& AStorage, TMSGProperties& AProps,
                    int ADepth = 0);
  // Whether a storage holds an OLE object (one of the streams "\1Ole", "\1CompObj",
  // "\1Ole10Native", "\2OlePres000", "\3MailStream", "\5SummaryInformation",
  // "\5DocumentSummaryInformation") rather than a message.
  static bool StorageContainOLEObject(const compound::TCompoundStorage& AStorage);
  // A copy of the storage as a compound file of its own, into AStream, positioned at 0.
  static void WriteStorageToStream(const compound::TCompoundStorage& AStorage, TMemoryStream& AStream);

  // Storages nested deeper than this are refused (a load of such a file raises).
  static constexpr int MaxStorageDepth = 64;
};

// A read-only stream over one stream of a compound file. Errors of the container are raised as
// TMsgError; writing is refused the same way.
class TOleStream : public TStream {
 public:
  explicit TOleStream(compound::TCompoundStream& AStream) : FStream(AStream) {}

  int64_t Read(void* ABuffer, int64_t ACount) override;
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;

 private:
  compound::TCompoundStream& FStream;
};

}  // namespace kavio::msgfile
