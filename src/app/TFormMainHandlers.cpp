// SPDX-License-Identifier: GPL-3.0-or-later
// Which control starts what: the main window's event handlers. Each handler catches at its own
// boundary (HandlerBoundary.h).

#include "app/AutoCrLF.h"
#include "app/HandlerBoundary.h"
#include "app/MessageDialogs.h"
#include "app/TFileListBox.h"
#include "app/TFormInfo.h"
#include "app/TFormMain.h"
#include "app/TNameTemplateBox.h"
#include "app/TWrapButton.h"
#include "extract/Automation.h"
#include "extract/TFormViewMail.h"
#include "platform/Tr.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

namespace kavio::app {

namespace {

// A scan started by typing waits this long for the next key.
constexpr int TypingPauseMs = 300;

}  // namespace

QString TFormMain::OutlookUnavailableHint() {
  return Tr("TFormMainHandlers",
            "Auf diesem System ist Outlook nicht als Automatisierungsserver verfügbar; diese Option kann daher nicht "
            "gewählt werden. Die Dateien im Microsoft-Format werden mit \"*.msg (direkt)\" eingelesen.");
}

void TFormMain::ConnectHandlers() {
  // Text typed by the user comes with textEdited first, then textChanged; a text set by the
  // program (settings, menu, drop, browse dialog) only with textChanged.
  connect(JvDirectoryEditSrc, &QLineEdit::textEdited, this, [this] { FTypedChange = true; });
  connect(JvDirectoryEditSrc, &QLineEdit::textChanged, this, [this] {
    if (std::exchange(FTypedChange, false))
      CatchAtBoundary([this] { JvDirectoryEditSrcEdited(); });
    else
      CatchAtBoundary([this] { JvDirectoryEditSrcChange(); });
  });
  connect(JvDirectoryEditSrc, &QLineEdit::returnPressed, this,
          [this] { CatchAtBoundary([this] { JvDirectoryEditSrcReturnPressed(); }); });
  TimerTyping = new QTimer(this);
  TimerTyping->setObjectName(QStringLiteral("TimerTyping"));
  TimerTyping->setSingleShot(true);
  TimerTyping->setInterval(TypingPauseMs);
  connect(TimerTyping, &QTimer::timeout, this, [this] { CatchAtBoundary([this] { TimerTypingTimer(); }); });

  connect(SpeedButton1, &QToolButton::clicked, this, [this] { CatchAtBoundary([this] { SpeedButton1Click(); }); });
  // A check box reports every change of its state, also one made by the program.
  connect(CheckBoxPreString, &QCheckBox::toggled, this,
          [this] { CatchAtBoundary([this] { CheckBoxPreStringClick(); }); });
  connect(CheckBoxAbsender, &QCheckBox::toggled, this,
          [this] { CatchAtBoundary([this] { CheckBoxAbsenderClick(); }); });
  // The name template: a scan when the choice or a valid template changed; the apply button is
  // disabled while the template is not valid.
  connect(NameTemplateBox1, &TNameTemplateBox::Changed, this, [this] { CatchAtBoundary([this] { ReadFiles(); }); });
  connect(NameTemplateBox1, &TNameTemplateBox::ValidityChanged, this, [this](bool AValid) {
    if (!IsApplyRunning()) ButtonDoIt->setEnabled(AValid);
  });
  connect(CheckBoxWindowsNames, &QCheckBox::toggled, this,
          [this] { CatchAtBoundary([this] { CheckBoxWindowsNamesClick(); }); });
  connect(CheckBoxSubfolders, &QCheckBox::toggled, this,
          [this] { CatchAtBoundary([this] { CheckBoxSubfoldersClick(); }); });
  // F5 reads the folder (and its tree) again, for changes the folder watcher does not see.
  auto* rescan = new QShortcut(QKeySequence(Qt::Key_F5), this);
  connect(rescan, &QShortcut::activated, this, [this] { CatchAtBoundary([this] { ReadFiles(); }); });
  // An option reports only becoming selected.
  auto selected = [this](QRadioButton* AButton, void (TFormMain::*AHandler)()) {
    connect(AButton, &QRadioButton::toggled, this, [this, AHandler](bool AOn) {
      UpdateOptionTabStops();
      if (AOn) CatchAtBoundary([this, AHandler] { (this->*AHandler)(); });
    });
  };
  selected(JvRadioButtonEml, &TFormMain::JvRadioButtonEmlClick);
  selected(JvRadioButtonMsg_OxMsg, &TFormMain::JvRadioButtonMsg_OxMsgClick);
  selected(JvRadioButtonMsg_Outlook, &TFormMain::JvRadioButtonMsg_OutlookClick);
  connect(ButtonDoIt, &QPushButton::clicked, this, [this] { ButtonDoItClick(); });
  UpdateOptionTabStops();
  UpdateOutlookOption();
}

void TFormMain::CreateShortcuts() {
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setObjectName(QStringLiteral("ShortcutInfo"));
  connect(help, &QShortcut::activated, this, [this] { CatchAtBoundary([this] { SpeedButton1Click(); }); });
}

void TFormMain::UpdateOptionTabStops() {
  // Of the three options only the selected one is reached with Tab; the arrow keys move between
  // them.
  for (QRadioButton* button : {JvRadioButtonEml, JvRadioButtonMsg_OxMsg, JvRadioButtonMsg_Outlook})
    button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TFormMain::OutlookAvailable() { return extract::IsAutomationServerRegistered(extract::OutlookProgId); }

void TFormMain::UpdateOutlookOption() {
  const bool available = OutlookAvailable();
  if (available == JvRadioButtonMsg_Outlook->isEnabled()) return;
  // The designed hint is kept in a property while the option says why it cannot be chosen.
  static const char* const designedHint = "kavioDesignedHint";
  if (available) {
    JvRadioButtonMsg_Outlook->setToolTip(JvRadioButtonMsg_Outlook->property(designedHint).toString());
  } else {
    JvRadioButtonMsg_Outlook->setProperty(designedHint, JvRadioButtonMsg_Outlook->toolTip());
    // Hints are wrapped at the first showing; one set later is wrapped here.
    JvRadioButtonMsg_Outlook->setToolTip(FShown ? AutoCrLF(OutlookUnavailableHint(), 60) : OutlookUnavailableHint());
  }
  JvRadioButtonMsg_Outlook->setEnabled(available);
}

void TFormMain::JvDirectoryEditSrcEdited() {
  // The count and the scan wait for a pause in typing; the name pane keeps the last folder's
  // rows meanwhile.
  TimerTyping->start();
}

void TFormMain::JvDirectoryEditSrcReturnPressed() {
  if (!TimerTyping->isActive()) return;
  TimerTyping->stop();
  JvDirectoryEditSrcChange();
}

void TFormMain::TimerTypingTimer() {
  // A scan or an apply run in progress first: the typed folder is scanned after it.
  if (IsBusy()) {
    TimerTyping->start();
    return;
  }
  JvDirectoryEditSrcChange();
}

void TFormMain::CheckBoxPreStringClick() { ReadFiles(); }
void TFormMain::CheckBoxAbsenderClick() { ReadFiles(); }
void TFormMain::CheckBoxWindowsNamesClick() { ReadFiles(); }
// The watcher counts the tree or the folder from now on, and the panes show it.
void TFormMain::CheckBoxSubfoldersClick() { JvDirectoryEditSrcChange(); }

void TFormMain::JvRadioButtonEmlClick() {
  FileListBox1->SetMask(rename::MaskOfKind(rename::TMailKind::Eml));
  ReadFiles();
}

void TFormMain::JvRadioButtonMsg_OxMsgClick() {
  FileListBox1->SetMask(rename::MaskOfKind(rename::TMailKind::MsgDirect));
  ReadFiles();
}

void TFormMain::JvRadioButtonMsg_OutlookClick() {
  // Without an automation server (a stored choice, or one set by the program) the direct
  // route reads the same files.
  UpdateOutlookOption();
  if (!OutlookAvailable()) {
    JvRadioButtonMsg_OxMsg->setChecked(true);
    return;
  }
  FileListBox1->SetMask(rename::MaskOfKind(rename::TMailKind::MsgOutlook));
  ReadFiles();
}

void TFormMain::SpeedButton1Click() {
  if (!FFormInfo) FFormInfo = new TFormInfo(this);
  // The info window is a window of its own with a close box only.
  FFormInfo->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint);
  FFormInfo->exec();
}

}  // namespace kavio::app
