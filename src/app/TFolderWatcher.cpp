// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TFolderWatcher.h"

#include "app/HandlerBoundary.h"
#include "app/SourceFolder.h"

#include "platform/Folder.h"

#include <QFile>
#include <QList>
#include <QTimer>

namespace kavio::app {

namespace {

const QString AllFiles = QStringLiteral("*.*");

// The files of the folders of the tree below AFolder (no links, no hidden folders), at most
// AMaxFolders folders; AOverLimit tells whether there were more.
int CountFilesInTree(const QString& AFolder, int AMaxFolders, bool& AOverLimit) {
  AOverLimit = false;
  if (AFolder.isEmpty()) return 0;
  // The folders still to count, by their paths below the top: only one is open at a time.
  const platform::TFolder top(QFile::encodeName(AFolder));
  QList<QByteArray> pending{QByteArray()};
  int files = 0, folders = 0;
  while (!pending.isEmpty()) {
    const QByteArray relative = pending.takeLast();
    if (++folders > AMaxFolders) {
      AOverLimit = true;
      break;
    }
    const platform::TFolderEntries entries = top.Below(relative).Entries();
    files += int(entries.Files.size());
    for (const QByteArray& name : entries.Folders) pending.append(relative.isEmpty() ? name : relative + '/' + name);
  }
  return files;
}

}  // namespace

TFolderWatcher::TFolderWatcher(QObject* AParent, THooks AHooks)
    : QObject(AParent), FHooks(std::move(AHooks)), FTimer(new QTimer(AParent)) {
  FTimer->setObjectName(QStringLiteral("TimerNrOfFiles"));
  FTimer->setInterval(Interval);
  connect(FTimer, &QTimer::timeout, this, [this] { TimerNrOfFilesTimer(); });
  FTimer->start();
}

int TFolderWatcher::Count() {
  if (!FHooks.Recursive || !FHooks.Recursive()) {
    if (FOverLimit) {  // subfolders switched off: nothing is beyond the watcher any more
      FOverLimit = false;
      if (FHooks.OverLimit) FHooks.OverLimit(false);
    }
    return CountFilesInFolder(FHooks.Folder(), AllFiles);
  }
  bool overLimit = false;
  const int files = CountFilesInTree(FHooks.Folder(), MaxFolders, overLimit);
  if (overLimit != FOverLimit) {
    FOverLimit = overLimit;
    if (FHooks.OverLimit) FHooks.OverLimit(overLimit);
  }
  return files;
}

void TFolderWatcher::Recount() { FFilesInTheFolder = Count(); }

void TFolderWatcher::TimerNrOfFilesTimer() {
  FTimer->stop();
  if (!FHooks.Busy()) {
    CatchAtBoundary([this] {
      const int nrOfFiles = Count();
      if (nrOfFiles != FFilesInTheFolder) {
        FFilesInTheFolder = nrOfFiles;
        FHooks.Scan();
      }
    });
  }
  FTimer->start();
}

}  // namespace kavio::app
