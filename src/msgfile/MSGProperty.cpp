// SPDX-License-Identifier: GPL-3.0-or-later
#include "msgfile/MSGProperty.h"

#include "mime/CodePage.h"
#include "mime/MimeHeader.h"
#include "msgfile/CompressedRtf.h"
#include "msgfile/MapiTags.h"
#include "msgfile/MsgError.h"
#include "msgfile/OxMessage.h"

#include <QTimeZone>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace kavio::msgfile {

namespace {

template <typename T>
T LittleEndianAt(const uint8_t* AData) {
  T value;
  std::memcpy(&value, AData, sizeof value);
  return qFromLittleEndian(value);
}

double AsDouble(uint64_t ABits) {
  double value;
  std::memcpy(&value, &ABits, sizeof value);
  return value;
}

float AsFloat(uint32_t ABits) {
  float value;
  std::memcpy(&value, &ABits, sizeof value);
  return value;
}

TMSGTime AppTime(double ADays) {
  TMSGTime time;
  if (!std::isfinite(ADays) || ADays < -693593.0 || ADays > 2958466.0) return time;  // years 1 to 9999
  time.Local = ADays;
  time.Instant = platform::DateTimeToInstant(ADays);
  return time;
}

// Reads up to ACount bytes (what arrives).
QByteArray ReadBytes(TStream& AStream, int32_t ACount) {
  if (ACount <= 0) return {};
  const int64_t available = std::max<int64_t>(AStream.Size() - AStream.Position(), 0);
  QByteArray bytes(static_cast<qsizetype>(std::min<int64_t>(ACount, available)), Qt::Uninitialized);
  const int64_t got = AStream.Read(bytes.data(), bytes.size());
  bytes.truncate(static_cast<qsizetype>(got));
  return bytes;
}

QString Utf16LittleEndian(const QByteArray& ABytes) {
  const qsizetype units = ABytes.size() / 2;
  QString text(units, Qt::Uninitialized);
  const auto* data = reinterpret_cast<const uint8_t*>(ABytes.constData());
  for (qsizetype i = 0; i < units; ++i) text[i] = QChar(LittleEndianAt<uint16_t>(data + 2 * i));
  return text;
}

// Code pages that do not describe 8-bit text.
bool IsUsable8BitCodePage(int32_t ACodePage) {
  if (ACodePage <= 0) return false;
  switch (ACodePage) {
    case 1200:   // UTF-16LE
    case 1201:   // UTF-16BE
    case 12000:  // UTF-32LE
    case 12001:  // UTF-32BE
    case 65000:  // UTF-7
      return false;
    default:
      return mime::IsCodePageSupported(static_cast<unsigned>(ACodePage));
  }
}

// US-ASCII and ISO-8859-1 are read as Windows-1252, their superset that Outlook writes anyway.
int32_t AnsiSuperset(int32_t ACodePage) {
  return ACodePage == 20127 || ACodePage == 28591 ? int32_t(mime::CodePageWindows1252) : ACodePage;
}

bool IsWindowsAnsiCodePage(int32_t ACodePage) {
  return ACodePage == 874 || ACodePage == 932 || ACodePage == 936 || ACodePage == 949 || ACodePage == 950 ||
         (ACodePage >= 1250 && ACodePage <= 1258);
}

// 8-bit text up to its first NUL, in the code page; text that this code page cannot decode but
// Windows-1252 can is read as Windows-1252 (a code-page property that does not fit the text).
QString DecodeAnsi(const QByteArray& ABytes, unsigned ACodePage) {
  const qsizetype nul = ABytes.indexOf('\0');
  const QByteArray text = nul >= 0 ? ABytes.left(nul) : ABytes;
  QString decoded = mime::DecodeCodePage(text, ACodePage);
  if (ACodePage != mime::CodePageWindows1252 && decoded.contains(QChar::ReplacementCharacter)) {
    QString fallback = mime::DecodeCodePage(text, mime::CodePageWindows1252);
    if (!fallback.contains(QChar::ReplacementCharacter)) return fallback;
  }
  return decoded;
}

// A time that stands for a date: not 0 or before, not the sentinels 1601-01-01 (FILETIME 0
// and its neighbours) and 4500-08-31 and later ("never"), which Outlook writes for no date.
bool IsMessageTime(const TMSGTime& ATime) {
  if (!ATime.Instant.isValid()) return false;
  const QDate date = ATime.Instant.date();
  return date > QDate(1601, 1, 1) && date.year() < 4500;
}

// How a value of one kind is stored and what it becomes.
enum class TValueKind {
  None,           // not decoded: an empty text
  Short,          // 2 bytes, signed
  Byte,           // 1 byte, unsigned
  Long,           // 4 bytes, signed
  Error,          // 4 bytes, unsigned
  Float,          // 4 bytes, single precision, as a double
  Double,         // 8 bytes
  Int64AsDouble,  // 8 bytes, the signed integer as a double
  Currency,       // 8 bytes, the signed integer itself
  AppTime,        // 8 bytes, a day-count double
  SysTime,        // 8 bytes, FILETIME
  Boolean16,      // 2 bytes, true when not 0
  Boolean8,       // 1 byte, true when not 0
  Clsid,          // 16 bytes, as registry text
  Bytes4,         // 4 bytes as a byte string
  Bytes8,         // 8 bytes as a byte string
  CountedAnsi,    // 16-bit length, then the text (in an entry: what fits the slot)
  Bytes,          // variable: the byte string
  Ansi,           // variable: 8-bit text, a final NUL dropped
  Unicode,        // variable: UTF-16LE text
};

// The property types (MS-OXCDATA 2.11.1) and how the two decoders read them: a whole value
// stream (ApplyValue), and the 8-byte slot of a property-stream entry (ApplyGeneralProperty)
// with the length and type its item gets.
struct TPropertyTypeInfo {
  uint16_t Type;
  TValueKind Stream;
  TValueKind Entry;
  int32_t EntryLength;
  uint16_t EntryTagType;
};

constexpr TPropertyTypeInfo PropertyTypes[] = {
    {PT_SHORT, TValueKind::Short, TValueKind::Short, 2, PT_SHORT},
    {0x0012, TValueKind::None, TValueKind::Short, 2, PT_SHORT},
    {0x0010, TValueKind::None, TValueKind::Byte, 2, PT_SHORT},
    {0x0011, TValueKind::None, TValueKind::Byte, 2, PT_SHORT},
    {PT_LONG, TValueKind::Long, TValueKind::Long, 4, PT_LONG},
    {0x0013, TValueKind::None, TValueKind::Long, 4, PT_LONG},
    {PT_FLOAT, TValueKind::Float, TValueKind::Float, 4, PT_DOUBLE},
    {PT_DOUBLE, TValueKind::Double, TValueKind::Double, 8, PT_DOUBLE},
    {PT_CURRENCY, TValueKind::Int64AsDouble, TValueKind::Currency, 8, PT_CURRENCY},
    {PT_APPTIME, TValueKind::AppTime, TValueKind::AppTime, 8, PT_APPTIME},
    {0x0008, TValueKind::None, TValueKind::CountedAnsi, 0, PT_UNICODE},
    {PT_ERROR, TValueKind::Error, TValueKind::None, 0, PT_UNSPECIFIED},
    {PT_BOOLEAN, TValueKind::Boolean16, TValueKind::Boolean8, 1, PT_BOOLEAN},
    {PT_OBJECT, TValueKind::Bytes, TValueKind::None, 0, PT_UNSPECIFIED},
    {0x000E, TValueKind::None, TValueKind::Bytes8, 8, PT_BINARY},  // 16 bytes would reach into the next entry
    {PT_I8, TValueKind::Int64AsDouble, TValueKind::Int64AsDouble, 8, PT_I8},
    {0x0015, TValueKind::None, TValueKind::Int64AsDouble, 8, PT_I8},
    {0x0019, TValueKind::None, TValueKind::Long, 4, PT_ERROR},
    {PT_STRING8, TValueKind::Ansi, TValueKind::Bytes4, 4, PT_STRING8},  // the entry holds the size
    {PT_UNICODE, TValueKind::Unicode, TValueKind::None, 0, PT_UNSPECIFIED},
    {PT_SYSTIME, TValueKind::SysTime, TValueKind::SysTime, 8, PT_SYSTIME},
    {PT_CLSID, TValueKind::Clsid, TValueKind::None, 0, PT_UNSPECIFIED},
    {PT_BINARY, TValueKind::Bytes, TValueKind::Bytes8, 8, PT_BINARY},
    {PT_MV_STRING8, TValueKind::Ansi, TValueKind::None, 0, PT_UNSPECIFIED},
    {PT_MV_UNICODE, TValueKind::Unicode, TValueKind::None, 0, PT_UNSPECIFIED},
    {0x8008, TValueKind::Ansi, TValueKind::None, 0, PT_UNSPECIFIED},
    {0x8013, TValueKind::Ansi, TValueKind::None, 0, PT_UNSPECIFIED},
};

const TPropertyTypeInfo& PropertyTypeInfo(uint16_t AType) {
  static constexpr TPropertyTypeInfo unknown{0, TValueKind::None, TValueKind::None, 0, PT_UNSPECIFIED};
  for (const TPropertyTypeInfo& info : PropertyTypes)
    if (info.Type == AType) return info;
  return unknown;
}

int FixedSize(TValueKind AKind) {
  switch (AKind) {
    case TValueKind::Byte:
    case TValueKind::Boolean8:
      return 1;
    case TValueKind::Short:
    case TValueKind::Boolean16:
      return 2;
    case TValueKind::Long:
    case TValueKind::Error:
    case TValueKind::Float:
    case TValueKind::Bytes4:
      return 4;
    case TValueKind::Clsid:
      return 16;
    default:
      return 8;
  }
}

// A fixed-size value from its bytes (as many as FixedSize says).
TMSGValue FixedValue(TValueKind AKind, const uint8_t* AData) {
  switch (AKind) {
    case TValueKind::Short:
      return LittleEndianAt<int16_t>(AData);
    case TValueKind::Byte:
      return AData[0];
    case TValueKind::Long:
      return LittleEndianAt<int32_t>(AData);
    case TValueKind::Error:
      return LittleEndianAt<uint32_t>(AData);
    case TValueKind::Float:
      return double(AsFloat(LittleEndianAt<uint32_t>(AData)));
    case TValueKind::Double:
      return AsDouble(LittleEndianAt<uint64_t>(AData));
    case TValueKind::Int64AsDouble:
      return double(LittleEndianAt<int64_t>(AData));
    case TValueKind::Currency:
      return TCurrency{LittleEndianAt<int64_t>(AData)};
    case TValueKind::AppTime:
      return AppTime(AsDouble(LittleEndianAt<uint64_t>(AData)));
    case TValueKind::SysTime:
      return FileTimeToElapsedTime(LittleEndianAt<int64_t>(AData));
    case TValueKind::Boolean16:
      return LittleEndianAt<uint16_t>(AData) != 0;
    case TValueKind::Boolean8:
      return AData[0] != 0;
    case TValueKind::Clsid:
      return ClsidToString(AData);
    case TValueKind::Bytes4:
      return QByteArray(reinterpret_cast<const char*>(AData), 4);
    case TValueKind::Bytes8:
      return QByteArray(reinterpret_cast<const char*>(AData), 8);
    default:
      return QString();
  }
}

}  // namespace

