// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Blocking HTTP downloads into files, with libcurl, that never hang and never leave a partial file.

#include <QString>
#include <functional>

namespace kavio::components {

struct THttpLimits {
  long ConnectTimeoutMs = 15'000;  // connecting, name lookup included
  long TotalTimeoutMs = 120'000;   // the whole transfer
  qint64 MaxBytes = 64 * 1024;     // the body; a larger one fails the download
  long StallTimeoutMs = 0;         // no byte for this long fails the download; 0: no such limit
};

// What went wrong with a download, for the message the user gets.
enum class THttpFailure {
  None,
  Connection,  // no connection, or it broke off (the library's message in Error)
  Timeout,     // the connect or the total time-out ran out
  Status,      // the server answered with a status other than 2xx (in Status)
  TooLarge,    // the body was over the size cap
  LocalFile,   // the file beside the target could not be created, written or renamed
  Cancelled,   // the progress callback said stop
};

struct THttpResult {
  bool Ok = false;
  long Status = 0;  // the HTTP status, 0 when none was received
  THttpFailure Failure = THttpFailure::None;
  QString Error;  // what went wrong, for the log of a failed download
};

// Told the bytes received so far and the size the server announced (0 when it did not); called
// while the transfer runs, also when nothing arrives, at least about once a second. Returning
// false cancels the download.
using THttpProgress = std::function<bool(qint64 AReceived, qint64 ATotal)>;

// Downloads AUrl into APath. The body goes to a temporary file beside APath, which takes the name
// APath (replacing a file of that name) only when the transfer is complete, the status is 2xx and
// the body is within the limit; otherwise nothing is left behind and APath is untouched.
// No cache: "Cache-Control: no-cache" is sent. A cancelled download leaves nothing behind either.
THttpResult DownloadToFile(const QString& AUrl, const QString& APath, const THttpLimits& ALimits = {},
                           const THttpProgress& AProgress = {});

}  // namespace kavio::components
