// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recent-folders menu of the folder field (a right click on it): its entries are built
// from the recent-folders list each time it opens, and choosing one makes it the folder text.

#include <QObject>

class QAction;
class QMenu;

namespace kavio::app {

class TDirectoryEdit;
class TStrHolder;

class TRecentFoldersMenu : public QObject {
 public:
  // The menu, named PopupMenu1, belongs to the field and is its context menu.
  TRecentFoldersMenu(TDirectoryEdit* AEdit, const TStrHolder& AFolders);

  QMenu* Menu() const { return FMenu; }
  // Builds the entries: one per folder of the list, in its order.
  void PopupMenu1Popup();
  // Makes the folder of an entry the folder text.
  void DirectoryPopupMenuClick(QAction* ASender);

 private:
  TDirectoryEdit* FEdit;
  const TStrHolder& FFolders;
  QMenu* FMenu;
};

}  // namespace kavio::app
