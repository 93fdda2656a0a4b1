// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the source folder, the options, the apply button and the four list panes.
// Its methods are thin: they hand the controls' state to the core and put results into the
// panes. The controls keep their designer names, also as their Qt object names.

#include "app/Dpi.h"
#include "app/TDialogReporter.h"
#include "app/TDirectoryEdit.h"
#include "app/TEventPump.h"
#include "app/TStrHolder.h"
#include "rename/ApplyRun.h"
#include "rename/Journal.h"
#include "rename/PreviewScan.h"
#include "rename/UndoRun.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QAction;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimer;
class QToolButton;

class QMouseEvent;

namespace kavio::components {
class TLumoInternetUpdate;
class TLumoVersionLbl;
}  // namespace kavio::components
namespace kavio::extract {
class TFormViewMail;
}

namespace kavio::app {

class TCompletionAnimation;
class TAppIniFileStorage;
class TFileListBox;
class TFolderWatcher;
class TFormStorage;
class TRecentFoldersMenu;
class TFormInfo;
class TListPanes;
class TNameTemplateBox;
class TUpdateTrigger;
class TWrapButton;

class TFormMain : public QWidget {
  Q_OBJECT

 public:
  explicit TFormMain(QWidget* AParent = nullptr);
  ~TFormMain() override;

  // The folder of the command line: it replaces the restored folder text when the window is
  // first shown; only it is scanned.
  void SetStartFolder(const QString& AFolder) { FStartFolder = AFolder; }
  // Another start of the program handed over its folder (empty: none): the window comes to the
  // front and shows that folder.
  void OpenFromOtherStart(const QString& AFolder);
  // Whether the one scan of the start has run: until then scans asked for (restoring the
  // settings, setting the folder) wait for it. It runs once the window is on the screen.
  bool StartScanDone() const { return FStartScanDone; }
  // A scan puts its rows into the panes in batches: ARows rows, or what was read in AMs
  // milliseconds when that is less, so that no pane stays blank for longer.
  void SetScanBatch(int ARows, int AMs) {
    FScanBatchRows = ARows;
    FScanBatchMs = AMs;
  }
  static constexpr int ScanBatchRows = 500;
  static constexpr int ScanBatchMs = 80;

  // The extraction service, created after the window. Until it is set a scan lists the files
  // and reads none.
  void SetFormViewMail(extract::TFormViewMail* AFormViewMail);
  // The reporter of the window: modal dialogs and the status bar.
  report::IReporter& Reporter() { return FReporter; }

  // The preview scan: lists the folder in the name pane and fills the other three panes row by
  // row. A scan asked for while one runs (from inside one of its dialogs) runs after it. The
  // window paints meanwhile but takes no input; closing it ends the scan.
  void ReadFiles();
  // The scan of the folder watcher: no per-file dialogs; the rows are marked and the status bar
  // says how many files could not be read.
  void ReadFilesQuietly();
  // The options of the scan as the controls stand.
  rename::TScanOptions ScanOptions() const;
  // The result of the last scan, as the panes show it.
  const rename::TScanResult& LastScan() const { return FLastScan; }

  // The apply run (TFormMainApply.cpp): confirmation, backup, renaming and re-dating, final
  // scan, completion animation. Errors that end it go on to the application's error reporting.
  void ChangeFileNames();
  // The result of an apply run or an undo, in the status bar and in the notice below the panes:
  // counts of renamed, re-dated and skipped files and where the backup is.
  static QString ApplyResultText(const rename::TApplyResult& AResult);
  static QString UndoResultText(const rename::TUndoResult& AResult);
  // Shows the notice with AText; AFolder is opened by its button (none: the button is hidden).
  void ShowResultNotice(const QString& AText, const QString& AFolder);
  // The status text of a scan in progress: "Lese 1.234 von 20.000 Dateien".
  static QString ScanProgressText(int ARead, int ACount);
  // The text of the empty name pane, for the folder as it stands (empty: the pane has rows).
  QString EmptyPaneText() const;
  // The status text after a run that changed no file, because each failed or because none
  // needed a change; the completion animation plays only after a run that changed one.
  static QString NothingChangedText();
  static QString NothingToChangeText();
  // Whether an apply run is in progress, from the Yes to its end.
  bool IsApplyRunning() const { return FApplyRun && FApplyRun->IsRunning(); }
  // Takes the newest run of the folder back (TFormMainUndo.cpp): confirmation, status texts,
  // dialogs as the apply run's, then a rescan.
  void UndoLastRun();
  bool IsUndoRunning() const { return FUndoRun && FUndoRun->IsRunning(); }

