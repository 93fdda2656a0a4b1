// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One window per settings file: the first start listens on a local socket named after the
// settings file; a later start with the same settings file hands its folder over and ends, and
// the running window comes to the front with that folder. So the settings file is never written
// by two processes.

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace kavio::app {

class TSingleInstance : public QObject {
 public:
  using TFolderHandler = std::function<void(const QString& AFolder)>;

  explicit TSingleInstance(const QString& ASettingsFile, QObject* AParent = nullptr);
  ~TSingleInstance() override;

  // The socket's name for a settings file (per user).
  static QString ServerName(const QString& ASettingsFile);

  // Hands AFolder (may be empty) to a running instance; true when one took it.
  bool HandOver(const QString& AFolder, int ATimeoutMs = 3000);
  // Becomes the running instance: AHandler gets every folder handed over. False when the
  // socket cannot be made (the program then runs without it).
  bool Listen(TFolderHandler AHandler);

 private:
  QString FName;
  QLocalServer* FServer = nullptr;
  TFolderHandler FHandler;
};

}  // namespace kavio::app
