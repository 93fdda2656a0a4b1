// SPDX-License-Identifier: GPL-3.0-or-later
// The source folder in the window: counting and scanning on every change of the folder text,
// the folder watcher, the recent-folders menu and drops on the name pane.

#include "app/HandlerBoundary.h"
#include "app/TFileListBox.h"
#include "app/TFolderWatcher.h"
#include "app/TFormMain.h"
#include "app/TRecentFoldersMenu.h"
#include "platform/Tr.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace kavio::app {

void TFormMain::CreateSourceFolder() {
  FRecentFolders = new TRecentFoldersMenu(JvDirectoryEditSrc, JvStrHolderDirs);
  PopupMenu1 = FRecentFolders->Menu();

  // A drop on the name pane does what a drop on the folder field does.
  AcceptFolderDrops(FileListBox1->viewport(), JvDirectoryEditSrc);

  // Watcher scans show no per-file dialogs.
  FWatcher =
      new TFolderWatcher(this, {[this] { return JvDirectoryEditSrc->text(); }, [this] { return IsBusy(); },
                                [this] { ReadFilesQuietly(); }, [this] { return CheckBoxSubfolders->isChecked(); },
                                [this](bool AOverLimit) {
                                  ButtonRescan->setVisible(AOverLimit);
                                  if (AOverLimit) SetStatusText(WatchLimitText());
                                }});
  connect(ButtonRescan, &QToolButton::clicked, this, [this] { CatchAtBoundary([this] { ReadFiles(); }); });
  TimerNrOfFiles = FWatcher->Timer();
}

QString TFormMain::WatchLimitText() {
  return Tr("TFormMainFolder",
            "Mehr als %1 Ordner: Änderungen in weiteren Unterordnern werden nicht von selbst bemerkt. F5 liest "
            "alle Ordner neu ein.")
      .arg(TFolderWatcher::MaxFolders);
}

int TFormMain::FilesInTheFolder() const { return FWatcher->FilesInTheFolder(); }

void TFormMain::JvDirectoryEditSrcChange() {
  FWatcher->Recount();
  ReadFiles();
}

void TFormMain::TimerNrOfFilesTimer() { FWatcher->TimerNrOfFilesTimer(); }

void TFormMain::AddRecentFolder(const QString& AFolder) { JvStrHolderDirs.Add(AFolder); }

void TFormMain::PopupMenu1Popup() { FRecentFolders->PopupMenu1Popup(); }

void TFormMain::DirectoryPopupMenuClick(QAction* ASender) { FRecentFolders->DirectoryPopupMenuClick(ASender); }

}  // namespace kavio::app
