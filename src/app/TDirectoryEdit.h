// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder field: a one-line edit with a folder button at its right end that opens the
// folder-browse dialog (Alt+Down does the same), completion of folder names while typing, a
// context menu of the window's in place of the edit menu, and a drop target for files and
// folders from the file manager. Its text is the folder text; it changes through setText and
// reports through textChanged like any QLineEdit.

#include "platform/Tr.h"

#include <QLineEdit>
#include <QString>
#include <functional>

class QAction;
class QCompleter;
class QMenu;

namespace kavio::app {

// Answers the folder-browse dialog: AStartFolder is where it opens; the confirmed folder, or an
// empty text on cancel.
using TBrowseFolderHook = std::function<QString(QWidget* AParent, const QString& AStartFolder)>;
// Installs the hook (an empty one shows the real dialog again); returns the one it replaces.
TBrowseFolderHook SetBrowseFolderHook(TBrowseFolderHook AHook);

class TDirectoryEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TDirectoryEdit(QWidget* AParent = nullptr);

  // The recent-folders menu: the first entry (a submenu) of the edit menu on a right click.
  void SetPopupMenu(QMenu* AMenu) { FPopupMenu = AMenu; }
  // The caption of that menu as the first entry of the field's context menu.
  static QString RecentFoldersTitle() { return Tr("TDirectoryEdit", "&Zuletzt verwendete Ordner"); }
  QMenu* PopupMenu() const { return FPopupMenu; }

  // Opens the browse dialog at BrowseStartFolder, gives the field the focus again and, when a
  // folder was confirmed, makes it the text.
  void Browse();
  // Makes the folder that a drop of AUrls names the text; false (and no change) when it names
  // none.
  bool DropUrls(const QList<QUrl>& AUrls);

  QAction* ButtonAction() const { return FButton; }
  // The folder names offered while the user types: only then, never again without new input,
  // and never the one folder that is typed in full already. Choosing one makes it the text.
  QCompleter* FolderCompleter() const { return FCompleter; }
  // Offers the subfolders that complete AText (what the user has typed), once the file system
  // model has read the folder; hides the list when there is nothing else to offer.
  void Suggest(const QString& AText);
  // The folder last confirmed in the browse dialog of this field.
  QString LastChosenFolder() const { return FLastChosen; }

 protected:
  void keyPressEvent(QKeyEvent* AEvent) override;
  void contextMenuEvent(QContextMenuEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dragMoveEvent(QDragMoveEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;

 private:
  QAction* FButton = nullptr;
  QMenu* FPopupMenu = nullptr;
  QCompleter* FCompleter = nullptr;
  // The folder whose reading the last typed text waits for, and since when.
  QString FAwaitedFolder;
  qint64 FAwaitedSince = 0;
  QString FLastChosen;
};

// Lets a widget take drops of files and folders from the file manager, as the folder field
// does: a drop sets AEdit's text. For widgets that scroll, pass the viewport.
void AcceptFolderDrops(QWidget* ATarget, TDirectoryEdit* AEdit);

}  // namespace kavio::app