TMSGTime FileTimeToElapsedTime(int64_t AFileTime) {
  // 1601-01-01 to 1970-01-01 in 100-ns intervals.
  constexpr int64_t UnixEpochAsFileTime = 116444736000000000LL;
  TMSGTime time;
  if (AFileTime <= 0) return time;
  const int64_t msecs = (AFileTime - UnixEpochAsFileTime) / 10000;
  const QDateTime instant = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
  if (!instant.isValid()) return time;
  const int year = instant.date().year();  // in UTC: the time-zone rules are asked only once, below
  if (year < 1 || year > 9999) return time;
  time.Instant = instant;
  time.Local = platform::InstantToDateTime(instant);
  return time;
}

QString ClsidToString(const uint8_t AGuid[16]) {
  const auto hex = [](uint64_t AValue, int ADigits) {
    return QStringLiteral("%1").arg(AValue, ADigits, 16, QLatin1Char('0')).toUpper();
  };
  QString text = QLatin1Char('{') + hex(LittleEndianAt<uint32_t>(AGuid), 8) + QLatin1Char('-') +
                 hex(LittleEndianAt<uint16_t>(AGuid + 4), 4) + QLatin1Char('-') +
                 hex(LittleEndianAt<uint16_t>(AGuid + 6), 4) + QLatin1Char('-');
  for (int i = 8; i < 16; ++i) {
    if (i == 10) text += QLatin1Char('-');
    text += hex(AGuid[i], 2);
  }
  return text + QLatin1Char('}');
}

