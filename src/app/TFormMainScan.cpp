// SPDX-License-Identifier: GPL-3.0-or-later
// The preview scan in the window: the name pane lists the folder, the core reads every file,
// and the finished rows go into the other three panes in batches.

#include "app/MessageDialogs.h"
#include "app/SourceFolder.h"
#include "app/TFileListBox.h"
#include "app/TFormMain.h"
#include "app/TListPanes.h"
#include "app/TNameTemplateBox.h"
#include "platform/Tr.h"
#include "rename/LocalZoneNote.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace kavio::app {

namespace {

// Thrown by the row handler when the window is closed during a scan; ends the scan.
struct TScanCancelled {};

QString UnreadableCountText(int ACount) {
  if (ACount == 1) return Tr("TFormMainScan", "1 Datei konnte nicht gelesen werden.");
  return Tr("TFormMainScan", "%1 Dateien konnten nicht gelesen werden.").arg(ACount);
}

}  // namespace

rename::TScanOptions TFormMain::ScanOptions() const {
  rename::TScanOptions options;
  if (JvRadioButtonMsg_OxMsg->isChecked())
    options.Kind = rename::TMailKind::MsgDirect;
  else if (JvRadioButtonMsg_Outlook->isChecked())
    options.Kind = rename::TMailKind::MsgOutlook;
  options.UsePreStrg = CheckBoxPreString->isChecked();
  options.UseFromStrg = CheckBoxAbsender->isChecked();
  options.Names.Template = NameTemplateBox1->Template();
  options.Names.Previous = NameTemplateBox1->Previous();
  options.WindowsNames = CheckBoxWindowsNames->isChecked();
  options.Recursive = CheckBoxSubfolders->isChecked();
  return options;
}

void TFormMain::ReadFiles() { RunScans(false); }
void TFormMain::ReadFilesQuietly() { RunScans(true); }

void TFormMain::RunScans(bool AQuiet) {
  // Until the window is on the screen nothing is scanned: restoring the settings sets folder,
  // options and kind, and the start scans once for all of them.
  if (!FStartScanDone) return;
  // A scan's dialogs and its painting let events through; a scan asked for meanwhile runs when
  // this one is done, so that no two scans write into the panes at once. It is quiet only when
  // every scan asked for was.
  if (FScanning) {
    FScanAgain = true;
    FScanAgainQuiet = FScanAgainQuiet && AQuiet;
    return;
  }
  // A scan typed into the folder field and not yet run is part of this one.
  if (TimerTyping) TimerTyping->stop();
  FTypedChange = false;
  {
    struct TGuard {
      bool& Flag;
      ~TGuard() { Flag = false; }
    } guard{FScanning = true};
    // The user sees that the window works: a busy cursor over it (not over its dialogs).
    struct TCursor {
      QWidget* Form;
      bool Set, Had;
      QCursor Old;
      ~TCursor() {
        if (!Set) return;
        if (Had)
          Form->setCursor(Old);
        else
          Form->unsetCursor();
      }
    } cursor{this, !AQuiet, testAttribute(Qt::WA_SetCursor), this->cursor()};
    if (cursor.Set) setCursor(Qt::BusyCursor);
    bool quiet = AQuiet;
    try {
      do {
        FScanAgain = false;
        FScanAgainQuiet = true;
        ScanOnce(quiet);
        quiet = FScanAgainQuiet;
      } while (FScanAgain);
    } catch (const TScanCancelled&) {
      Panes->ClearDetails();
      FLastScan = {};
    }
  }
  UpdateEmptyText();
  // A tree beyond the folders the watcher counts is said after every scan, beside what the
  // scan itself said.
  if (ButtonRescan && !ButtonRescan->isHidden()) {
    const QString said = StatusBar1Panel0 ? StatusBar1Panel0->text() : QString();
    SetStatusText(said.isEmpty() || said.endsWith(WatchLimitText()) ? WatchLimitText()
                                                                    : said + QStringLiteral(" – ") + WatchLimitText());
  }
  Q_EMIT FilesRead();
  CloseIfAsked();
}

