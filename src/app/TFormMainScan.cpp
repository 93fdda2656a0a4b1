// SPDX-License-Identifier: GPL-3.0-or-later
// The preview scan in the window: the name pane lists the folder, the core reads every file,
// and each finished row goes into the other three panes at once.

#include "app/MessageDialogs.h"
#include "app/SourceFolder.h"
#include "app/TFileListBox.h"
#include "app/TFormMain.h"
#include "app/TListPanes.h"
#include "app/TNameTemplateBox.h"
#include "rename/LocalZoneNote.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

namespace kavio::app {

namespace {

// Thrown by the row handler when the window is closed during a scan; ends the scan.
struct TScanCancelled {};

QString UnreadableCountText(int ACount) {
  if (ACount == 1) return QStringLiteral("1 Datei konnte nicht gelesen werden.");
  return QStringLiteral("%1 Dateien konnten nicht gelesen werden.").arg(ACount);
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
  return options;
}

void TFormMain::ReadFiles() { RunScans(false); }
void TFormMain::ReadFilesQuietly() { RunScans(true); }

void TFormMain::RunScans(bool AQuiet) {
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
  Q_EMIT FilesRead();
  CloseIfAsked();
}

void TFormMain::ScanOnce(bool AQuiet) {
  const QString folder = JvDirectoryEditSrc->text();
  if (!folder.isEmpty() && QFileInfo(folder).isDir())
    FileListBox1->SetDirectory(folder);
  else
    FileListBox1->ClearFolder();
  Panes->ClearDetails();
  FLastScan = {};
  ReportUnreadableFolder(folder);
  if (!FScan) return;
  TReportBatch batch(FReporter, AQuiet);
  FLastScan = FScan->ScanNames(QFile::encodeName(FileListBox1->Directory()), FileListBox1->FileNameBytes(),
                               ScanOptions(), [this](const rename::TPreviewRow& ARow) {
                                 Panes->AppendRow(ARow);
                                 if (FCloseRequested && !IsApplyRunning()) throw TScanCancelled{};
                                 FPump->Pump();
                                 if (FCloseRequested && !IsApplyRunning()) throw TScanCancelled{};
                               });
  NameTemplateBox1->ShowPreview(FLastScan.Rows);
  // A watcher scan says in the status bar what its dialogs would have said; the next scan of the
  // user, which shows them, empties it again. The apply run keeps its own texts there. Its
  // tooltip says which files and why. Otherwise the status bar says when the times are UTC
  // because the local zone cannot be read.
  if (StatusBar1Panel0 && !IsApplyRunning()) {
    const bool unreadable = AQuiet && FLastScan.UnreadableCount > 0;
    StatusBar1Panel0->setText(unreadable ? UnreadableCountText(FLastScan.UnreadableCount) : rename::LocalZoneNote());
    StatusBar1Panel0->setToolTip(unreadable ? rename::UnreadableSummary(FLastScan) : QString());
  }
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
