// SPDX-License-Identifier: GPL-3.0-or-later
#include "msgfile/OxMessage.h"

#include "msgfile/MapiTags.h"
#include "msgfile/MsgError.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace kavio::msgfile {

namespace {

const QString PropertiesStreamName = QStringLiteral("__properties_version1.0");

// The last eight characters of a name, the whole name when it is shorter.
QStringView TagText(const QString& AName) { return QStringView(AName).right(8); }

uint32_t HexTag(QStringView AText) {
  bool ok = false;
  const uint32_t tag = AText.toUInt(&ok, 16);
  return ok ? tag : 0;
}

std::string Name(const QString& AName) {
  QString printable;
  for (const QChar c : AName) printable += c.unicode() < 0x20 ? QStringLiteral("\\%1").arg(c.unicode()) : QString(c);
  return printable.toStdString();
}

}  // namespace

// ---- TOxMessage ----

TOxMessage::TOxMessage() : FProperties(this) {}
TOxMessage::~TOxMessage() = default;

void TOxMessage::ClearInternalLists() { FProperties.Clear(); }

void TOxMessage::LoadFromStream(TStream&) { ClearInternalLists(); }

void TOxMessage::LoadFromFile(const QString& AFileName) {
  if (!QFileInfo::exists(AFileName)) throw TMsgError("File " + AFileName.toStdString() + " is not found.");
  ClearInternalLists();
}

// ---- TOxMSGFile ----

void TOxMSGFile::LoadFromStream(TStream& AStream) {
  TOxMessage::LoadFromStream(AStream);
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
  LoadFromBytes(copy);
}

void TOxMSGFile::LoadFromFile(const QString& AFileName) {
  TOxMessage::LoadFromFile(AFileName);
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly))
    throw TMsgError("File " + AFileName.toStdString() + " cannot be read: " + file.errorString().toStdString());
  std::shared_ptr<const compound::TCompoundStorage> root;
  try {
    root = std::make_shared<const compound::TCompoundStorage>(
        compound::TCompoundStorage::OpenFromDescriptor(file.handle()));
  } catch (const compound::TCompoundFileError&) {
    throw TMsgError("File " + AFileName.toStdString() + " is not valid file (compound storage)");
  }
  try {
    LoadIStorage(root, Properties());
  } catch (const compound::TCompoundFileError& error) {
    throw TMsgError(error);
  }
}

void TOxMSGFile::LoadFromDescriptor(int AFd) {
  ClearInternalLists();
  try {
    LoadIStorage(
        std::make_shared<const compound::TCompoundStorage>(compound::TCompoundStorage::OpenFromDescriptor(AFd)),
        Properties());
  } catch (const compound::TCompoundFileError& error) {
    throw TMsgError(error);
  }
}

void TOxMSGFile::LoadFromBytes(const QByteArray& ABytes) {
  ClearInternalLists();
  try {
    LoadIStorage(std::make_shared<const compound::TCompoundStorage>(compound::TCompoundStorage::OpenFromBytes(ABytes)),
                 Properties());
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

void TOxMSGFile::LoadAskedValues(const compound::TCompoundDirectory& ADirectory) {
  // The message-level steps of LoadIStorage, for the elements it reads at once; every other
  // element would only become an item that the accessors do not look at.
  TMSGProperties& props = Properties();
  for (const auto& element : ADirectory.Elements()) {
    const QStringView name = ADirectory.Name(element.Id);
    const QStringView tagText = name.right(8);
    const bool asked = IsDigit(tagText) && IsAskedValueTag(HexTag(tagText));
    try {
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
        if (element.Size == 0) continue;
        TMemoryStream stream(ADirectory.ReadStream(element.Id));
        item.ApplyValue(stream, static_cast<int32_t>(element.Size & 0xFFFFFFFFu));
      } else if (name == PropertiesStreamName) {
        TMSGProperty& item = props.Add();
        item.Value = PropertiesStreamName;
        if (element.Size == 0) continue;
        TMemoryStream stream(ADirectory.ReadStream(element.Id));
        ReadPropertyStream(stream, item.SubProperties(), true);
      }
    } catch (const std::exception& error) {
      throw TMsgError("storage element " + std::to_string(element.Id) + " (" + Name(name.toString()) + ", " +
                      std::to_string(element.Size) + " bytes): " + error.what());
    }
  }
}

bool TOxMSGFile::IsDigit(QStringView AText) {
  for (const QChar c : AText)
    if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !(c >= QLatin1Char('A') && c <= QLatin1Char('F')) &&
        !(c >= QLatin1Char('a') && c <= QLatin1Char('f')))
      return false;
  return true;
}