// ---- TMSGProperty ----

TMSGProperty::TMSGProperty(TMSGProperties& ACollection)
    : FCollection(ACollection), FSubProperties(std::make_unique<TMSGProperties>(ACollection.PropOwner(), this)) {}

TMSGProperty::~TMSGProperty() = default;

void TMSGProperty::Assign(const TMSGProperty& ASource) {
  ASource.EnsureValue();
  FPending.reset();
  FPendingFileTime.reset();
  TagID = ASource.TagID;
  Value = ASource.Value;
  ValueLength = ASource.ValueLength;
  Reserved1 = ASource.Reserved1;
  FSubProperties->Clear();
  FSubProperties->MessageFormat = ASource.SubProperties().MessageFormat;
  for (int i = 0; i < ASource.SubProperties().Count(); ++i)
    FSubProperties->Add().Assign(ASource.SubProperties().GetProperty(i));
}

void TMSGProperty::SetPendingValue(TPendingValue APending) {
  FPending = std::make_unique<TPendingValue>(std::move(APending));
}

void TMSGProperty::EnsureValue() const {
  auto& self = const_cast<TMSGProperty&>(*this);  // decoding once is no change of the value
  if (FPendingFileTime) {
    self.Value = FileTimeToElapsedTime(*FPendingFileTime);
    self.FPendingFileTime.reset();
  }
  if (!FPending) return;
  try {
    self.LoadPendingValue();
  } catch (const TMsgError&) {
    // What the reading left stays: the value as far as it was decoded, else none.
  }
}

