// SPDX-License-Identifier: GPL-3.0-or-later
#include "msgfile/tree/OxMessageTree.h"

#include "msgfile/ElementNames.h"
#include "msgfile/MapiTags.h"
#include "msgfile/MsgError.h"

#include <QFile>

namespace kavio::msgfile {

namespace {

// A value the walk found but did not read: the element FIndex of a storage that it keeps open.
class TStorageValue : public TPendingValue {
 public:
  // Marks a value whose size is to be taken from the stream itself when DecodeInto opens it.
  static constexpr int32_t SizeOfStream = -1;

  // ASize: the container's size (low 32 bits); SizeOfStream: the stream's, when opened.
  // AOleObject: a storage, copied into a compound file of its own.
  TStorageValue(std::shared_ptr<const compound::TCompoundStorage> AStorage, int AIndex, int32_t ASize, bool AOleObject)
      : FStorage(std::move(AStorage)), FIndex(AIndex), FSize(ASize), FOleObject(AOleObject) {}

  // Opens the element only when the value is asked for. An OLE storage is first copied into a
  // standalone compound file in memory and decoded from that whole copy. Compound-file errors are
  // rethrown as TMsgError, so callers handle a single error type.
  void DecodeInto(TMSGProperty& AItem) const override {
    try {
      if (FOleObject) {
        const auto storage = FStorage->OpenStorage(FIndex);
        if (!storage) throw TMsgError("OLE object: storage element " + std::to_string(FIndex) + " cannot be opened");
        TMemoryStream copy;
        TOxMSGTreeFile::WriteStorageToStream(*storage, copy);
        AItem.DecodeValue(copy, static_cast<int32_t>(copy.Size()));
      } else {
        auto stream = FStorage->OpenStream(FIndex);
        if (!stream) throw TMsgError("stream element " + std::to_string(FIndex) + " cannot be opened");
        if (stream->Size() == 0) return;  // an empty value stream: the item has no value
        TOleStream value(*stream);
        value.SetPosition(0);
        // Keeps only the low 32 bits of the stream's size, the same way the walk stores the sizes
        // of streams it has opened.
        const int32_t size =
            FSize != SizeOfStream ? FSize : static_cast<int32_t>(uint64_t(stream->Size()) & 0xFFFFFFFFu);
        AItem.DecodeValue(value, size);
      }
    } catch (const compound::TCompoundFileError& error) {
      throw TMsgError(error.what());
    }
  }

 private:
  std::shared_ptr<const compound::TCompoundStorage> FStorage;
  int FIndex;
  int32_t FSize;
  bool FOleObject;
};

}  // namespace

// ---- TOxMSGTreeFile ----

void TOxMSGTreeFile::LoadFromStream(TStream& AStream) {
  // ReadRest may throw, so the collection is emptied first; a failed read then leaves it empty.
  // LoadFromBytes empties it again before parsing.
  ClearInternalLists();
  LoadFromBytes(ReadRest(AStream));
}

void TOxMSGTreeFile::LoadFromFile(const QString& AFileName) {
  // Raises for a missing file and empties the collection before anything is opened.
  BeginLoadFromFile(AFileName);
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly))
    throw TMsgError("File " + AFileName.toStdString() + " cannot be read: " + file.errorString().toStdString());
  // Held through a shared pointer because every pending value created during the walk keeps a
  // reference to its storage.
  std::shared_ptr<const compound::TCompoundStorage> root;
  try {
    root = std::make_shared<const compound::TCompoundStorage>(
        compound::TCompoundStorage::OpenFromDescriptor(file.handle()));
  } catch (const compound::TCompoundFileError&) {
    // Any failure while opening is reported as "not a compound file", whatever its cause. Errors
    // raised during the walk keep their own text.
    throw TMsgError("File " + AFileName.toStdString() + " is not valid file (compound storage)");
  }
  try {
    LoadIStorage(root, Properties());
  } catch (const compound::TCompoundFileError& error) {
    throw TMsgError(error.what());
  }
}

// Unlike LoadFromFile, this gives an opening failure no special message; the compound-file error
// text is passed on.
void TOxMSGTreeFile::LoadFromDescriptor(int AFd) {
  ClearInternalLists();
  try {
    LoadIStorage(
        std::make_shared<const compound::TCompoundStorage>(compound::TCompoundStorage::OpenFromDescriptor(AFd)),
        Properties());
  } catch (const compound::TCompoundFileError& error) {
    throw TMsgError(error.what());
  }
}