  // Event handlers.
  void FormCreate();
  void FormShow();
  void JvDirectoryEditSrcChange();
  // Typing in the folder field scans once typing pauses (TimerTyping) or on Enter.
  void JvDirectoryEditSrcEdited();
  void JvDirectoryEditSrcReturnPressed();
  void TimerTypingTimer();
  void SpeedButton1Click();
  void CheckBoxPreStringClick();
  void CheckBoxAbsenderClick();
  void CheckBoxWindowsNamesClick();
  void CheckBoxSubfoldersClick();
  // The status text when the tree has more folders than the folder watcher watches.
  static QString WatchLimitText();
  void JvRadioButtonEmlClick();
  void JvRadioButtonMsg_OxMsgClick();
  void JvRadioButtonMsg_OutlookClick();
  void ButtonDoItClick();
  void ButtonOpenFolderClick();
  void ButtonCloseNoticeClick();
  // The link of the empty name pane: chooses the other mail kind.
  void LabelEmptyLinkActivated(const QString& ALink);
  // TFormMainFolder.cpp: the folder watcher's tick and the recent-folders menu.
  void TimerNrOfFilesTimer();
  void PopupMenu1Popup();
  void DirectoryPopupMenuClick(QAction* ASender);

  // Whether an automation server for the Outlook route is registered; without one the option
  // "*.msg (via Outlook)" is disabled with a hint, and a stored choice of it falls back to
  // "*.msg (direkt)".
  static bool OutlookAvailable();
  void UpdateOutlookOption();
  // The hint of the disabled Outlook option.
  static QString OutlookUnavailableHint();

  // Adds a folder to the recent-folders list (sorted, no case-insensitive duplicates).
  void AddRecentFolder(const QString& AFolder);
  // A scan or an apply run is in progress, also while it waits in one of its dialogs; the
  // folder watcher leaves the panes alone then.
  bool IsBusy() const { return FScanning || IsApplyRunning() || IsUndoRunning(); }

  // The file count of the source folder.
  int FilesInTheFolder() const;
  // The info window, once the info button has made it.
  TFormInfo* FormInfo() const { return FFormInfo; }
  TCompletionAnimation& Animation() { return *FAnimation; }
  // The factor of the designed sizes: the screen's DPI and the growth of the font.
  const TDpi& Dpi() const { return FDpi; }

  // The controls, as designed.
  QFrame* PanelTop = nullptr;
  QGroupBox* GroupBox4 = nullptr;
  TDirectoryEdit* JvDirectoryEditSrc = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QFrame* PanelCenter = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QGroupBox* JvGroupBox1 = nullptr;
  QCheckBox* CheckBoxPreString = nullptr;
  QCheckBox* CheckBoxAbsender = nullptr;
  TNameTemplateBox* NameTemplateBox1 = nullptr;  // "Eigenes Namensschema"
  QCheckBox* CheckBoxBackup = nullptr;
  QCheckBox* CheckBoxWindowsNames = nullptr;
  QCheckBox* CheckBoxSubfolders = nullptr;  // "Unterordner einbeziehen"
  QGroupBox* JvRadioGroup1 = nullptr;
  QRadioButton* JvRadioButtonEml = nullptr;
  QRadioButton* JvRadioButtonMsg_OxMsg = nullptr;
  QRadioButton* JvRadioButtonMsg_Outlook = nullptr;
  TWrapButton* ButtonDoIt = nullptr;
  QLabel* JvGIFAnimator1 = nullptr;
  components::TLumoVersionLbl* LumoVersionLbl1 = nullptr;
  QFrame* Panel1 = nullptr;
  TListPanes* Panes = nullptr;
  TFileListBox* FileListBox1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel* StatusBar1Panel0 = nullptr;
  // Shown while the tree has more folders than the watcher counts: reads the folders again (F5).
  QToolButton* ButtonRescan = nullptr;
  // The notice of the last result, with a button that opens the folder of the backup.
  QFrame* PanelResult = nullptr;
  QLabel* LabelResult = nullptr;
  QPushButton* ButtonOpenFolder = nullptr;
  QToolButton* ButtonCloseNotice = nullptr;
  // The text over the empty name pane.
  QLabel* LabelEmpty = nullptr;
  QMenu* PopupMenu1 = nullptr;
  // "Letzte Änderungen in diesem Ordner rückgängig machen…", Ctrl+Z, and the panes' menu with it.
  QAction* ActionUndo = nullptr;
  QMenu* PopupMenuPanes = nullptr;
  QTimer* TimerNrOfFiles = nullptr;
  QTimer* TimerTyping = nullptr;
  // The recent folders.
  TStrHolder JvStrHolderDirs;
  // The update check on the info button (TUpdateTrigger.h).
  TUpdateTrigger* UpdateTrigger = nullptr;
  // The settings store and its file (TFormStorage.h).
  std::unique_ptr<TAppIniFileStorage> JvAppIniFileStorage1;
  std::unique_ptr<TFormStorage> JvFormStorage1;

