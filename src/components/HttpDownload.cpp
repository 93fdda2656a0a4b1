// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/HttpDownload.h"
#include "KavioVersion.h"

#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#if KAVIO_ONLINE_UPDATE
#include <curl/curl.h>
#endif

namespace kavio::components {

#if KAVIO_ONLINE_UPDATE

namespace {

// Shared between DownloadToFile and WriteBody through CURLOPT_WRITEDATA. Written counts the bytes
// already in the file. The two flags let DownloadToFile tell a size overrun or a local write
// failure apart, since libcurl reports both only as a write error.
struct TSink {
  QFile* File;
  qint64 Written = 0;
  qint64 MaxBytes;
  bool TooLarge = false;
  bool WriteFailed = false;
};

// Counts the body here: libcurl does not enforce its own size limit without a Content-Length.
size_t WriteBody(char* AData, size_t ASize, size_t ACount, void* ASink) {
  auto* sink = static_cast<TSink*>(ASink);
  const size_t bytes = ASize * ACount;
  // Checked before writing, so the file never holds more than MaxBytes: with MaxBytes 65, 60 bytes
  // written and a 10-byte chunk, 70 > 65 and none of the chunk is written.
  if (sink->Written + static_cast<qint64>(bytes) > sink->MaxBytes) {
    sink->TooLarge = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  // A short write also returns 0, which libcurl treats as a failed transfer; the flag keeps the
  // cause.
  if (sink->File->write(AData, static_cast<qint64>(bytes)) != static_cast<qint64>(bytes)) {
    sink->WriteFailed = true;
    return 0;
  }
  sink->Written += static_cast<qint64>(bytes);
  return bytes;
}

struct TCurlDeleter {
  void operator()(CURL* ACurl) const { curl_easy_cleanup(ACurl); }
};
struct TSlistDeleter {
  void operator()(curl_slist* AList) const { curl_slist_free_all(AList); }
};

// Bridges libcurl's transfer callback to THttpProgress and ignores the upload counts. A nonzero
// return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, so a callback returning false ends as
// THttpFailure::Cancelled.
int Progress(void* AProgress, curl_off_t ATotal, curl_off_t AReceived, curl_off_t, curl_off_t) {
  const auto* progress = static_cast<const THttpProgress*>(AProgress);
  return (*progress)(static_cast<qint64>(AReceived), static_cast<qint64>(ATotal)) ? 0 : 1;
}

}  // namespace

THttpResult DownloadToFile(const QString& AUrl, const QString& APath, const THttpLimits& ALimits,
                           const THttpProgress& AProgress) {
  // curl_global_init must run before any handle is made; call_once runs it a single time, even
  // when several threads make the first call together.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  THttpResult result;
  // A hidden file in APath's own folder, so the final rename stays on one file system.
  // QTemporaryFile deletes it when it goes out of scope, so every early return leaves nothing
  // behind.
  QTemporaryFile part(QFileInfo(APath).absolutePath() + QLatin1String("/.") + QFileInfo(APath).fileName() +
                      QLatin1String(".part-XXXXXX"));
  if (!part.open()) {
    result.Failure = THttpFailure::LocalFile;
    result.Error = QStringLiteral("cannot create a file beside ") + APath;
    return result;
  }
  // The handle is cleaned up on every return path.
  const std::unique_ptr<CURL, TCurlDeleter> owner(curl_easy_init());
  CURL* curl = owner.get();
  if (!curl) {
    result.Failure = THttpFailure::Connection;
    result.Error = QStringLiteral("libcurl did not start");
    return result;
  }
  TSink sink{&part, 0, ALimits.MaxBytes};
  const QByteArray url = AUrl.toUtf8();
  // headerList owns the list. Appending to a non-empty list returns the same head, so both nodes
  // are freed together after the transfer.
  std::unique_ptr<curl_slist, TSlistDeleter> headerList(curl_slist_append(nullptr, "Cache-Control: no-cache"));
  curl_slist* headers = curl_slist_append(headerList.get(), "Pragma: no-cache");
  char errorText[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ALimits.ConnectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ALimits.TotalTimeoutMs);
  // libcurl counts stalls in whole seconds below 1 byte per second: 60000 ms gives 60 s, and 500
  // ms gives 0, raised to 1 s.
  if (ALimits.StallTimeoutMs > 0) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, ALimits.StallTimeoutMs / 1000));
  }
  // Lets libcurl refuse early when the announced Content-Length is over the cap; WriteBody covers
  // bodies without one.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(ALimits.MaxBytes));
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // Only http and https, also after redirects.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Stops libcurl from using signals for its time-outs, which a threaded program cannot share.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Kavio/" KAVIO_FILE_VERSION);
  if (AProgress) {
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    // The address of the caller's function object, which outlives curl_easy_perform because it is
    // a reference parameter.
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &AProgress);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.Status);

  auto fail = [&](THttpFailure AFailure, const QString& AError) {
    result.Failure = AFailure;
    result.Error = AError;
  };
  // An error status counts first: its page may well be over the size cap of a small file.
  if (result.Status >= 300 || (result.Status > 0 && result.Status < 200)) {
    fail(THttpFailure::Status, QStringLiteral("HTTP status %1").arg(result.Status));
  } else if (sink.TooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    fail(THttpFailure::TooLarge, QStringLiteral("the file is larger than %1 bytes").arg(ALimits.MaxBytes));
  } else if (sink.WriteFailed) {
    fail(THttpFailure::LocalFile, QStringLiteral("cannot write ") + APath);
  } else if (code == CURLE_ABORTED_BY_CALLBACK) {
    fail(THttpFailure::Cancelled, QStringLiteral("cancelled"));
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    // libcurl's detailed text when it filled the buffer, else the generic text for the code.
    fail(THttpFailure::Timeout, QString::fromUtf8(*errorText ? errorText : curl_easy_strerror(code)));
  } else if (code != CURLE_OK) {
    fail(THttpFailure::Connection, QString::fromUtf8(*errorText ? errorText : curl_easy_strerror(code)));
  } else if (result.Status == 0) {
    fail(THttpFailure::Connection, QStringLiteral("no HTTP status"));
  } else if (!part.flush() || ::fsync(part.handle()) != 0) {
    fail(THttpFailure::LocalFile, QStringLiteral("cannot write ") + APath);
  } else {
    // Complete: the temporary file takes its final name, in one step.
    part.close();
    // rename replaces an existing APath in one step. Auto-removal is turned off only after it
    // succeeds; on failure the destructor still deletes the temporary file.
    if (::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(APath).constData()) == 0) {
      part.setAutoRemove(false);
      result.Ok = true;
    } else {
      fail(THttpFailure::LocalFile, QStringLiteral("cannot rename the download to ") + APath);
    }
  }
  return result;
}

#else

// A build without the online update links no HTTP library; nothing calls this then.
THttpResult DownloadToFile(const QString&, const QString& APath, const THttpLimits&, const THttpProgress&) {
  THttpResult result;
  result.Failure = THttpFailure::Connection;
  result.Error = QStringLiteral("built without the online update, not downloaded: ") + APath;
  return result;
}

#endif

}  // namespace kavio::components
