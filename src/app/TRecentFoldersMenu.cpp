// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TRecentFoldersMenu.h"

#include "app/HandlerBoundary.h"
#include "app/TDirectoryEdit.h"
#include "app/TStrHolder.h"

#include <QAction>
#include <QMenu>

namespace kavio::app {

TRecentFoldersMenu::TRecentFoldersMenu(TDirectoryEdit* AEdit, const TStrHolder& AFolders)
    : QObject(AEdit), FEdit(AEdit), FFolders(AFolders), FMenu(new QMenu(AEdit)) {
  FMenu->setObjectName(QStringLiteral("PopupMenu1"));
  connect(FMenu, &QMenu::aboutToShow, this, [this] { CatchAtBoundary([this] { PopupMenu1Popup(); }); });
  FEdit->SetPopupMenu(FMenu);
}

void TRecentFoldersMenu::PopupMenu1Popup() {
  FMenu->clear();
  for (const QString& folder : FFolders.Strings()) {
    // A menu reads "&" as the mark of a shortcut letter: "&&" shows one "&". The entry keeps
    // the folder itself, so a platform that adds marks of its own cannot change it.
    QString caption = folder;
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* entry = FMenu->addAction(caption);
    entry->setData(folder);
    connect(entry, &QAction::triggered, this,
            [this, entry] { CatchAtBoundary([this, entry] { DirectoryPopupMenuClick(entry); }); });
  }
}

void TRecentFoldersMenu::DirectoryPopupMenuClick(QAction* ASender) { FEdit->setText(ASender->data().toString()); }

}  // namespace kavio::app
