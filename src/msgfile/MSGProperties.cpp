// SPDX-License-Identifier: GPL-3.0-or-later
// TMSGProperties: the collection of items, and the accessors of the message (subject, sender,
// date, code page) that read it.
#include "msgfile/MSGProperty.h"

#include "mime/CodePage.h"
#include "mime/MimeHeader.h"
#include "msgfile/MapiTags.h"
#include "msgfile/OxMessage.h"
#include "msgfile/PropertyValue.h"

namespace kavio::msgfile {

namespace {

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

// A time that stands for a date: not 0 or before, not the sentinels 1601-01-01 (FILETIME 0
// and its neighbours) and 4500-08-31 and later ("never"), which Outlook writes for no date.
bool IsMessageTime(const TMSGTime& ATime) {
  if (!ATime.Instant.isValid()) return false;
  const QDate date = ATime.Instant.date();
  return date > QDate(1601, 1, 1) && date.year() < 4500;
}

}  // namespace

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

std::optional<mime::TMailAddress> TMSGProperties::GetFirstRecipient() const {
  const TMSGProperties& message = MessageCollection();
  int seen = 0;
  bool toRecipient = false;
  for (const auto& item : message.FItems) {
    if (item->TagID != TAG_RECIPIENT_STORAGE) continue;
    if (++seen > MaxRecipientsRead) break;
    const std::optional<mime::TMailAddress> address = item->SubProperties().AsToRecipient();
    if (!address) continue;
    toRecipient = true;
    if (!address->Name.isEmpty() || !address->Address.isEmpty()) return address;
  }
  // The To line as Outlook shows it: display names separated by ";".
  const QString displayTo = FirstText({PR_DISPLAY_TO_W, PR_DISPLAY_TO_A});
  for (const QString& name : displayTo.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (!name.trimmed().isEmpty()) return mime::TMailAddress{name.trimmed(), QString()};
  if (toRecipient) return mime::TMailAddress{};
  return std::nullopt;
}

std::optional<mime::TMailAddress> TMSGProperties::AsToRecipient() const {
  const TMSGProperty* type = GetPropertyByTag(PR_RECIPIENT_TYPE, false, true);
  const auto* value = type ? std::get_if<int32_t>(&type->Value) : nullptr;
  // The high bits are flags (MAPI_P1, MAPI_SUBMITTED), the low ones the kind (To, Cc, Bcc).
  if (value && (*value & 0x0FFFFFFF) != RecipientTypeTo) return std::nullopt;
  TSender recipient;
  recipient.Name = FirstText({PR_DISPLAY_NAME_W, PR_DISPLAY_NAME_A});
  recipient.Address = FirstText({PR_EMAIL_ADDRESS_W, PR_EMAIL_ADDRESS_A});
  recipient.Type = FirstText({PR_ADDRTYPE_W, PR_ADDRTYPE_A});
  recipient.Smtp = FirstText({PR_SMTP_ADDRESS_W, PR_SMTP_ADDRESS_A});
  // The SMTP address where the recipient has one, whatever its address type.
  return mime::TMailAddress{recipient.Name, recipient.Smtp.isEmpty() ? InternetAddressOf(recipient) : recipient.Smtp};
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
