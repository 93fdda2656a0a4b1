// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "compound/CompoundError.h"
#include "platform/Error.h"
#include "platform/Tr.h"

#include <string>

namespace kavio::msgfile {

// A failure of the ".msg" reader while loading: the data is no compound file, or a read of
// the container failed. what() names the record, the index and the numbers involved; a failure
// of the container keeps the container's kind and German text.
class TMsgError : public platform::TError {
 public:
  // A fault of the message's own records (Code() "msg-damaged").
  explicit TMsgError(const std::string& AFacts)
      : platform::TError(QStringLiteral("msg-damaged"), Tr("MsgError", "Eigenschaften der Nachricht beschädigt"),
                         AFacts) {}
  explicit TMsgError(const compound::TCompoundFileError& AContainer) : platform::TError(AContainer) {}
};

}  // namespace kavio::msgfile
