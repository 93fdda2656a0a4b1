// SPDX-License-Identifier: GPL-3.0-or-later
// TMSGProperty: one item of the tree, and the decoding of its value from a value stream or a
// property-stream entry.
#include "msgfile/MSGProperty.h"

#include "msgfile/CompressedRtf.h"
#include "msgfile/MapiTags.h"
#include "msgfile/MsgError.h"
#include "msgfile/OxMessage.h"
#include "msgfile/PropertyValue.h"

#include <QtEndian>

namespace kavio::msgfile {

// ---- TMSGProperty ----

TMSGProperty::TMSGProperty(TMSGProperties& ACollection)
    : FCollection(ACollection), FSubProperties(std::make_unique<TMSGProperties>(ACollection.PropOwner(), this)) {}

TMSGProperty::~TMSGProperty() = default;

// The source's pending value is decoded first so the copy gets decoded data, and this item's
// pending decoders are dropped so a later EnsureValue cannot overwrite the copy; sub-properties
// are rebuilt by Add and a recursive Assign.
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

// The item takes ownership; the value is decoded on the first EnsureValue, not here.
void TMSGProperty::SetPendingValue(std::unique_ptr<const TPendingValue> APending) { FPending = std::move(APending); }

void TMSGProperty::EnsureValue() const {
  auto& self = const_cast<TMSGProperty&>(*this);  // decoding once is no change of the value
  // A deferred FILETIME from a property entry is converted first; a pending stream value, if any,
  // is decoded after it.
  if (FPendingFileTime) {
    self.Value = FileTimeToElapsedTime(*FPendingFileTime);
    self.FPendingFileTime.reset();
  }
  if (!FPending) return;
  // Only TMsgError is caught here; any other exception reaches the caller.
  try {
    self.LoadPendingValue();
  } catch (const TMsgError&) {
    // What the reading left stays: the value as far as it was decoded, else none.
  }
}

void TMSGProperty::LoadPendingValue() {
  if (!FPending) return;
  // Moving the pending value out before decoding means a failed decode is not retried on the next
  // EnsureValue.
  const std::unique_ptr<const TPendingValue> pending = std::move(FPending);
  pending->DecodeInto(*this);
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
      // A string without its own code page (0, as DecodeValue and ApplyPropertyEntry store it)
      // takes the message's, which is looked up on each call.
      const unsigned codePage = AValue.CodePage ? AValue.CodePage : Item.Collection().MessageCodePage();
      return DecodeAnsi(AValue.Bytes, codePage);
    }
    QString operator()(const QString& AValue) const { return AValue; }
    // Binary data as Latin-1: one character per byte, so no byte is lost or rejected.
    QString operator()(const QByteArray& AValue) const { return QString::fromLatin1(AValue); }
  };
  return std::visit(TVisitor{*this}, Value);
}

QString TMSGProperty::ProcessRTFCompressedLZFU(TStream& AStream, int32_t& ABrLen) {
  // A decompression hook set on the owning file replaces the built-in decoder; it reads from the
  // stream itself and sets ABrLen.
  if (auto* file = dynamic_cast<TOxMSGFile*>(FCollection.PropOwner()); file && file->OnDecompressRTF) {
    QString result;
    file->OnDecompressRTF(*this, AStream, ABrLen, result);
    return result;
  }
  // A value of header size or less holds no compressed data: length 0 and empty text, which makes
  // DecodeValue read a byte string of length 0.
  if (ABrLen <= int32_t(sizeof(TCompressedRtfHeader))) {
    ABrLen = 0;
    return {};
  }
  const QByteArray value = ReadBytes(AStream, ABrLen);
  const QByteArray rtf = DecompressRtf(value);
  // The length reported back is that of the decoded RTF, not of the compressed value.
  ABrLen = static_cast<int32_t>(rtf.size());
  return QString::fromLatin1(rtf);
}

void TMSGProperty::ApplyValue(TStream& AStream, int32_t ABrLen) {
  // The body format is noted before decoding, so it is recorded even when decoding throws.
  NoteBodyFormat();
  DecodeValue(AStream, ABrLen);
}

void TMSGProperty::NoteBodyFormat() {
  TMSGProperties& collection = FCollection;
  switch (TagID) {
    case PR_BODY_W:
    case PR_BODY_A:
      // Plain text sets the format only when nothing else has; RTF and HTML override what came
      // before, so of those two the one read later wins.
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
  // A negative container length is read as 0.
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
      // One trailing NUL byte is dropped; ValueLength counts what remains.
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
      // Where the container gave no length, the length is the type's fixed size.
      if (brLen == 0) brLen = size;
      break;
    }
  }
  ValueLength = brLen;
}

// Builds a property-stream entry from an id and type already read, takes its value slot from the
// stream, and decodes it like any other entry.
void TMSGProperty::ApplyGeneralProperty(TStream& AStream, uint16_t AID, uint16_t ATypeID) {
  TPropertyEntry entry{};
  entry.Type = ATypeID;
  entry.Id = AID;
  AStream.ReadPadded(entry.Value, sizeof entry.Value);
  ApplyPropertyEntry(entry);
}

uint32_t PropertyEntryTag(const TPropertyEntry& AEntry) {
  // The id and type are little-endian in the entry; the tag's type part comes from the type
  // table's EntryTagType rather than the raw type.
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
      // The FILETIME is kept raw and converted on the first EnsureValue; until then the value is
      // an empty TMSGTime.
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

}  // namespace kavio::msgfile