void TMSGProperty::LoadPendingValue() {
  if (!FPending) return;
  const std::unique_ptr<TPendingValue> pending = std::move(FPending);
  try {
    if (pending->OleObject) {
      const auto storage = pending->Storage->OpenStorage(pending->Index);
      if (!storage)
        throw TMsgError("OLE object: storage element " + std::to_string(pending->Index) + " cannot be opened");
      TMemoryStream copy;
      TOxMSGFile::WriteStorageToStream(*storage, copy);
      DecodeValue(copy, static_cast<int32_t>(copy.Size()));
    } else {
      auto stream = pending->Storage->OpenStream(pending->Index);
      if (!stream) throw TMsgError("stream element " + std::to_string(pending->Index) + " cannot be opened");
      if (stream->Size() == 0) return;  // an empty value stream: the item has no value
      TOleStream value(*stream);
      value.SetPosition(0);
      const int32_t size = pending->Size != TPendingValue::SizeOfStream
                               ? pending->Size
                               : static_cast<int32_t>(uint64_t(stream->Size()) & 0xFFFFFFFFu);
      DecodeValue(value, size);
    }
  } catch (const compound::TCompoundFileError& error) {
    throw TMsgError(error);
  }
}

QString TMSGProperty::AsString() const {
  EnsureValue();
  struct TVisitor {
    const TMSGProperty& Item;
    QString operator()(std::monostate) const { return {}; }
    QString operator()(bool AValue) const { return AValue ? QStringLiteral("True") : QStringLiteral("False"); }
    QString operator()(int16_t AValue) const { return QString::number(AValue); }
    QString operator()(int32_t AValue) const { return QString::number(AValue); }
    QString operator()(uint8_t AValue) const { return QString::number(AValue); }
    QString operator()(uint32_t AValue) const { return QString::number(AValue); }
    QString operator()(double AValue) const { return QString::number(AValue, 'g', 15); }
    QString operator()(const TCurrency& AValue) const { return QString::number(AValue.Amount); }
    QString operator()(const TMSGTime& AValue) const {
      return platform::DateTimeText(platform::DayCountToLocal(AValue.Local));
    }
    QString operator()(const TAnsiString& AValue) const {
      const unsigned codePage = AValue.CodePage ? AValue.CodePage : Item.Collection().MessageCodePage();
      return DecodeAnsi(AValue.Bytes, codePage);
    }
    QString operator()(const QString& AValue) const { return AValue; }
    QString operator()(const QByteArray& AValue) const { return QString::fromLatin1(AValue); }
  };
  return std::visit(TVisitor{*this}, Value);
}