void TOxMSGTreeFile::LoadFromBytes(const QByteArray& ABytes) {
  ClearInternalLists();
  try {
    LoadIStorage(std::make_shared<const compound::TCompoundStorage>(compound::TCompoundStorage::OpenFromBytes(ABytes)),
                 Properties());
  } catch (const compound::TCompoundFileError& error) {
    throw TMsgError(error.what());
  }
}

// Only the storage's direct elements are checked, not nested storages. One matching name is enough
// to treat the storage as an OLE object.
bool TOxMSGTreeFile::StorageContainOLEObject(const compound::TCompoundStorage& AStorage) {
  static const QString names[] = {QStringLiteral("\001Ole"),
                                  QStringLiteral("\001CompObj"),
                                  QStringLiteral("\001Ole10Native"),
                                  QStringLiteral("\002OlePres000"),
                                  QStringLiteral("\003MailStream"),
                                  QStringLiteral("\005SummaryInformation"),
                                  QStringLiteral("\005DocumentSummaryInformation")};
  for (const auto& element : AStorage.Elements())
    for (const QString& name : names)
      if (element.Name == name) return true;
  return false;
}

// Replaces AStream's data with the copy. A failed copy is rethrown with a prefix that names the
// OLE object copy.
void TOxMSGTreeFile::WriteStorageToStream(const compound::TCompoundStorage& AStorage, TMemoryStream& AStream) {
  try {
    AStream.SetData(AStorage.CopyToCompoundFile());
  } catch (const compound::TCompoundFileError& error) {
    throw TMsgError(std::string("OLE object copy: ") + error.what());
  }
}

