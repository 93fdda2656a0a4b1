// SPDX-License-Identifier: GPL-3.0-or-later
// The two value decoders on arbitrary bytes, without a compound file around them: the input is
// decoded as a value stream of the tag in its first four bytes (compressed RTF included), and as
// the entries of the message's property stream; then the accessors read the result. Nothing
// may raise but TMsgError, and a date must have its instant.

#include "msgfile/MapiTags.h"
#include "msgfile/MsgError.h"
#include "msgfile/OxMessage.h"

#include <QtEndian>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kavio::msgfile;
  static const bool once = [] {
    ::setenv("TZ", "Europe/Berlin", 1);
    return true;
  }();
  (void)once;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TOxMSGFile message;
  TMSGProperties& props = message.Properties();

  // A value stream: tag in front, the rest its value.
  TMSGProperty& value = props.Add();
  value.TagID = size >= 4 ? qFromLittleEndian<uint32_t>(data) : PR_RTF_COMPRESSED;
  TMemoryStream stream(bytes.mid(4));
  try {
    value.ApplyValue(stream, static_cast<int32_t>(size > 4 ? size - 4 : 0));
  } catch (const TMsgError&) {
  }
  (void)value.AsString();

  // The same bytes as the message's property stream, entry by entry.
  TMSGProperty& properties = props.Add();
  properties.Value = QStringLiteral("__properties_version1.0");
  for (size_t at = 0; at + sizeof(TPropertyEntry) <= size; at += sizeof(TPropertyEntry)) {
    TPropertyEntry entry;
    std::memcpy(&entry, data + at, sizeof entry);
    TMSGProperty& item = properties.SubProperties().Add();
    item.ApplyPropertyEntry(entry);
    (void)item.AsString();
  }

  (void)message.GetSubject();
  (void)message.GetSenderName();
  (void)message.GetSenderDisplayName();
  (void)message.GetSenderInternetAddress();
  const double date = message.GetMessageDate();
  if (date != 0.0 && !message.GetMessageInstant().isValid()) std::abort();
  return 0;
}
