// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TDirectoryEdit.h"

#include "app/SourceFolder.h"
#include "platform/Tr.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStyle>
#include <memory>
#include <utility>

namespace kavio::app {

namespace {

TBrowseFolderHook& BrowseHook() {
  static TBrowseFolderHook hook;
  return hook;
}

QString BrowseForFolder(QWidget* AParent, const QString& AStartFolder) {
  if (BrowseHook()) return BrowseHook()(AParent, AStartFolder);
  return QFileDialog::getExistingDirectory(AParent, Tr("TDirectoryEdit", "Ordner auswählen"), AStartFolder,
                                           QFileDialog::ShowDirsOnly);
}

// A drop the field takes: local files or folders; the first item decides.
bool HoldsFolderDrop(const QMimeData* AData) {
  return AData && AData->hasUrls() && !DroppedFolder(AData->urls()).isEmpty();
}

// Takes drops of files and folders on another widget for the folder field.
class TFolderDropFilter : public QObject {
 public:
  TFolderDropFilter(QObject* AParent, TDirectoryEdit* AEdit) : QObject(AParent), FEdit(AEdit) {}

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    switch (AEvent->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(AEvent);
        if (!HoldsFolderDrop(drag->mimeData())) return QObject::eventFilter(AWatched, AEvent);
        drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(AEvent);
        if (!HoldsFolderDrop(drop->mimeData())) return QObject::eventFilter(AWatched, AEvent);
        drop->acceptProposedAction();
        if (FEdit) FEdit->DropUrls(drop->mimeData()->urls());
        return true;
      }
      default:
        return QObject::eventFilter(AWatched, AEvent);
    }
  }

 private:
  QPointer<TDirectoryEdit> FEdit;
};

// How long typed text waits for the file system model to read its folder.
constexpr qint64 AwaitMs = 2000;

}  // namespace

TBrowseFolderHook SetBrowseFolderHook(TBrowseFolderHook AHook) { return std::exchange(BrowseHook(), std::move(AHook)); }

TDirectoryEdit::TDirectoryEdit(QWidget* AParent) : QLineEdit(AParent) {
  FButton = addAction(style()->standardIcon(QStyle::SP_DirIcon), QLineEdit::TrailingPosition);
  FButton->setObjectName(QStringLiteral("JvDirectoryEditSrcButton"));
  FButton->setToolTip(Tr("TDirectoryEdit", "Ordner auswählen (Alt+Pfeil nach unten)"));
  connect(FButton, &QAction::triggered, this, [this] { Browse(); });

  // Folder names only, offered from the file system while the user types. The completer is not
  // the edit's own: QLineEdit would complete on every change the model reports, also long after
  // the user stopped typing (another program writing in a parent folder).
  FCompleter = new QCompleter(this);
  auto* folders = new QFileSystemModel(FCompleter);
  folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  folders->setRootPath(QString());
  FCompleter->setModel(folders);
  FCompleter->setCaseSensitivity(Qt::CaseSensitive);
  FCompleter->setCompletionMode(QCompleter::PopupCompletion);
  FCompleter->setWidget(this);
  connect(FCompleter, qOverload<const QString&>(&QCompleter::activated), this,
          [this](const QString& AFolder) { setText(AFolder); });
  connect(this, &QLineEdit::textEdited, this, [this](const QString& AText) { Suggest(AText); });
  // The model reads a folder in the background: the names come when it has read the folder the
  // typed text waits for, and only then.
  connect(folders, &QFileSystemModel::directoryLoaded, this, [this](const QString& AFolder) {
    if (FAwaitedFolder.isEmpty() || AFolder != FAwaitedFolder) return;
    const bool fresh = QDateTime::currentMSecsSinceEpoch() - FAwaitedSince < AwaitMs;
    FAwaitedFolder.clear();
    if (fresh && hasFocus()) Suggest(text());
  });

  setAcceptDrops(true);
}

