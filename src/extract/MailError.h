// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why a reader could not read a mail: the kind as a code, the errno where the system gave one,
// and the German reason for the row, the command line, the tooltip and the log. The reasons are
// formed here and nowhere else in the readers.

#include "platform/Error.h"

#include <QLoggingCategory>
#include <optional>

namespace kavio::extract {

// The readers' failures, one line a file with its name and reason; off unless switched on
// (QT_LOGGING_RULES="kavio.mail.info=true").
Q_DECLARE_LOGGING_CATEGORY(lcMail)

class TMailError : public platform::TError {
 public:
  // The file could not be opened (Code "open-failed:" and the errno's name).
  static TMailError Open(int AErrno);
  // A read of the file failed (Code "read-failed:" and the errno's name).
  static TMailError Read(int AErrno);
  // The header block of an ".eml" reaches the cap without ending (Code "header-too-large").
  static TMailError HeaderTooLarge(qsizetype ACap);
  // The file is empty: it holds no mail (Code "empty-file").
  static TMailError Empty();
  // The reader below (compound file, ".msg" records, automation) refused the file: its code
  // and text, after "nicht lesbar: ".
  static TMailError Unreadable(const platform::TError& AReader);
  // The Outlook route has no connection (Code "outlook-missing").
  static TMailError NoOutlook();
  // Outlook made no item of the file (Code "outlook-no-item").
  static TMailError OutlookNoItem();
  // The item's time of receipt is no date (Code "outlook-bad-time").
  static TMailError OutlookBadTime();

 private:
  using platform::TError::TError;
};

// A reader's out-parameter: set when, and only when, the reader answers false.
using TReadFailure = std::optional<TMailError>;

}  // namespace kavio::extract