 Q_SIGNALS:
  // A scan has refilled the panes.
  void FilesRead();

 protected:
  void showEvent(QShowEvent* AEvent) override;
  // Closing during a scan ends the scan; during an apply run the window closes after it.
  void closeEvent(QCloseEvent* AEvent) override;

 private:
  // TFormMainLayout.cpp
  void CreateControls();
  void SetTabOrder();
  void SetAccessibleNames();
  // TFormMainHints.cpp
  void SetDesignedHints();
  void WrapHints();
  // TFormMainHandlers.cpp
  void ConnectHandlers();
  void CreateShortcuts();
  void UpdateOptionTabStops();
  // TFormMainFolder.cpp
  void CreateSourceFolder();
  // TFormMainScan.cpp
  void RunScans(bool AQuiet);
  void ScanOnce(bool AQuiet);
  void ReportUnreadableFolder(const QString& AFolder);
  void CloseIfAsked();
  void StartScan();
  void SetStatusText(const QString& AText);
  void UpdateEmptyText();
  // TFormMainResult.cpp
  void CreateResultNotice();
  void UndoFinished(const rename::TUndoResult& AResult);
  // TFormMainApply.cpp
  std::unique_ptr<rename::TApplyRun> MakeApplyRun();
  void ApplyFinished(const rename::TApplyResult& AResult);
  // TFormMainUndo.cpp
  void CreateUndo();
  std::unique_ptr<rename::TUndoRun> MakeUndoRun();
  void UpdateUndoAction();

  TDpi FDpi;
  TEventPump* FPump = nullptr;
  TDialogReporter FReporter;
  std::unique_ptr<rename::TPreviewScan> FScan;
  rename::TJournalWriter FJournal;
  std::unique_ptr<rename::TApplyRun> FApplyRun;
  std::unique_ptr<rename::TUndoRun> FUndoRun;
  rename::TScanResult FLastScan;
  TCompletionAnimation* FAnimation = nullptr;
  TFormInfo* FFormInfo = nullptr;
  TFolderWatcher* FWatcher = nullptr;
  TRecentFoldersMenu* FRecentFolders = nullptr;
  bool FShown = false;
  bool FScanning = false;
  bool FScanAgain = false;
  bool FScanAgainQuiet = true;
  // The window was closed during a scan or an apply run: it closes when that has ended.
  bool FCloseRequested = false;
  QString FFinalStatus;
  bool FStartScanDone = false;
  int FScanBatchRows = ScanBatchRows;
  int FScanBatchMs = ScanBatchMs;
  // The folder whose problems the reporter has told (see TDialogReporter::SetOnlyNew).
  QString FToldFolder;
  QString FNoticeFolder;
  QString FStartFolder;
  // The folder text changed by typing, not yet scanned (TimerTyping runs).
  bool FTypedChange = false;
  // The folder said to be unreadable, once per folder change.
  QString FUnreadableFolder;
};

}  // namespace kavio::app
