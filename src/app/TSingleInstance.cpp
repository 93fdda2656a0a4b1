// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TSingleInstance.h"

#include <unistd.h>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace kavio::app {

TSingleInstance::TSingleInstance(const QString& ASettingsFile, QObject* AParent)
    : QObject(AParent), FName(ServerName(ASettingsFile)) {}

TSingleInstance::~TSingleInstance() {
  if (FServer) FServer->close();
}

// The name is "kavio-", the user id, and the first 16 hex digits of the SHA-256 of the absolute
// path. A relative path started from different working folders gives the same name, and two users
// never share one.
QString TSingleInstance::ServerName(const QString& ASettingsFile) {
  const QString path = QFileInfo(ASettingsFile).absoluteFilePath();
  const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  return QStringLiteral("kavio-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

// The folder is sent as UTF-8 followed by a newline, and the reply must start with "ok". Each of
// the three waits gets the full timeout, so a hand-over may take up to three times ATimeoutMs.
bool TSingleInstance::HandOver(const QString& AFolder, int ATimeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(FName);
  if (!socket.waitForConnected(ATimeoutMs)) return false;
  socket.write(AFolder.toUtf8() + '\n');
  if (!socket.waitForBytesWritten(ATimeoutMs)) return false;
  // The running instance answers once it has the folder.
  return socket.waitForReadyRead(ATimeoutMs) && socket.readAll().startsWith("ok");
}

bool TSingleInstance::Listen(TFolderHandler AHandler) {
  FHandler = std::move(AHandler);
  FServer = new QLocalServer(this);
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  if (!FServer->listen(FName)) {
    // A socket left by an instance that ended without closing it: nobody answers on it.
    QLocalSocket probe;
    probe.connectToServer(FName);
    // A server that answers means another instance runs, so this one does not take over. Only a
    // socket nobody answers on is removed before the second try.
    if (probe.waitForConnected(500)) return false;
    QLocalServer::removeServer(FName);
    if (!FServer->listen(FName)) return false;
  }
  connect(FServer, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // The folder is read only once its whole line has arrived. chopped(1) drops the newline,
        // and "ok" is sent before the handler runs, so the handler's work does not hold up the
        // waiting process.
        if (!socket->canReadLine()) return;
        const QString folder = QString::fromUtf8(socket->readLine()).chopped(1);
        socket->write("ok\n");
        socket->flush();
        if (FHandler) FHandler(folder);
      });
    }
  });
  return true;
}

}  // namespace kavio::app
