// SPDX-License-Identifier: GPL-3.0-or-later
#include "msgfile/OxMessage.h"

#include "msgfile/ElementNames.h"
#include "msgfile/MapiTags.h"
#include "msgfile/MsgError.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <limits>
#include <optional>

namespace kavio::msgfile {

// ---- TOxMessage ----

TOxMessage::TOxMessage() : FProperties(this) {}
TOxMessage::~TOxMessage() = default;

// Empties the property collection, which also resets MessageFormat to mfUnknown.
void TOxMessage::ClearInternalLists() { FProperties.Clear(); }

// The base class only clears the collection; it decodes nothing from the stream.
void TOxMessage::LoadFromStream(TStream&) { ClearInternalLists(); }

void TOxMessage::LoadFromFile(const QString& AFileName) { BeginLoadFromFile(AFileName); }

void TOxMessage::BeginLoadFromFile(const QString& AFileName) {
  // Raises before clearing, so a missing file leaves the items of the previous load in place.
  if (!QFileInfo::exists(AFileName)) throw TMsgError("File " + AFileName.toStdString() + " is not found.");
  ClearInternalLists();
}

// ---- TOxMSGFile ----

QByteArray TOxMSGFile::ReadRest(TStream& AStream) {
  // Copies from the current position to the end, not the whole stream. A position past the end
  // gives a negative size, which max turns into an empty copy. The copy is truncated to what Read
  // actually delivered.
  const int64_t size = AStream.Size() - AStream.Position();
  if (size > std::numeric_limits<qsizetype>::max() / 2)
    throw TMsgError("message stream: " + std::to_string(size) + " bytes are too many to hold");
  QByteArray copy;
  try {
    copy.resize(static_cast<qsizetype>(std::max<int64_t>(size, 0)));
  } catch (const std::bad_alloc&) {
    throw TMsgError("message stream: out of memory for a copy of " + std::to_string(size) + " bytes");
  }
  const int64_t got = AStream.Read(copy.data(), copy.size());
  copy.truncate(static_cast<qsizetype>(got));
  return copy;
}

void TOxMSGFile::LoadFromStream(TStream& AStream) {
  // The stream's bytes must form a compound file; LoadAskedValuesFromBytes opens them as one.
  ClearInternalLists();
  LoadAskedValuesFromBytes(ReadRest(AStream));
}

void TOxMSGFile::LoadFromFile(const QString& AFileName) {
  BeginLoadFromFile(AFileName);
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly))
    throw TMsgError("File " + AFileName.toStdString() + " cannot be read: " + file.errorString().toStdString());
  // Held in an optional so it can be built inside its own try, which tells "not a compound file"
  // apart from read failures during the walk.
  std::optional<compound::TCompoundDirectory> directory;
  try {
    // The QFile keeps the descriptor open for the whole load; it closes when the function returns.
    directory.emplace(compound::TCompoundDirectory::OpenFromDescriptor(file.handle()));
  } catch (const compound::TCompoundFileError&) {
    throw TMsgError("File " + AFileName.toStdString() + " is not valid file (compound storage)");
  }
  try {
    LoadAskedValues(*directory);
  } catch (const compound::TCompoundFileError& error) {
    throw TMsgError(error);
  }
}

void TOxMSGFile::LoadAskedValuesFromDescriptor(int AFd) {
  ClearInternalLists();
  try {
    LoadAskedValues(compound::TCompoundDirectory::OpenFromDescriptor(AFd));
  } catch (const compound::TCompoundFileError& error) {
    throw TMsgError(error);
  }
}

void TOxMSGFile::LoadAskedValuesFromBytes(const QByteArray& ABytes) {
  ClearInternalLists();
  try {
    LoadAskedValues(compound::TCompoundDirectory::OpenFromBytes(ABytes));
  } catch (const compound::TCompoundFileError& error) {
    throw TMsgError(error);
  }
}

// Walks the top-level elements in directory order and keeps only what the accessors read. That
// means recipient storages until the first To recipient, storages and streams whose names end in
// an asked tag, and the property stream filtered to asked tags.
void TOxMSGFile::LoadAskedValues(const compound::TCompoundDirectory& ADirectory) {
  // The message-level steps of LoadIStorage, for the elements it reads at once; every other
  // element would only become an item that the accessors do not look at.
  TMSGProperties& props = Properties();
  int recipients = 0;
  bool haveRecipient = false;
  for (const auto& element : ADirectory.Elements()) {
    const QStringView name = ADirectory.Name(element.Id);
    // The last eight characters of a name are the tag. For example, "__substg1.0_0037001F" gives
    // "0037001F", which is PR_SUBJECT_W in AskedValueTags.
    const QStringView tagText = name.right(8);
    const bool asked = IsDigit(tagText) && IsAskedValueTag(HexTag(tagText));
    try {
      if (element.Kind == compound::TStorageElementKind::Storage &&
          name.startsWith(QLatin1String("__recip_version1.0_"))) {
        // After the first To recipient with a name or an address, or after MaxRecipientsRead
        // storages, further recipient storages get no item at all.
        if (haveRecipient || recipients >= MaxRecipientsRead) continue;
        ++recipients;
        TMSGProperty& item = props.Add();
        item.TagID = TAG_RECIPIENT_STORAGE;
        item.Value = name.toString();
        haveRecipient = LoadRecipient(ADirectory, element.Id, item.SubProperties());
        continue;
      }
      if (element.Kind == compound::TStorageElementKind::Storage) {
        // A storage with a value's name becomes an item of that tag whose value is the name's
        // digits, as in the whole walk; the marker storages keep their marker tags.
        if (asked && !name.contains(QLatin1String("nameid_version")) &&
            !name.contains(QLatin1String("recip_version")) && !name.contains(QLatin1String("attach_version"))) {
          TMSGProperty& item = props.Add();
          item.TagID = HexTag(tagText);
          item.Value = tagText.toString();
        }
        continue;
      }
      if (element.Kind != compound::TStorageElementKind::Stream) continue;
      if (asked) {
        TMSGProperty& item = props.Add();
        item.TagID = HexTag(tagText);
        // An empty stream still gives an item with its tag, but the item has no value.
        if (element.Size == 0) continue;
        TMemoryStream stream(ADirectory.ReadStream(element.Id));
        item.ApplyValue(stream, static_cast<int32_t>(element.Size & 0xFFFFFFFFu));
      } else if (name == PropertiesStreamName) {
        // This item has tag 0 and holds the stream's name as its value. Its sub-collection
        // receives the entries, with AAskedOnly true so entries with other tags are skipped.
        TMSGProperty& item = props.Add();
        item.Value = PropertiesStreamName;
        if (element.Size == 0) continue;
        TMemoryStream stream(ADirectory.ReadStream(element.Id));
        ReadPropertyStream(stream, item.SubProperties(), true);
      }
    } catch (const std::exception& error) {
      // Any failure in one element's step ends the whole load as a TMsgError naming the element's
      // id, its printable name and its size.
      throw TMsgError("storage element " + std::to_string(element.Id) + " (" + PrintableName(name.toString()) + ", " +
                      std::to_string(element.Size) + " bytes): " + error.what());
    }
  }
}

