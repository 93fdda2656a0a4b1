// SPDX-License-Identifier: GPL-3.0-or-later
// Taking the last changes back: the panes' context menu and Ctrl+Z offer it for the folder the
// panes show, with the apply run's confirmation, status texts and dialogs, then a rescan.

#include "app/TFileListBox.h"
#include "app/TFormMain.h"
#include "app/TNameTemplateBox.h"
#include "app/TWrapButton.h"
#include "platform/Tr.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

namespace kavio::app {

QString UndoActionText() { return Tr("TFormMainUndo", "Letzte Änderungen in diesem Ordner rückgängig machen…"); }

void TFormMain::CreateUndo() {
  ActionUndo = new QAction(UndoActionText(), this);
  ActionUndo->setObjectName(QStringLiteral("ActionUndo"));
  ActionUndo->setShortcut(QKeySequence::Undo);  // Ctrl+Z anywhere in the window but in a text field
  ActionUndo->setShortcutContext(Qt::WindowShortcut);
  ActionUndo->setEnabled(false);
  addAction(ActionUndo);
  connect(ActionUndo, &QAction::triggered, this, [this] { UndoLastRun(); });

  PopupMenuPanes = new QMenu(this);
  PopupMenuPanes->setObjectName(QStringLiteral("PopupMenuPanes"));
  PopupMenuPanes->addAction(ActionUndo);
  for (const char* name : {"FileListBox1", "ListBox2", "ListBox3", "ListBox4"}) {
    auto* pane = findChild<QListWidget*>(QLatin1String(name));
    if (!pane) continue;
    pane->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pane, &QWidget::customContextMenuRequested, this, [this, pane](const QPoint& APos) {
      UpdateUndoAction();
      PopupMenuPanes->popup(pane->viewport()->mapToGlobal(APos));
    });
  }
  // Every scan shows a folder, also the apply run's last one and the one after an undo.
  connect(this, &TFormMain::FilesRead, this, [this] { UpdateUndoAction(); });
  connect(JvDirectoryEditSrc, &QLineEdit::textChanged, this, [this] { UpdateUndoAction(); });
}

std::unique_ptr<rename::TUndoRun> TFormMain::MakeUndoRun() {
  auto undo = std::make_unique<rename::TUndoRun>(FReporter);
  rename::TUndoHooks hooks;
  hooks.Busy = [this](bool ABusy) {
    ButtonDoIt->setEnabled(!ABusy && NameTemplateBox1->IsValid());
    ActionUndo->setEnabled(!ABusy);
  };
  hooks.Finished = [this](const rename::TUndoResult& AResult) { UndoFinished(AResult); };
  undo->SetHooks(std::move(hooks));
  return undo;
}

// Also called by the apply run's final scan, which comes before the run's end: the window takes
// no input then, and UndoLastRun itself does nothing while the window is busy.
void TFormMain::UpdateUndoAction() {
  ActionUndo->setEnabled(FUndoRun && !IsUndoRunning() &&
                         FUndoRun->CanUndo(QFile::encodeName(JvDirectoryEditSrc->text())));
}

void TFormMain::UndoLastRun() {
  if (!FUndoRun || IsBusy()) return;
  const QString folder = JvDirectoryEditSrc->text();
  if (folder.isEmpty()) return;
  try {
    const rename::TUndoResult result = FUndoRun->Execute(QFile::encodeName(folder));
    if (result.End == rename::TUndoResult::TEnd::Completed) ReadFiles();
  } catch (const rename::TJournalError& e) {
    FReporter.Error(e.Text());
  }
  UpdateUndoAction();
}

}  // namespace kavio::app