void TFormMain::ScanOnce(bool AQuiet) {
  const QString folder = JvDirectoryEditSrc->text();
  FileListBox1->SetRecursive(CheckBoxSubfolders->isChecked());
  if (!folder.isEmpty() && QFileInfo(folder).isDir())
    FileListBox1->SetDirectory(folder);
  else
    FileListBox1->ClearFolder();
  Panes->ClearDetails();
  FLastScan = {};
  ReportUnreadableFolder(folder);
  UpdateEmptyText();
  if (!FScan) return;
  // Each problem of a folder is said once: a scan of the same folder again (an option, the apply
  // run's scans) tells only what is new.
  if (folder != FToldFolder) {
    FReporter.ForgetTold();
    FToldFolder = folder;
    if (PanelResult) PanelResult->hide();  // the result of another folder
  }
  TOnlyNewMessages onlyNew(FReporter);
  TReportBatch batch(FReporter, AQuiet);
  const QList<QByteArray> names = FileListBox1->FileNameBytes();
  const int count = int(names.size());
  const bool showProgress = StatusBar1Panel0 && !IsApplyRunning() && count > 0;
  QElapsedTimer sinceStatus;
  int read = 0;
  // Rows go into the panes in batches (adding them one by one costs more than reading small
  // mails); a batch is also put in when it has waited FScanBatchMs, so the panes fill as the
  // files are read.
  QList<rename::TPreviewRow> pending;
  QElapsedTimer sinceBatch;
  sinceBatch.start();
  auto putBatch = [&] {
    if (pending.isEmpty()) return;
    Panes->AppendRows(pending);
    pending.clear();
    sinceBatch.start();
  };
  const auto onRow = [&](const rename::TPreviewRow& ARow) {
    ++read;
    if (showProgress && (read % 50 == 0 || !sinceStatus.isValid() || sinceStatus.elapsed() >= 100)) {
      SetStatusText(ScanProgressText(read, count));
      sinceStatus.start();
    }
    pending.append(ARow);
    if (pending.size() >= FScanBatchRows || sinceBatch.elapsed() >= FScanBatchMs) putBatch();
    if (FCloseRequested && !IsApplyRunning()) throw TScanCancelled{};
    FPump->Pump();
    if (FCloseRequested && !IsApplyRunning()) throw TScanCancelled{};
  };
  try {
    // With subfolders the rows are those of the name pane's tree, in its order.
    const QByteArray directory = QFile::encodeName(FileListBox1->Directory());
    FLastScan = FileListBox1->Recursive()
                    ? FScan->ScanTree(platform::TFolder(directory), FileListBox1->Tree(), ScanOptions(), onRow)
                    : FScan->ScanNames(directory, names, ScanOptions(), onRow);
  } catch (...) {
    // The rows read so far stay shown, in step with the names.
    putBatch();
    throw;
  }
  putBatch();
  NameTemplateBox1->ShowPreview(FLastScan.Rows);
  // A watcher scan says in the status bar what its dialogs would have said; the next scan of the
  // user, which shows them, empties it again. The apply run keeps its own texts there. Its
  // tooltip says which files and why. Otherwise the status bar says when the times are UTC
  // because the local zone cannot be read.
  if (StatusBar1Panel0 && !IsApplyRunning()) {
    const bool unreadable = AQuiet && FLastScan.UnreadableCount > 0;
    SetStatusText(unreadable ? UnreadableCountText(FLastScan.UnreadableCount) : rename::LocalZoneNote());
    StatusBar1Panel0->setToolTip(unreadable ? rename::UnreadableSummary(FLastScan) : QString());
  }
}

QString TFormMain::ScanProgressText(int ARead, int ACount) {
  const QLocale locale = UiLocale();
  return Tr("TFormMainScan", "Lese %1 von %2 Dateien").arg(locale.toString(ARead), locale.toString(ACount));
}

void TFormMain::SetStatusText(const QString& AText) {
  if (!StatusBar1Panel0) return;
  StatusBar1Panel0->setText(AText);
}

void TFormMain::ReportUnreadableFolder(const QString& AFolder) {
  if (AFolder != FUnreadableFolder) FUnreadableFolder.clear();
  if (AFolder.isEmpty() || AFolder == FUnreadableFolder || !QFileInfo(AFolder).isDir() || CanListFolder(AFolder))
    return;
  // Once per folder change: the watcher's scans and the option changes say nothing more.
  FUnreadableFolder = AFolder;
  ShowWarning(UnreadableFolderText(AFolder));
}

void TFormMain::CloseIfAsked() {
  if (!FCloseRequested || IsBusy()) return;
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace kavio::app