// Fills AProps with the recipient's value streams and property entries. A failing element only
// loses that value. Returns true only when AsToRecipient finds a To recipient with a name or an
// address.
bool TOxMSGFile::LoadRecipient(const compound::TCompoundDirectory& ADirectory, uint32_t AStorage,
                               TMSGProperties& AProps) {
  try {
    for (const auto& element : ADirectory.Elements(AStorage)) {
      if (element.Kind != compound::TStorageElementKind::Stream) continue;
      const QStringView name = ADirectory.Name(element.Id);
      const QStringView tagText = name.right(8);
      try {
        if (name.startsWith(QLatin1String("__substg1.0_")) && IsDigit(tagText) &&
            IsRecipientValueTag(HexTag(tagText))) {
          TMSGProperty& item = AProps.Add();
          item.TagID = HexTag(tagText);
          if (element.Size == 0) continue;
          TMemoryStream stream(ADirectory.ReadStream(element.Id));
          item.ApplyValue(stream, static_cast<int32_t>(element.Size & 0xFFFFFFFFu));
        } else if (name == PropertiesStreamName) {
          TMSGProperty& item = AProps.Add();
          item.Value = PropertiesStreamName;
          if (element.Size == 0) continue;
          TMemoryStream stream(ADirectory.ReadStream(element.Id));
          // AProps's parent item lies in the recipient storage's sub-collection, so
          // ReadPropertyStream skips the 8-byte sub-object header here.
          ReadPropertyStream(stream, item.SubProperties());
        }
      } catch (const std::exception&) {
        // A value the recipient cannot give: the item stays without it, the mail stays readable.
      }
    }
  } catch (const std::exception&) {
    return false;  // the storage's elements cannot be listed: no values
  }
  const std::optional<mime::TMailAddress> recipient = AProps.AsToRecipient();
  return recipient && (!recipient->Name.isEmpty() || !recipient->Address.isEmpty());
}

// Accepts hex digits in either case, so it checks the text is hex, not decimal; empty text gives
// true.
bool TOxMSGFile::IsDigit(QStringView AText) {
  for (const QChar c : AText)
    if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !(c >= QLatin1Char('A') && c <= QLatin1Char('F')) &&
        !(c >= QLatin1Char('a') && c <= QLatin1Char('f')))
      return false;
  return true;
}

void TOxMSGFile::ReadPropertyStream(TStream& AStream, TMSGProperties& AProps, bool AAskedOnly) {
  // The header in front of the entries depends on the storage the stream lies in: the one
  // whose collection holds the stream's item.
  const TMSGProperty* storage = AProps.ParentProperty()->Collection().ParentProperty();
  int64_t headerSize = sizeof(TSubObjectPropertyHeader);
  if (!storage)
    headerSize = sizeof(TTopLevelPropertyHeader);
  else if (storage->TagID == PR_ATTACH_DATA_OBJ)
    headerSize = sizeof(TEmbeddedPropertyHeader);
  const int64_t size = AStream.Size();
  // Only whole entries: a partial one at the end is no property.
  for (int64_t at = headerSize; at + int64_t(sizeof(TPropertyEntry)) <= size; at += sizeof(TPropertyEntry)) {
    TPropertyEntry entry{};
    try {
      AStream.SetPosition(at);
      AStream.ReadPadded(&entry, sizeof entry);
    } catch (const TMsgError&) {
      // One unreadable entry does not end the stream of a recipient or an attachment: the item
      // stays without value. The message's own entries hold its times and code pages.
      if (!storage) throw;
      // An item with tag 0 still takes the unreadable entry's place, so the item count matches the
      // entry count.
      AProps.Add();
      continue;
    }
    if (AAskedOnly && !IsAskedValueTag(PropertyEntryTag(entry))) continue;
    TMSGProperty& item = AProps.Add();
    item.ApplyPropertyEntry(entry);
    // ApplyPropertyEntry leaves Flags to the caller, so the flags word is stored here, converted
    // from little-endian.
    item.Reserved1 = qFromLittleEndian(entry.Flags);
  }
}

}  // namespace kavio::msgfile