void TDirectoryEdit::Suggest(const QString& AText) {
  QAbstractItemView* list = FCompleter->popup();
  const qsizetype slash = AText.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) {
    FAwaitedFolder.clear();
    list->hide();
    return;
  }
  auto* folders = static_cast<QFileSystemModel*>(FCompleter->model());
  const QString parent = slash == 0 ? QStringLiteral("/") : AText.left(slash);
  folders->index(parent);  // asks the model to read the folder
  FCompleter->setCompletionPrefix(AText);
  const int count = FCompleter->completionCount();
  QString only;
  if (count == 1 && FCompleter->setCurrentRow(0)) only = FCompleter->currentCompletion();
  QString typed = AText;
  if (typed.size() > 1 && typed.endsWith(QLatin1Char('/'))) typed.chop(1);
  if (count == 0) {
    // Not read yet, or nothing to offer: wait for the folder once.
    FAwaitedFolder = parent;
    FAwaitedSince = QDateTime::currentMSecsSinceEpoch();
    list->hide();
    return;
  }
  FAwaitedFolder.clear();
  if (count == 1 && only == typed) {  // the folder is typed in full
    list->hide();
    return;
  }
  FCompleter->complete();
}

void TDirectoryEdit::focusOutEvent(QFocusEvent* AEvent) {
  // The list itself takes no focus; anything else that does ends the wait.
  if (!FCompleter->popup()->isVisible()) FAwaitedFolder.clear();
  QLineEdit::focusOutEvent(AEvent);
}

void TDirectoryEdit::Browse() {
  const QString chosen = BrowseForFolder(this, BrowseStartFolder(text(), FLastChosen));
  setFocus(Qt::OtherFocusReason);
  if (chosen.isEmpty()) return;
  FLastChosen = chosen;
  setText(chosen);  // no change, and no scan, when it is the folder already there
}

bool TDirectoryEdit::DropUrls(const QList<QUrl>& AUrls) {
  const QString folder = DroppedFolder(AUrls);
  if (folder.isEmpty()) return false;
  setText(folder);
  return true;
}

void TDirectoryEdit::keyPressEvent(QKeyEvent* AEvent) {
  if (AEvent->key() == Qt::Key_Down && AEvent->modifiers() == Qt::AltModifier) {
    AEvent->accept();
    Browse();
    return;
  }
  QLineEdit::keyPressEvent(AEvent);
}

void TDirectoryEdit::contextMenuEvent(QContextMenuEvent* AEvent) {
  if (!FPopupMenu) {
    QLineEdit::contextMenuEvent(AEvent);
    return;
  }
  AEvent->accept();
  // The usual menu of a text field (undo, cut, copy, paste, ...) with the recent folders as its
  // first entry, a submenu that is greyed out while the list is empty.
  std::unique_ptr<QMenu> menu(createStandardContextMenu());
  Q_EMIT FPopupMenu->aboutToShow();
  FPopupMenu->setTitle(RecentFoldersTitle());
  FPopupMenu->menuAction()->setEnabled(!FPopupMenu->actions().isEmpty());
  QAction* first = menu->actions().value(0);
  menu->insertMenu(first, FPopupMenu);
  menu->insertSeparator(first);
  menu->exec(AEvent->globalPos());
  menu->removeAction(FPopupMenu->menuAction());
}

void TDirectoryEdit::dragEnterEvent(QDragEnterEvent* AEvent) {
  if (HoldsFolderDrop(AEvent->mimeData()))
    AEvent->acceptProposedAction();
  else
    QLineEdit::dragEnterEvent(AEvent);
}

void TDirectoryEdit::dragMoveEvent(QDragMoveEvent* AEvent) {
  if (HoldsFolderDrop(AEvent->mimeData()))
    AEvent->acceptProposedAction();
  else
    QLineEdit::dragMoveEvent(AEvent);
}

void TDirectoryEdit::dropEvent(QDropEvent* AEvent) {
  if (!HoldsFolderDrop(AEvent->mimeData())) {
    QLineEdit::dropEvent(AEvent);
    return;
  }
  AEvent->acceptProposedAction();
  DropUrls(AEvent->mimeData()->urls());
}

void AcceptFolderDrops(QWidget* ATarget, TDirectoryEdit* AEdit) {
  ATarget->setAcceptDrops(true);
  ATarget->installEventFilter(new TFolderDropFilter(ATarget, AEdit));
}

}  // namespace kavio::app
