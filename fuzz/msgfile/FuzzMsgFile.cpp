// SPDX-License-Identifier: GPL-3.0-or-later
// The ".msg" reader on arbitrary bytes: a load either succeeds or raises TMsgError, and the
// getters answer afterwards in both cases without raising. The load of the asked values alone
// (our own directory reader, not libgsf) runs on the same bytes; where both loads read the
// message, they answer alike.

#include "msgfile/MsgError.h"
#include "msgfile/OxMessage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kavio::msgfile;
  static const bool once = [] {
    ::setenv("TZ", "Europe/Berlin", 1);
    return true;
  }();
  (void)once;
  TOxMSGFile message;
  TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  bool wholeRead = true;
  try {
    message.LoadFromStream(stream);
  } catch (const TMsgError&) {
    wholeRead = false;
  }
  const QString subject = message.GetSubject();
  const double date = message.GetMessageDate();
  const QString name = message.GetSenderName();
  const QString address = message.GetSenderAddress();
  const QDateTime instant = message.GetMessageInstant();
  const QString plain = message.GetSenderInternetAddress();
  // A date without an instant would be a fault of the conversion.
  if (date != 0.0 && !instant.isValid()) std::abort();
  if (!address.isEmpty() && !name.contains(address)) std::abort();
  bool askedRead = true;
  TOxMSGFile asked;
  try {
    asked.LoadAskedValuesFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  } catch (const TMsgError&) {
    askedRead = false;
  }
  if (askedRead && wholeRead &&
      (asked.GetSubject() != subject || asked.GetSenderName() != name || asked.GetMessageInstant() != instant ||
       asked.GetSenderInternetAddress() != plain))
    std::abort();
  return 0;
}
