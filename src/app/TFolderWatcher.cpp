// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TFolderWatcher.h"

#include "app/HandlerBoundary.h"
#include "app/SourceFolder.h"

#include <QTimer>

namespace kavio::app {

namespace {

const QString AllFiles = QStringLiteral("*.*");

}  // namespace

TFolderWatcher::TFolderWatcher(QObject* AParent, THooks AHooks)
    : QObject(AParent), FHooks(std::move(AHooks)), FTimer(new QTimer(AParent)) {
  FTimer->setObjectName(QStringLiteral("TimerNrOfFiles"));
  FTimer->setInterval(Interval);
  connect(FTimer, &QTimer::timeout, this, [this] { TimerNrOfFilesTimer(); });
  FTimer->start();
}

void TFolderWatcher::Recount() { FFilesInTheFolder = CountFilesInFolder(FHooks.Folder(), AllFiles); }

void TFolderWatcher::TimerNrOfFilesTimer() {
  FTimer->stop();
  if (!FHooks.Busy()) {
    CatchAtBoundary([this] {
      const int nrOfFiles = CountFilesInFolder(FHooks.Folder(), AllFiles);
      if (nrOfFiles != FFilesInTheFolder) {
        FFilesInTheFolder = nrOfFiles;
        FHooks.Scan();
      }
    });
  }
  FTimer->start();
}

}  // namespace kavio::app