QString TMSGProperty::ProcessRTFCompressedLZFU(TStream& AStream, int32_t& ABrLen) {
  if (auto* file = dynamic_cast<TOxMSGFile*>(FCollection.PropOwner()); file && file->OnDecompressRTF) {
    QString result;
    file->OnDecompressRTF(*this, AStream, ABrLen, result);
    return result;
  }
  if (ABrLen <= int32_t(sizeof(TCompressedRtfHeader))) {
    ABrLen = 0;
    return {};
  }
  const QByteArray value = ReadBytes(AStream, ABrLen);
  const QByteArray rtf = DecompressRtf(value);
  ABrLen = static_cast<int32_t>(rtf.size());
  return QString::fromLatin1(rtf);
}

void TMSGProperty::ApplyValue(TStream& AStream, int32_t ABrLen) {
  NoteBodyFormat();
  DecodeValue(AStream, ABrLen);
}

void TMSGProperty::NoteBodyFormat() {
  TMSGProperties& collection = FCollection;
  switch (TagID) {
    case PR_BODY_W:
    case PR_BODY_A:
      if (collection.MessageFormat == TOxMessageFormat::mfUnknown) collection.MessageFormat = TOxMessageFormat::mfText;
      break;
    case PR_RTF_COMPRESSED:
      collection.MessageFormat = TOxMessageFormat::mfRTF;
      break;
    case PR_BODY_HTML:
      collection.MessageFormat = TOxMessageFormat::mfHTML;
      break;
    default:
      break;
  }
}

void TMSGProperty::DecodeValue(TStream& AStream, int32_t ABrLen) {
  FPending.reset();
  FPendingFileTime.reset();
  int32_t brLen = std::max(ABrLen, 0);
  if (TagID == PR_RTF_COMPRESSED) {
    // An empty text falls through to the byte string: after the built-in decoder of length 0,
    // after the hook of the value's size read from where the hook left the stream.
    QString text = ProcessRTFCompressedLZFU(AStream, brLen);
    if (!text.isEmpty()) {
      Value = std::move(text);
      ValueLength = brLen;
      return;
    }
  }
  const TPropertyTypeInfo& info = PropertyTypeInfo(PropertyType());
  switch (info.Stream) {
    case TValueKind::None:
      Value = QString();
      break;
    case TValueKind::Bytes: {
      QByteArray bytes = ReadBytes(AStream, brLen);
      brLen = static_cast<int32_t>(bytes.size());
      Value = std::move(bytes);
      break;
    }
    case TValueKind::Ansi: {
      QByteArray bytes = ReadBytes(AStream, brLen);
      if (!bytes.isEmpty() && bytes.endsWith('\0')) bytes.chop(1);
      brLen = static_cast<int32_t>(bytes.size());
      Value = TAnsiString{std::move(bytes), 0};
      break;
    }
    case TValueKind::Unicode: {
      const QByteArray bytes = ReadBytes(AStream, brLen);
      // A terminating U+0000 in the data stays part of the text.
      Value = Utf16LittleEndian(bytes);
      brLen = static_cast<int32_t>(bytes.size());
      break;
    }
    default: {
      // A fixed-size value reads its own size, whatever the container says.
      uint8_t bytes[16];
      const int size = FixedSize(info.Stream);
      AStream.ReadPadded(bytes, size);
      Value = FixedValue(info.Stream, bytes);
      if (brLen == 0) brLen = size;
      break;
    }
  }
  ValueLength = brLen;
}

void TMSGProperty::ApplyGeneralProperty(TStream& AStream, uint16_t AID, uint16_t ATypeID) {
  TPropertyEntry entry{};
  entry.Type = ATypeID;
  entry.Id = AID;
  AStream.ReadPadded(entry.Value, sizeof entry.Value);
  ApplyPropertyEntry(entry);
}

