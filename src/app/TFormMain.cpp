// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TFormMain.h"

#include "app/Fonts.h"
#include "app/HandlerBoundary.h"
#include "app/ProgramInfo.h"
#include "app/TApplication.h"
#include "app/TFormStorage.h"
#include "app/TUpdateTrigger.h"
#include "components/TLumoVersionLbl.h"
#include "rename/LocalZoneNote.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QShowEvent>

namespace kavio::app {

TFormMain::TFormMain(QWidget* AParent)
    : QWidget(AParent),
      FDpi(TDpi::OfPrimaryScreen()),
      FPump(new TEventPump(this)),
      FReporter([this](const QString& AText) {
        if (StatusBar1Panel0) StatusBar1Panel0->setText(AText);
      }) {
  setObjectName(QStringLiteral("FormMain"));
  FReporter.SetPump(FPump);
  setWindowIcon(ProgramIcon());
  setFont(TahomaOr(11, 8));
  // The layout grows with the font (a larger desktop font or a style sheet's), so that every
  // text keeps the room it has at the standard size.
  ensurePolished();
  FDpi = TDpi(FDpi.Factor() * TextGrowth(font(), DesignedTahomaOr(11, 8)));
  CreateControls();
  SetTabOrder();
  SetDesignedHints();
  ConnectHandlers();
  CreateShortcuts();
  UpdateTrigger = new TUpdateTrigger(SpeedButton1, this);
  CreateSourceFolder();
  CreateUndo();
  resize(FDpi(1018), FDpi(605));
  // The settings file is read when the window is created.
  JvAppIniFileStorage1 = std::make_unique<TAppIniFileStorage>();
  JvFormStorage1 = std::make_unique<TFormStorage>(*this, *JvAppIniFileStorage1);
  FormCreate();
}

TFormMain::~TFormMain() {
  // A window freed without having been closed is collected now; the file is written as its
  // store is freed.
  JvFormStorage1->FormDestroy();
  JvFormStorage1.reset();
  JvAppIniFileStorage1.reset();
}

void TFormMain::SetFormViewMail(extract::TFormViewMail* AFormViewMail) {
  FApplyRun.reset();
  FScan = AFormViewMail ? std::make_unique<rename::TPreviewScan>(*AFormViewMail, FReporter) : nullptr;
  if (FScan) FApplyRun = MakeApplyRun();
  FUndoRun = FScan ? MakeUndoRun() : nullptr;
}

void TFormMain::FormCreate() {
  // The panels carry no caption here, and the folder field starts empty: setting the empty text
  // on the empty field changes nothing, so the panes stay empty and no file is counted.
  JvDirectoryEditSrc->setText(QString());
  setWindowTitle(MainWindowTitle(LumoVersionLbl1->GetProduktversion()));
}

void TFormMain::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  if (FShown || AEvent->spontaneous()) return;
  FShown = true;
  // The settings store restores placement, folder and options here, before FormShow. A stored
  // placement value that is not a number stops it; the error is reported and the window shown
  // as far as it got.
  try {
    JvFormStorage1->RestoreFormPlacement();
  } catch (const TSettingsError& e) {
    if (auto* app = qobject_cast<TApplication*>(QCoreApplication::instance())) app->ReportError(e.Text());
  }
  // Restoring the folder and the options scanned nothing: the one scan of the start comes when
  // the window is on the screen, and only of the folder of the command line when one is given.
  if (!FStartFolder.isEmpty()) JvDirectoryEditSrc->setText(FStartFolder);
  FormShow();
  UpdateOutlookOption();
  // Also before any folder is scanned: the times shown will be UTC when the local zone cannot be read.
  if (StatusBar1Panel0->text().isEmpty()) StatusBar1Panel0->setText(rename::LocalZoneNote());
  QMetaObject::invokeMethod(this, &TFormMain::StartScan, Qt::QueuedConnection);
}

void TFormMain::StartScan() {
  if (FStartScanDone) return;
  FStartScanDone = true;
  CatchAtBoundary([this] { ReadFiles(); });
}

void TFormMain::OpenFromOtherStart(const QString& AFolder) {
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
  if (!AFolder.isEmpty() && AFolder != JvDirectoryEditSrc->text() && !IsBusy()) JvDirectoryEditSrc->setText(AFolder);
}

void TFormMain::closeEvent(QCloseEvent* AEvent) {
  if (IsBusy()) {
    FCloseRequested = true;
    AEvent->ignore();
    return;
  }
  QWidget::closeEvent(AEvent);
  if (AEvent->isAccepted()) JvFormStorage1->SaveFormPlacement();
}

void TFormMain::FormShow() { WrapHints(); }

}  // namespace kavio::app
