// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An HTTP server on 127.0.0.1 (never another address) for the download tests: one connection at
// a time, a canned reply per path (404 for a path without one), and replies that come slowly, a
// few bytes at a time.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QByteArray>
#include <QMap>
#include <QString>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace kavio::test {

// A whole HTTP/1.1 reply; without Content-Length when ALength is false.
inline QByteArray HttpReply(const char* AStatus, const QByteArray& ABody, bool ALength = true) {
  QByteArray reply = QByteArray("HTTP/1.1 ") + AStatus + "\r\nConnection: close\r\n";
  if (ALength) reply += "Content-Length: " + QByteArray::number(ABody.size()) + "\r\n";
  return reply + "\r\n" + ABody;
}

class TLoopbackServer {
 public:
  struct TReply {
    QByteArray Bytes;  // the whole reply, status line and headers included
    int StallMs = 0;   // a pause before the first byte
    int DripMs = 0;    // when set: a pause before every DripBytes bytes
    int DripBytes = 1;
  };

  TLoopbackServer() { Start(); }
  // Every path gets this reply.
  explicit TLoopbackServer(QByteArray AReply, int AStallMs = 0) : FDefault{std::move(AReply), AStallMs} {
    FHasDefault = true;
    Start();
  }
  ~TLoopbackServer() {
    FStop = true;
    ::shutdown(FSocket, SHUT_RDWR);
    ::close(FSocket);
    FThread.join();
  }
  TLoopbackServer(const TLoopbackServer&) = delete;
  TLoopbackServer& operator=(const TLoopbackServer&) = delete;

  void Set(const QByteArray& APath, TReply AReply) {
    const std::lock_guard lock(FMutex);
    FReplies[APath] = std::move(AReply);
  }
  QString Url(const char* APath) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(APath); }
  // Host and port, as an update address takes them.
  QString Authority() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }
  QByteArray LastRequest() const {
    const std::lock_guard lock(FMutex);
    return FRequest;
  }

 private:
  void Start() {
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // NOLINTNEXTLINE(bugprone-unused-return-value)
    ::bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length);
    FPort = ntohs(address.sin_port);
    ::listen(FSocket, 4);
    FThread = std::thread([this] { Serve(); });
  }
  void Serve() {
    while (!FStop) {
      const int client = ::accept(FSocket, nullptr, nullptr);
      if (client < 0) return;
      char buffer[4096];
      const ssize_t got = ::read(client, buffer, sizeof buffer);
      TReply reply{HttpReply("404 Not Found", "<html>not found</html>")};
      if (got > 0) {
        const QByteArray request(buffer, static_cast<qsizetype>(got));
        const QByteArray path = request.split(' ').value(1);
        const std::lock_guard lock(FMutex);
        FRequest = request;
        if (FReplies.contains(path))
          reply = FReplies[path];
        else if (FHasDefault)
          reply = FDefault;
      }
      Send(client, reply);
      ::close(client);
    }
  }
  void Send(int AClient, const TReply& AReply) {
    if (AReply.StallMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(AReply.StallMs));
    const qsizetype step = AReply.DripMs > 0 ? AReply.DripBytes : AReply.Bytes.size();
    for (qsizetype at = 0; at < AReply.Bytes.size() && !FStop; at += step) {
      if (AReply.DripMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(AReply.DripMs));
      const size_t count = static_cast<size_t>(std::min(step, AReply.Bytes.size() - at));
      // MSG_NOSIGNAL: a client that has hung up ends the reply, not the test.
      if (::send(AClient, AReply.Bytes.constData() + at, count, MSG_NOSIGNAL) < 0) return;
    }
  }

  TReply FDefault;
  bool FHasDefault = false;
  QMap<QByteArray, TReply> FReplies;
  int FSocket = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::thread FThread;
  mutable std::mutex FMutex;
  QByteArray FRequest;
};

}  // namespace kavio::test