uint32_t PropertyEntryTag(const TPropertyEntry& AEntry) {
  return MakeTag(qFromLittleEndian(AEntry.Id), PropertyTypeInfo(qFromLittleEndian(AEntry.Type)).EntryTagType);
}

void TMSGProperty::ApplyPropertyEntry(const TPropertyEntry& AEntry) {
  FPendingFileTime.reset();
  const TPropertyTypeInfo& info = PropertyTypeInfo(qFromLittleEndian(AEntry.Type));
  const uint8_t* slot = AEntry.Value;
  switch (info.Entry) {
    case TValueKind::None:
      Value = QString();
      ValueLength = 0;
      break;
    case TValueKind::CountedAnsi: {
      // A counted 8-bit string; only what fits into the slot after its 16-bit length.
      const int count = std::clamp<int>(LittleEndianAt<int16_t>(slot), 0, 6);
      Value = TAnsiString{QByteArray(reinterpret_cast<const char*>(slot + 2), count), 0};
      ValueLength = count;
      break;
    }
    case TValueKind::SysTime:
      Value = TMSGTime{};
      FPendingFileTime = LittleEndianAt<int64_t>(slot);
      ValueLength = info.EntryLength;
      break;
    default:
      Value = FixedValue(info.Entry, slot);
      ValueLength = info.EntryLength;
      break;
  }
  TagID = PropertyEntryTag(AEntry);
}

// ---- TMSGProperties ----

TMSGProperties::TMSGProperties(TOxMessage* APropOwner, TMSGProperty* AParentProperty)
    : FPropOwner(APropOwner), FParentProperty(AParentProperty) {}

TMSGProperties::~TMSGProperties() = default;

TMSGProperty& TMSGProperties::Add() {
  FItems.push_back(std::make_unique<TMSGProperty>(*this));
  return *FItems.back();
}

void TMSGProperties::Clear() {
  FItems.clear();
  MessageFormat = TOxMessageFormat::mfUnknown;
}

TMSGProperty* TMSGProperties::GetPropertyByTag(uint32_t ATagID, bool AWithoutType, bool AIncludeDetails) const {
  const uint16_t id = GetPureTag(ATagID);
  for (const auto& item : FItems)
    if (AWithoutType ? item->PureTag() == id : item->TagID == ATagID) {
      item->EnsureValue();
      return item.get();
    }
  if (!AIncludeDetails) return nullptr;
  for (const auto& item : FItems) {
    if (item->SubProperties().IsEmpty()) continue;
    if (TMSGProperty* found = item->SubProperties().GetPropertyByTag(ATagID, AWithoutType, AIncludeDetails))
      return found;
  }
  return nullptr;
}

QString TMSGProperties::GetPropertyAsString(uint32_t ATagID, bool AWithoutType, bool AIncludeDetails) const {
  const TMSGProperty* item = GetPropertyByTag(ATagID, AWithoutType, AIncludeDetails);
  return item ? item->AsString() : QString();
}

bool TMSGProperties::IsMainProperties() const { return FPropOwner && &FPropOwner->Properties() == this; }

const TMSGProperties& TMSGProperties::MessageCollection() const {
  const TMSGProperties* collection = this;
  while (collection->FParentProperty && collection->FParentProperty->TagID != PR_ATTACH_DATA_OBJ)
    collection = &collection->FParentProperty->Collection();
  return *collection;
}

TMSGProperty* TMSGProperties::GetOwnProperty(uint32_t ATagID) const {
  const TMSGProperties& message = MessageCollection();
  for (const auto& item : message.FItems)
    if (item->TagID == ATagID) {
      item->EnsureValue();
      return item.get();
    }
  for (const auto& item : message.FItems) {
    if (item->TagID != 0 || item->SubProperties().IsEmpty()) continue;
    const auto* name = std::get_if<QString>(&item->Value);
    if (!name || *name != QLatin1String("__properties_version1.0")) continue;
    if (TMSGProperty* found = item->SubProperties().GetPropertyByTag(ATagID, false, false)) return found;
  }
  return nullptr;
}