bool TOxMSGFile::StorageContainOLEObject(const compound::TCompoundStorage& AStorage) {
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

void TOxMSGFile::WriteStorageToStream(const compound::TCompoundStorage& AStorage, TMemoryStream& AStream) {
  try {
    AStream.SetData(AStorage.CopyToCompoundFile());
  } catch (const compound::TCompoundFileError& error) {
    throw TMsgError(std::string("OLE object copy: ") + error.what());
  }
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
      AProps.Add();
      continue;
    }
    if (AAskedOnly && !IsAskedValueTag(PropertyEntryTag(entry))) continue;
    TMSGProperty& item = AProps.Add();
    item.ApplyPropertyEntry(entry);
    item.Reserved1 = qFromLittleEndian(entry.Flags);
  }
}

void TOxMSGFile::LoadIStorage(const std::shared_ptr<const compound::TCompoundStorage>& AStorage, TMSGProperties& AProps,
                              int ADepth) {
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
        item.SetPendingValue({AStorage, index, TPendingValue::SizeOfStream, false});
        continue;
      }
    }
    auto opened = AStorage->Open(index);
    const QString& name = opened.Element.Name;
    try {
      // An element of the message itself that holds a value the accessors read must be
      // readable: skipped, it would turn damage into a message without date or sender.
      if (messageLevel && opened.Element.Kind == compound::TStorageElementKind::Other &&
          (name == PropertiesStreamName || (IsDigit(TagText(name)) && IsAskedValueTag(HexTag(TagText(name))))))
        throw TMsgError("the container cannot open it");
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
        if (item.TagID == PR_ATTACH_DATA_OBJ && StorageContainOLEObject(*opened.Storage)) {
          item.NoteBodyFormat();
          item.SetPendingValue({AStorage, index, 0, true});
        } else {
          item.Value = kept;
          LoadIStorage(std::make_shared<const compound::TCompoundStorage>(std::move(*opened.Storage)),
                       item.SubProperties(), ADepth + 1);
        }
        continue;
      }
      if (opened.Element.Kind != compound::TStorageElementKind::Stream) continue;
      const int32_t size = static_cast<int32_t>(opened.Element.Size & 0xFFFFFFFFu);
      if (IsDigit(TagText(name))) {
        TMSGProperty& item = AProps.Add();
        item.TagID = HexTag(TagText(name));
        if (!opened.Stream || opened.Element.Size == 0) continue;
        if (messageLevel && IsAskedValueTag(item.TagID)) {
          TOleStream stream(*opened.Stream);
          stream.SetPosition(0);
          item.ApplyValue(stream, size);
        } else {
          item.NoteBodyFormat();
          item.SetPendingValue({AStorage, index, size, false});
        }
      } else if (name == PropertiesStreamName) {
        TMSGProperty& item = AProps.Add();
        item.Value = name;
        if (!opened.Stream || opened.Element.Size == 0) continue;
        TOleStream stream(*opened.Stream);
        ReadPropertyStream(stream, item.SubProperties());
      } else if (name == QLatin1String("\001Ole10Native") || name == QLatin1String("Workbook") ||
                 name == QLatin1String("WordDocument")) {
        if (!opened.Stream || opened.Element.Size == 0) continue;
        TMSGProperty* parent = AProps.ParentProperty();
        TMSGProperty& target =
            parent && parent->TagID == PR_ATTACH_DATA_OBJ && parent->ValueLength == 0 && !parent->HasPendingValue()
                ? *parent
                : AProps.Add();
        target.TagID = PR_ATTACH_DATA_OBJ;
        target.NoteBodyFormat();
        target.SetPendingValue({AStorage, index, size, false});
      }
    } catch (const TMsgError& error) {
      throw TMsgError("storage element " + std::to_string(index) + " (" + Name(name) + ", " +
                      std::to_string(opened.Element.Size) + " bytes): " + error.what());
    }
  }
}

}  // namespace kavio::msgfile
