// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "components/HttpDownload.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QUrl>

using namespace kavio;
using components::DownloadToFile;
using components::THttpLimits;

namespace {

using test::TLoopbackServer;

// ALength false builds a reply with no length; the too_large_without_length case below uses it.
QByteArray Reply(const char* AStatus, const QByteArray& ABody, bool ALength = true) {
  return test::HttpReply(AStatus, ABody, ALength);
}

QByteArray ReadAll(const QString& APath) {
  QFile file(APath);
  // The marker "(missing)" tells a missing file apart from an empty one.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

}  // namespace

TEST(HttpDownload, CompleteDownloadTakesItsName) {
  TLoopbackServer server(Reply("200 OK", "1.0.1.2\r\nmore\r\n"));
  QTemporaryDir dir;
  const QString path = dir.path() + "/kavio.ver";
  // A file with the target name is there first, and the download replaces it.
  test::WriteFile(dir.path(), "kavio.ver", "old");
  const auto result = DownloadToFile(server.Url("/upd/kavio.ver"), path);
  EXPECT_TRUE(result.Ok) << result.Error.toStdString();
  EXPECT_EQ(ReadAll(path), "1.0.1.2\r\nmore\r\n");
  EXPECT_TRUE(server.LastRequest().startsWith("GET /upd/kavio.ver HTTP/1.1\r\n"));
  EXPECT_TRUE(server.LastRequest().contains("Cache-Control: no-cache\r\n"));
  // Only the target is left, with no temporary or hidden file beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kavio.ver"});
}

TEST(HttpDownload, FailuresLeaveNothingBehind) {
  using components::THttpFailure;
  struct TCase {
    const char* Name;
    TLoopbackServer::TReply Reply;
    qint64 MaxBytes;
    THttpFailure Failure;
  };
  // A 404 whose 5000-byte page exceeds MaxBytes is still reported as Status. In truncated_body the
  // header promises 300 bytes but only 3 arrive. total_timeout holds the reply back 1500 ms
  // against a 500 ms limit. slow_drip sends 400 bytes 2 at a time every 50 ms, which takes about
  // 10 s.
  const TCase cases[] = {
      {"status_404", {Reply("404 Not Found", "nothing here")}, 1024, THttpFailure::Status},
      {"status_404_with_a_large_page", {Reply("404 Not Found", QByteArray(5000, 'x'))}, 1024, THttpFailure::Status},
      {"status_500", {Reply("500 Internal Server Error", "")}, 1024, THttpFailure::Status},
      {"too_large_with_length", {Reply("200 OK", QByteArray(5000, 'x'))}, 1024, THttpFailure::TooLarge},
      {"too_large_without_length", {Reply("200 OK", QByteArray(5000, 'x'), false)}, 1024, THttpFailure::TooLarge},
      {"truncated_body",
       {Reply("200 OK", "abc").replace("Content-Length: 3", "Content-Length: 300")},
       1024,
       THttpFailure::Connection},
      {"total_timeout", {Reply("200 OK", "late"), 1500}, 1024, THttpFailure::Timeout},
      // Bytes keep coming, too slowly to end within the total time-out.
      {"slow_drip", {Reply("200 OK", QByteArray(400, 'x')), 0, 50, 2}, 1024, THttpFailure::Timeout},
  };
  for (const auto& c : cases) {
    TLoopbackServer server;
    server.Set("/Kavio.zip", c.Reply);
    QTemporaryDir dir;
    const QString path = dir.path() + "/Kavio.zip_new";
    THttpLimits limits;
    limits.MaxBytes = c.MaxBytes;
    limits.TotalTimeoutMs = 500;
    const auto result = DownloadToFile(server.Url("/Kavio.zip"), path, limits);
    EXPECT_FALSE(result.Ok) << c.Name;
    EXPECT_EQ(result.Failure, c.Failure) << c.Name;
    EXPECT_FALSE(result.Error.isEmpty()) << c.Name;
    // No file of any name, hidden ones included, is left after a failure.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.Name;
  }
}

TEST(HttpDownload, StalledTransferEndsAndProgressCanCancel) {
  TLoopbackServer server;
  // 4 KiB in pieces of 256 bytes, 100 ms apart.
  server.Set("/Kavio.zip", {Reply("200 OK", QByteArray(4096, 'z')), 0, 100, 256});
  server.Set("/stalled", {Reply("200 OK", "late"), 2500});
  QTemporaryDir dir;
  const QString path = dir.path() + "/Kavio.zip_new";

  QList<qint64> seen;
  // The callback returns true to go on; it cancels on the first call that reports 512 bytes or
  // more.
  const auto cancelled = DownloadToFile(server.Url("/Kavio.zip"), path, {}, [&](qint64 AReceived, qint64 ATotal) {
    seen.append(AReceived);
    EXPECT_TRUE(ATotal == 0 || ATotal == 4096);
    return AReceived < 512;  // stop once some bytes are in
  });
  EXPECT_FALSE(cancelled.Ok);
  EXPECT_EQ(cancelled.Failure, components::THttpFailure::Cancelled);
  ASSERT_FALSE(seen.isEmpty());
  // The last count reported is at least 512 and below 4096, so the transfer stopped part way.
  EXPECT_GE(seen.last(), 512);
  EXPECT_LT(seen.last(), 4096);

  THttpLimits limits;
  // /stalled sends nothing for 2500 ms, so the 1000 ms stall limit ends it first.
  limits.StallTimeoutMs = 1000;  // nothing for a second: over
  const auto stalled = DownloadToFile(server.Url("/stalled"), path, limits);
  EXPECT_EQ(stalled.Failure, components::THttpFailure::Timeout);
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(HttpDownload, NoServerFails) {
  // A port on the loopback address nobody listens on: found by binding and closing a socket.
  int port;
  {
    TLoopbackServer probe(Reply("200 OK", ""));
    // The probe server goes away at the end of this block, so nothing listens on its port
    // afterwards.
    port = QUrl(probe.Url("/")).port();
  }
  QTemporaryDir dir;
  const auto result = DownloadToFile(QStringLiteral("http://127.0.0.1:%1/x").arg(port), dir.path() + "/x");
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Failure, components::THttpFailure::Connection);
  EXPECT_FALSE(QFile::exists(dir.path() + "/x"));
  // A target under a folder that does not exist also gives a failed result.
  EXPECT_FALSE(DownloadToFile(QStringLiteral("http://127.0.0.1:%1/x").arg(port), "/proc/no/such/dir/x").Ok);
}