unsigned TMSGProperties::MessageCodePage() const {
  const auto number = [this](uint32_t ATag) -> int32_t {
    const TMSGProperty* item = GetOwnProperty(ATag);
    const auto* value = item ? std::get_if<int32_t>(&item->Value) : nullptr;
    return value ? AnsiSuperset(*value) : 0;
  };
  if (const int32_t codePage = number(PR_MESSAGE_CODEPAGE); IsUsable8BitCodePage(codePage))
    return static_cast<unsigned>(codePage);
  if (const int32_t locale = number(PR_MESSAGE_LOCALE_ID); locale > 0) {
    const unsigned codePage = mime::AnsiCodePageOfLocale(static_cast<unsigned>(locale));
    if (IsUsable8BitCodePage(static_cast<int32_t>(codePage))) return codePage;
  }
  // The Internet code page is the one the mail was sent in (UTF-8, ISO-2022-JP, ...), which
  // the 8-bit MAPI strings are not written in; only a Windows ANSI code page is theirs too.
  if (const int32_t codePage = number(PR_INTERNET_CPID);
      IsWindowsAnsiCodePage(codePage) && IsUsable8BitCodePage(codePage))
    return static_cast<unsigned>(codePage);
  return mime::CodePageWindows1252;
}

QString TMSGProperties::GetSubject() const {
  const bool details = !IsMainProperties();
  QString subject = GetPropertyAsString(PR_SUBJECT_W, false, details);
  if (subject.isEmpty()) subject = GetPropertyAsString(PR_SUBJECT_A, false, details);
  if (subject.isEmpty()) subject = GetPropertyAsString(PR_CONVERSATION_TOPIC_A, false, details);
  return subject;
}

QString TMSGProperties::GetSenderAddress() const {
  const bool details = !IsMainProperties();
  QString address = GetPropertyAsString(PR_SENT_REPRESENTING_EMAIL_ADDRESS_A, false, details);
  if (address.isEmpty()) address = GetPropertyAsString(PR_SENT_REPRESENTING_EMAIL_ADDRESS_W, false, details);
  return address;
}

namespace {

// The properties of one of the two senders of MS-OXOMSG 2.2.1: the sent-representing one (on
// whose behalf the message was sent) and the sender (who sent it, a delegate perhaps).
struct TSenderTags {
  uint32_t NameA, NameW, AddressA, AddressW, TypeA, TypeW, SmtpW, SmtpA;
};
constexpr TSenderTags SentRepresentingTags = {
    PR_SENT_REPRESENTING_NAME_A,          PR_SENT_REPRESENTING_NAME_W,        PR_SENT_REPRESENTING_EMAIL_ADDRESS_A,
    PR_SENT_REPRESENTING_EMAIL_ADDRESS_W, PR_SENT_REPRESENTING_ADDRTYPE_A,    PR_SENT_REPRESENTING_ADDRTYPE_W,
    PR_SENT_REPRESENTING_SMTP_ADDRESS_W,  PR_SENT_REPRESENTING_SMTP_ADDRESS_A};
constexpr TSenderTags SenderTags = {PR_SENDER_NAME_A,          PR_SENDER_NAME_W,        PR_SENDER_EMAIL_ADDRESS_A,
                                    PR_SENDER_EMAIL_ADDRESS_W, PR_SENDER_ADDRTYPE_A,    PR_SENDER_ADDRTYPE_W,
                                    PR_SENDER_SMTP_ADDRESS_W,  PR_SENDER_SMTP_ADDRESS_A};

QString WithoutFirstNul(QString AText) {
  if (const qsizetype nul = AText.indexOf(QChar(0)); nul >= 0) AText.remove(nul, 1);
  return AText;
}

}  // namespace

QString TMSGProperties::FirstText(std::initializer_list<uint32_t> ATags) const {
  const bool details = !IsMainProperties();
  for (const uint32_t tag : ATags) {
    QString text = WithoutFirstNul(GetPropertyAsString(tag, false, details));
    if (!text.isEmpty()) return text;
  }
  return {};
}