// ADepth is 0 at the root. messageLevel is true only for a collection without a parent property,
// that is, the message's own top-level items.
void TOxMSGTreeFile::LoadIStorage(const std::shared_ptr<const compound::TCompoundStorage>& AStorage,
                                  TMSGProperties& AProps, int ADepth) {
  // Recursion is bounded here and, before, by the directory check of the container.
  if (ADepth > MaxStorageDepth)
    throw TMsgError("storage walk: storages nested deeper than " + std::to_string(MaxStorageDepth) + " levels");
  const bool messageLevel = !AProps.ParentProperty();
  const int count = AStorage->ElementCount();
  for (int index = 0; index < count; ++index) {
    // A value stream (MS-OXMSG 2.1.3) that the accessors do not read is not even opened now:
    // opening makes libgsf read a small stream whole. Only PT_OBJECT values are storages.
    if (const QString name = AStorage->ElementName(index);
        name.startsWith(QLatin1String("__substg1.0_")) && IsDigit(TagText(name))) {
      const uint32_t tag = HexTag(TagText(name));
      if (GetPropertyType(tag) != PT_OBJECT && !(messageLevel && IsAskedValueTag(tag))) {
        TMSGProperty& item = AProps.Add();
        item.TagID = tag;
        item.NoteBodyFormat();
        item.SetPendingValue(std::make_unique<TStorageValue>(AStorage, index, TStorageValue::SizeOfStream, false));
        continue;
      }
    }
    // Everything else is opened now: storages, the property stream, OLE and document streams,
    // asked values, and names that do not parse as tags.
    auto opened = AStorage->Open(index);
    const QString& name = opened.Element.Name;
    try {
      // An element of the message itself that holds a value the accessors read must be
      // readable: skipped, it would turn damage into a message without date or sender.
      if (messageLevel && opened.Element.Kind == compound::TStorageElementKind::Other &&
          (name == PropertiesStreamName || (IsDigit(TagText(name)) && IsAskedValueTag(HexTag(TagText(name))))))
        throw TMsgError("the container cannot open it");
      // The storage's name decides the tag, tested in this order. A name matching none of them
      // leaves the TagID that Add gave and keeps the full name as the item's value.
      if (opened.Element.Kind == compound::TStorageElementKind::Storage) {
        if (!opened.Storage) continue;
        TMSGProperty& item = AProps.Add();
        QString kept = name;
        if (name.contains(QLatin1String("nameid_version"))) {
          item.TagID = TAG_NAMEID_STORAGE;
        } else if (name.contains(QLatin1String("recip_version"))) {
          item.TagID = TAG_RECIPIENT_STORAGE;
        } else if (name.contains(QLatin1String("attach_version"))) {
          item.TagID = TAG_ATTACHMENT_STORAGE;
        } else if (IsDigit(TagText(name))) {
          kept = TagText(name).toString();
          item.TagID = HexTag(TagText(name));
        }
        // Attachment data that holds an OLE object is deferred as a storage copy instead of being
        // walked as sub-items.
        if (item.TagID == PR_ATTACH_DATA_OBJ && StorageContainOLEObject(*opened.Storage)) {
          item.NoteBodyFormat();
          item.SetPendingValue(std::make_unique<TStorageValue>(AStorage, index, 0, true));
        } else {
          item.Value = kept;
          LoadIStorage(std::make_shared<const compound::TCompoundStorage>(std::move(*opened.Storage)),
                       item.SubProperties(), ADepth + 1);
        }
        continue;
      }
      if (opened.Element.Kind != compound::TStorageElementKind::Stream) continue;
      // Keeps only the low 32 bits of the size; the full 64-bit size still appears in the error
      // text below.
      const int32_t size = static_cast<int32_t>(opened.Element.Size & 0xFFFFFFFFu);
      if (IsDigit(TagText(name))) {
        TMSGProperty& item = AProps.Add();
        item.TagID = HexTag(TagText(name));
        // A stream that could not be opened, or one of zero bytes, leaves an item with a tag but
        // no value.
        if (!opened.Stream || opened.Element.Size == 0) continue;
        // Message-level asked values are decoded now, so their damage surfaces during the load.
        // Every other value is decoded only when it is asked for.
        if (messageLevel && IsAskedValueTag(item.TagID)) {
          TOleStream stream(*opened.Stream);
          stream.SetPosition(0);
          item.ApplyValue(stream, size);
        } else {
          item.NoteBodyFormat();
          item.SetPendingValue(std::make_unique<TStorageValue>(AStorage, index, size, false));
        }
      } else if (name == PropertiesStreamName) {
        TMSGProperty& item = AProps.Add();
        item.Value = name;
        if (!opened.Stream || opened.Element.Size == 0) continue;
        TOleStream stream(*opened.Stream);
        ReadPropertyStream(stream, item.SubProperties());
      } else if (name == QLatin1String("\001Ole10Native") || name == QLatin1String("Workbook") ||
                 name == QLatin1String("WordDocument")) {
        // These streams become attachment data. They fill the parent's PR_ATTACH_DATA_OBJ item
        // when that item has no value and nothing pending; otherwise a new item is added.
        if (!opened.Stream || opened.Element.Size == 0) continue;
        TMSGProperty* parent = AProps.ParentProperty();
        TMSGProperty& target =
            parent && parent->TagID == PR_ATTACH_DATA_OBJ && parent->ValueLength == 0 && !parent->HasPendingValue()
                ? *parent
                : AProps.Add();
        target.TagID = PR_ATTACH_DATA_OBJ;
        target.NoteBodyFormat();
        target.SetPendingValue(std::make_unique<TStorageValue>(AStorage, index, size, false));
      }
    } catch (const TMsgError& error) {
      throw TMsgError("storage element " + std::to_string(index) + " (" + PrintableName(name) + ", " +
                      std::to_string(opened.Element.Size) + " bytes): " + error.what());
    }
  }
}

// ---- TOleStream ----

int64_t TOleStream::Read(void* ABuffer, int64_t ACount) {
  // Compound-file read errors are converted, so callers of TStream see only TMsgError.
  try {
    return FStream.Read(ABuffer, ACount);
  } catch (const compound::TCompoundFileError& error) {
    throw TMsgError(error);
  }
}

// Always throws; the stream is read only.
int64_t TOleStream::Write(const void*, int64_t ACount) {
  throw TMsgError("compound stream: write of " + std::to_string(ACount) + " bytes refused, the file is read only");
}

// NewPosition resolves the target from the origin, the current position and the size. The
// underlying stream is then moved there and the new position returned.
int64_t TOleStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  const int64_t position = NewPosition(AOffset, AOrigin, FStream.Position(), FStream.Size(), "compound stream");
  FStream.Seek(position);
  return position;
}

}  // namespace kavio::msgfile
