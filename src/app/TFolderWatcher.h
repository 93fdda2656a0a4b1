// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder watcher: every 15 s it counts the files of the source folder and asks for a scan
// when the count has changed. While the window is busy (a scan or an apply run, also one that
// waits in a dialog) it counts nothing, so the count stays and the next tick sees the change.
// With subfolders ("Unterordner einbeziehen") it counts the files of every folder of the tree, as
// the tree walk reaches them, up to MaxFolders folders; beyond them it says so once (OverLimit)
// and changes there show only with F5.

#include <QObject>
#include <QString>
#include <functional>

class QTimer;

namespace kavio::app {

class TFolderWatcher : public QObject {
 public:
  struct THooks {
    std::function<QString()> Folder;       // the folder text
    std::function<bool()> Busy;            // a scan or an apply run is in progress
    std::function<void()> Scan;            // the scan of a changed folder
    std::function<bool()> Recursive = {};  // the tree below the folder is watched too
    // Whether the tree has more folders than are watched; called when that changes.
    std::function<void(bool AOverLimit)> OverLimit = {};
  };
  static constexpr int MaxFolders = 500;
  static constexpr int Interval = 15000;  // ms

  // The timer is a child of AParent named TimerNrOfFiles, running from the start.
  TFolderWatcher(QObject* AParent, THooks AHooks);

  QTimer* Timer() const { return FTimer; }
  // The file count of the source folder as last seen.
  int FilesInTheFolder() const { return FFilesInTheFolder; }
  // Counts the folder afresh, without a scan (the folder text has changed).
  void Recount();
  // The tick: counts, and scans on a change. Errors go to the application's error report.
  void TimerNrOfFilesTimer();

 private:
  int Count();

  THooks FHooks;
  QTimer* FTimer;
  int FFilesInTheFolder = 0;
  bool FOverLimit = false;
};

}  // namespace kavio::app