TMSGProperties::TSender TMSGProperties::Sender() const {
  TSender sender;
  const auto read = [this](const TSenderTags& ATags, TSender& ASender) {
    ASender.Name = FirstText({ATags.NameA, ATags.NameW});
    ASender.Address = FirstText({ATags.AddressA, ATags.AddressW});
    ASender.Type = FirstText({ATags.TypeW, ATags.TypeA});
    ASender.Smtp = FirstText({ATags.SmtpW, ATags.SmtpA});
  };
  read(SentRepresentingTags, sender);
  TSender actual;
  read(SenderTags, actual);
  // Without a sent-representing name and address, the sender is the one to show.
  if (sender.Name.isEmpty() && sender.Address.isEmpty()) return actual;
  // The sender's SMTP address belongs to the sent-representing one only when they are the same
  // person: no sender properties, or the same address (the same name when no address).
  const bool delegate = !actual.Address.isEmpty() ? actual.Address.compare(sender.Address, Qt::CaseInsensitive) != 0
                                                  : !actual.Name.isEmpty() && actual.Name != sender.Name;
  if (sender.Smtp.isEmpty() && !delegate) sender.Smtp = actual.Smtp;
  return sender;
}

void TMSGProperties::GetSenderNameAndAddress(QString& AName, QString& AAddress) const {
  const TSender sender = Sender();
  AName = sender.Name;
  AAddress = InternetAddressOf(sender);
  // The last resort: the From of the transport headers, for what the properties leave empty.
  if (AAddress.isEmpty()) {
    const mime::TMailAddress from = TransportFrom();
    AAddress = from.Address;
    if (AName.isEmpty()) AName = from.Name;
  }
}

QString TMSGProperties::GetSenderDisplayName() const {
  QString name, address;
  GetSenderNameAndAddress(name, address);
  return name;
}

QString TMSGProperties::GetSenderName() const {
  const QString name = GetSenderDisplayName();
  const QString address = GetSenderAddress();
  if (address.isEmpty()) return name;
  if (name.isEmpty()) return address;
  return GetNormalizedName(name) + QStringLiteral(" <") + address + QLatin1Char('>');
}

QString TMSGProperties::InternetAddressOf(const TSender& ASender) {
  // An Exchange (X.500) address is no Internet address; its "/" would even make a new file
  // name impossible. "/O=" marks one also where the address type is missing.
  const bool x500 = ASender.Type.compare(QLatin1String("EX"), Qt::CaseInsensitive) == 0 ||
                    ASender.Address.startsWith(QLatin1String("/O="), Qt::CaseInsensitive);
  return x500 ? ASender.Smtp : ASender.Address;
}

mime::TMailAddress TMSGProperties::TransportFrom() const {
  const QString headers = FirstText({PR_TRANSPORT_MESSAGE_HEADERS_W, PR_TRANSPORT_MESSAGE_HEADERS_A});
  if (headers.isEmpty()) return {};
  mime::TIdMessage message;
  message.LoadHeaders(headers.toUtf8());
  return message.From();
}

QString TMSGProperties::GetSenderInternetAddress() const {
  QString name, address;
  GetSenderNameAndAddress(name, address);
  return address;
}

const TMSGProperty* TMSGProperties::MessageDateItem() const {
  for (const uint32_t tag : MessageDateTags) {
    const TMSGProperty* item = GetOwnProperty(tag);
    const auto* time = item ? std::get_if<TMSGTime>(&item->Value) : nullptr;
    if (time && IsMessageTime(*time)) return item;
  }
  return nullptr;
}

platform::TDateTime TMSGProperties::GetMessageDate() const {
  const TMSGProperty* item = MessageDateItem();
  const auto* time = item ? std::get_if<TMSGTime>(&item->Value) : nullptr;
  return time ? time->Local : platform::NoDate;
}

QDateTime TMSGProperties::GetMessageInstant() const {
  const TMSGProperty* item = MessageDateItem();
  const auto* time = item ? std::get_if<TMSGTime>(&item->Value) : nullptr;
  return time ? time->Instant : QDateTime();
}

QString GetNormalizedName(const QString& AName) {
  for (const QChar c : AName)
    if (c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(':'))
      return QLatin1Char('"') + AName + QLatin1Char('"');
  return AName;
}

}  // namespace kavio::msgfile
