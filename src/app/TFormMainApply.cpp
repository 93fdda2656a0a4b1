// SPDX-License-Identifier: GPL-3.0-or-later
// The apply button: the window hands folder and options to the apply run and shows what it
// does: the disabled button, the status texts, the new names row by row, the final scan and the
// completion animation.

#include "app/HandlerBoundary.h"
#include "app/MessageDialogs.h"
#include "app/TCompletionAnimation.h"
#include "app/TFileListBox.h"
#include "app/TFormMain.h"
#include "app/TListPanes.h"
#include "app/TNameTemplateBox.h"
#include "app/TWrapButton.h"
#include "platform/Tr.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace kavio::app {

namespace {

// Whether the run changed the file: a new name or a new time.
bool Changed(const rename::TApplyFile& AFile) {
  switch (AFile.Outcome) {
    case rename::TApplyOutcome::Renamed:
    case rename::TApplyOutcome::Redated:
    case rename::TApplyOutcome::RenamedDateFailed:
      return true;
    case rename::TApplyOutcome::DateFailed:
    case rename::TApplyOutcome::AccessError:
      return AFile.CurrentNameBytes != AFile.OldNameBytes;  // the rename before the failure stays
    default:
      return false;
  }
}

}  // namespace

QString TFormMain::NothingChangedText() { return Tr("TFormMainApply", "Es konnte keine Datei geändert werden."); }
QString TFormMain::NothingToChangeText() {
  return Tr("TFormMainApply", "Es wurde keine Datei geändert: alle Dateien haben schon ihren Namen und ihre Zeit.");
}

std::unique_ptr<rename::TApplyRun> TFormMain::MakeApplyRun() {
  auto run = std::make_unique<rename::TApplyRun>(*FScan, FReporter);
  run->SetJournal(&FJournal);  // every change is journalled first, so it can be taken back
  // The question names the count and the backup; a folder with nothing to change gets neither
  // a backup nor a journal.
  run->SetCheckFirst(true);
  rename::TApplyHooks hooks;
  hooks.Busy = [this](bool ABusy) { ButtonDoIt->setEnabled(!ABusy && NameTemplateBox1->IsValid()); };
  hooks.AddRecentFolder = [this](const QString& AFolder) { AddRecentFolder(AFolder); };
  // The run's two scans are the window's, so the panes show them; they tell only problems the
  // user has not been told yet.
  hooks.ReadFiles = [this] {
    ReadFiles();
    return FLastScan;
  };
  hooks.ChangeStarted = [this] { Panes->ClearNewColumns(); };
  hooks.FileDone = [this](const rename::TApplyFile& AFile) {
    if (!AFile.NewName.isEmpty()) Panes->AppendNewName(rename::RelativeDisplayName(AFile.Folder, AFile.NewName));
  };
  hooks.Finished = [this](const rename::TApplyResult& AResult) { ApplyFinished(AResult); };
  run->SetHooks(std::move(hooks));
  return run;
}

void TFormMain::ApplyFinished(const rename::TApplyResult& AResult) {
  // The animation tells of success: it plays only when a file was changed.
  if (std::any_of(AResult.Files.begin(), AResult.Files.end(), Changed)) {
    FAnimation->Start();
    return;
  }
  FFinalStatus = AResult.SkippedCount() > 0 ? NothingChangedText() : NothingToChangeText();
}

void TFormMain::ButtonDoItClick() {
  CatchAtBoundary([this] {
    try {
      ChangeFileNames();
    } catch (const rename::TBackupError& e) {
      // An expected condition, not a fault of the program; the text names the file, the reason
      // and that no file was changed.
      ShowError(e.Text());
    }
  });
  CloseIfAsked();
}

void TFormMain::ChangeFileNames() {
  if (!FApplyRun || !NameTemplateBox1->IsValid()) return;  // a template that is not valid names nothing
  // A folder typed just now is scanned before the run begins.
  if (TimerTyping->isActive()) JvDirectoryEditSrcChange();
  rename::TApplyOptions options;
  options.Scan = ScanOptions();
  options.Backup = CheckBoxBackup->isChecked();
  FFinalStatus.clear();
  PanelResult->hide();
  // One batch for the whole run, its two scans included: the rest of its per-file messages can
  // be collected into one dialog at its end.
  rename::TApplyResult result;
  {
    TReportBatch batch(FReporter, false);
    result = FApplyRun->Execute(JvDirectoryEditSrc->text(), options);
    if (result.End == rename::TApplyResult::TEnd::Completed) NameTemplateBox1->Applied();
  }
  if (result.End == rename::TApplyResult::TEnd::NothingToChange) FFinalStatus = rename::NothingToChangeText();
  if (result.End == rename::TApplyResult::TEnd::Completed) {
    // The result stays said: in the status bar and in the notice, with the backup's folder.
    const QString text = ApplyResultText(result);
    ShowResultNotice(text, JvDirectoryEditSrc->text());
    if (FFinalStatus.isEmpty()) FFinalStatus = text;
  }
  // The run empties the status text as it ends; its result is said there.
  if (!FFinalStatus.isEmpty()) StatusBar1Panel0->setText(FFinalStatus);
  // The keys go on in the lists, never on a mail-kind option that one arrow key would switch.
  if (result.End == rename::TApplyResult::TEnd::Completed) FileListBox1->setFocus(Qt::OtherFocusReason);
}

}  // namespace kavio::app
