// SPDX-License-Identifier: GPL-3.0-or-later
// The ".msg" reader on arbitrary bytes, through both loads: the whole tree (libgsf) and the
// asked values alone (our own directory reader). A load either succeeds or raises TMsgError, and
// the getters answer afterwards in both cases without raising and with a sound result. The two
// loads are not held to the same answers here: on a damaged mini FAT, say, libgsf may read other
// sectors than the chain names; the tests compare them on well-formed and targeted damaged files.

#include "msgfile/MsgError.h"
#include "msgfile/tree/OxMessageTree.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace kavio::msgfile;

void CheckAnswers(const TOxMSGFile& AMessage) {
  const QString subject = AMessage.GetSubject();
  const double date = AMessage.GetMessageDate();
  const QString name = AMessage.GetSenderName();
  const QString address = AMessage.GetSenderAddress();
  const QDateTime instant = AMessage.GetMessageInstant();
  QString displayName, plain;
  AMessage.GetSenderNameAndAddress(displayName, plain);
  // A date without an instant would be a fault of the conversion.
  if (date != 0.0 && !instant.isValid()) std::abort();
  if (!address.isEmpty() && !name.contains(address)) std::abort();
  if (displayName != AMessage.GetSenderDisplayName() || plain != AMessage.GetSenderInternetAddress()) std::abort();
  (void)subject;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    ::setenv("TZ", "Europe/Berlin", 1);
    return true;
  }();
  (void)once;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TOxMSGTreeFile whole;
  TMemoryStream stream(bytes);
  try {
    whole.LoadFromStream(stream);
  } catch (const TMsgError&) {
  }
  CheckAnswers(whole);
  TOxMSGFile asked;
  try {
    asked.LoadAskedValuesFromBytes(bytes);
  } catch (const TMsgError&) {
  }
  CheckAnswers(asked);
  return 0;
}
