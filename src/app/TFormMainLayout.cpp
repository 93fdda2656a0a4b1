// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls as designed at 96 pixels per inch: positions and sizes relative to
// the parent's inner area, scaled by the screen's DPI.

#include "app/Anchors.h"
#include "app/TCompletionAnimation.h"
#include "app/TFileListBox.h"
#include "app/TFormMain.h"
#include "app/TListPanes.h"
#include "app/TNameTemplateBox.h"
#include "app/TWrapButton.h"
#include "components/TLumoVersionLbl.h"
#include "platform/Tr.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavio::app {

namespace {

constexpr int DesignWidth = 1018;
// The options end at 499, the apply button is 98 wide and 8 from the right edge.
constexpr int MinimumWidth = 499 + 8 + 98 + 8 + 8;
// Below the options at least a few rows of the panes.
constexpr int MinimumPanesHeight = 100;

template <typename T>
T* Named(T* AControl, const char* AName) {
  AControl->setObjectName(QLatin1String(AName));
  return AControl;
}

QFrame* Panel(QWidget* AParent, const char* AName) {
  auto* panel = Named(new QFrame(AParent), AName);
  panel->setFrameShape(QFrame::NoFrame);
  return panel;
}

// The status text over the whole width of the status bar; a text longer than that is cut in its
// middle, so that its start and its end (the percentage of the backup) stay visible. text() is
// the whole text, also for the tooltip.
class TStatusLabel : public QLabel {
 public:
  using QLabel::QLabel;
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
  }
};

}  // namespace

void TFormMain::CreateControls() {
  const TDpi& dpi = FDpi;
  auto place = [&dpi](QWidget* AControl, int ALeft, int ATop, int AWidth, int AHeight) {
    AControl->setGeometry(dpi(ALeft), dpi(ATop), dpi(AWidth), dpi(AHeight));
  };

  auto* form = new QVBoxLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(0);

  // The folder row.
  PanelTop = Panel(this, "PanelTop");
  PanelTop->setFixedHeight(dpi(41));
  form->addWidget(PanelTop);
  auto* top = new QVBoxLayout(PanelTop);
  top->setContentsMargins(0, 0, 0, 0);
  GroupBox4 = Named(new QGroupBox(Tr("TFormMainLayout", "Quellverzeichnis"), PanelTop), "GroupBox4");
  top->addWidget(GroupBox4);
  JvDirectoryEditSrc = Named(new TDirectoryEdit(GroupBox4), "JvDirectoryEditSrc");
  place(JvDirectoryEditSrc, 4, 14, 979, 21);
  SpeedButton1 = Named(new QToolButton(GroupBox4), "SpeedButton1");
  place(SpeedButton1, DesignWidth - 5 - 23, 14, 23, 21);
  SpeedButton1->setFocusPolicy(Qt::NoFocus);
  SpeedButton1->setIcon(QIcon(QStringLiteral(":/kavio/Info.png")));
  SpeedButton1->setIconSize(QSize(dpi(17), dpi(17)));
  auto* folderAnchors = new TRightAnchors(GroupBox4, dpi(DesignWidth));
  folderAnchors->Add(JvDirectoryEditSrc, TRightAnchors::TMode::Stretch);
  folderAnchors->Add(SpeedButton1, TRightAnchors::TMode::StayRight);

  // Options and the list panes.
  PanelCenter = Panel(this, "PanelCenter");
  form->addWidget(PanelCenter, 1);
  auto* center = new QVBoxLayout(PanelCenter);
  center->setContentsMargins(0, 0, 0, 0);
  center->setSpacing(0);
  GroupBox1 = Named(new QGroupBox(Tr("TFormMainLayout", "Optionen"), PanelCenter), "GroupBox1");
  GroupBox1->setFixedHeight(dpi(120));
  center->addWidget(GroupBox1);

  JvGroupBox1 = Named(new QGroupBox(Tr("TFormMainLayout", "Dateinamen ergänzen"), GroupBox1), "JvGroupBox1");
  place(JvGroupBox1, 3, 16, 322, 83);
  CheckBoxPreString =
      Named(new QCheckBox(Tr("TFormMainLayout", "&Jahr, Monat und Tag dem Dateinamen voranstellen"), JvGroupBox1),
            "CheckBoxPreString");
  place(CheckBoxPreString, 2, 16, 303, 17);
  CheckBoxAbsender =
      Named(new QCheckBox(Tr("TFormMainLayout", "den &Absender dem Dateinamen voranstellen"), JvGroupBox1),
            "CheckBoxAbsender");
  place(CheckBoxAbsender, 2, 39, 303, 17);
  CheckBoxBackup = Named(new QCheckBox(Tr("TFormMainLayout", "&Backup erstellen"), JvGroupBox1), "CheckBoxBackup");
  place(CheckBoxBackup, 2, 63, 97, 17);
  CheckBoxBackup->setChecked(true);
  // Beside it: the folder and every folder below it in one run.
  CheckBoxSubfolders =
      Named(new QCheckBox(Tr("TFormMainLayout", "&Unterordner einbeziehen"), JvGroupBox1), "CheckBoxSubfolders");
  place(CheckBoxSubfolders, 110, 63, 195, 17);
  // Below the frame: names fit for FAT, exFAT, NTFS and SMB also on other file systems.
  CheckBoxWindowsNames =
      Named(new QCheckBox(Tr("TFormMainLayout", "Namen auch für Windows-Datenträger tauglich machen"), GroupBox1),
            "CheckBoxWindowsNames");
  place(CheckBoxWindowsNames, 5, 100, 320, 17);

  // The frame only draws border and caption; the three options lie over it, as children of
  // GroupBox1, so that they exclude each other.
  JvRadioGroup1 =
      Named(new QGroupBox(Tr("TFormMainLayout", "berücksichtigte Dateiendung"), GroupBox1), "JvRadioGroup1");
  place(JvRadioGroup1, 331, 16, 168, 83);
  auto option = [&](const QString& ACaption, const char* AName, int ATop, int AWidth) {
    auto* button = Named(new QRadioButton(ACaption, GroupBox1), AName);
    button->setLayoutDirection(Qt::RightToLeft);  // caption to the left of the mark
    place(button, 340, ATop, AWidth, 17);
    return button;
  };
  JvRadioButtonEml = option(QStringLiteral("*.&eml"), "JvRadioButtonEml", 32, 47);
  JvRadioButtonMsg_OxMsg = option(Tr("TFormMainLayout", "*.&msg (direkt)"), "JvRadioButtonMsg_OxMsg", 55, 88);
  JvRadioButtonMsg_Outlook = option(QStringLiteral("*.msg (via &Outlook)"), "JvRadioButtonMsg_Outlook", 78, 115);
  JvRadioButtonEml->setChecked(true);

  ButtonDoIt = Named(new TWrapButton(Tr("TFormMainLayout", "Änderungen durchführen"), GroupBox1), "ButtonDoIt");
  place(ButtonDoIt, DesignWidth - 8 - 98, 16, 98, 98);
  auto* optionAnchors = new TRightAnchors(GroupBox1, dpi(DesignWidth));
  optionAnchors->Add(ButtonDoIt, TRightAnchors::TMode::StayRight);

  LumoVersionLbl1 = Named(new components::TLumoVersionLbl(GroupBox1), "LumoVersionLbl1");
  LumoVersionLbl1->setText(QStringLiteral("LumoVersionLbl1"));
  LumoVersionLbl1->setVisible(false);

  JvGIFAnimator1 = Named(new QLabel(GroupBox1), "JvGIFAnimator1");
  FAnimation = new TCompletionAnimation(JvGIFAnimator1, GroupBox1, ButtonDoIt, this);

  // The name template: its choice among the options, its field and preview below them (only
  // while it is chosen), where they have the width of the window.
  NameTemplateBox1 = new TNameTemplateBox(PanelCenter, GroupBox1);
  place(NameTemplateBox1->CheckBoxNameTemplate, 510, 32, 160, 17);
  NameTemplateBox1->setContentsMargins(dpi(5), dpi(2), dpi(5), dpi(2));
  center->addWidget(NameTemplateBox1);

  Panel1 = Panel(PanelCenter, "Panel1");
  center->addWidget(Panel1, 1);
  Panes = new TListPanes(Panel1, dpi);
  FileListBox1 = Panes->FileListBox1;

  StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
  StatusBar1->setFixedHeight(dpi(19));
  StatusBar1Panel0 = Named(new TStatusLabel(StatusBar1), "StatusBar1Panel0");
  StatusBar1->addWidget(StatusBar1Panel0, 1);
  ButtonRescan = Named(new QToolButton(StatusBar1), "ButtonRescan");
  ButtonRescan->setText(Tr("TFormMainLayout", "Neu einlesen (F5)"));
  ButtonRescan->setToolTip(Tr("TFormMainLayout", "Liest alle Ordner des Baums neu ein."));
  ButtonRescan->setAutoRaise(true);
  ButtonRescan->hide();
  StatusBar1->addPermanentWidget(ButtonRescan);
  CreateResultNotice();
  form->addWidget(PanelResult);
  form->addWidget(StatusBar1);

  // Below this width the options and the apply button would overlap; the least height is what
  // the layout needs.
  setMinimumWidth(dpi(MinimumWidth));
  // The template's legend wraps; it gets the height it needs at the least width, so that the
  // window's least height holds it (the window's layout would count it at one height and lay it
  // out at another).
  QLabel* legend = NameTemplateBox1->LabelTemplateLegend;
  const QMargins boxMargins = NameTemplateBox1->contentsMargins();
  legend->setMinimumHeight(legend->heightForWidth(minimumWidth() - boxMargins.left() - boxMargins.right()));
  QSizePolicy legendPolicy = legend->sizePolicy();
  legendPolicy.setHeightForWidth(false);
  legend->setSizePolicy(legendPolicy);
  Panel1->setMinimumHeight(dpi(MinimumPanesHeight));
  SetAccessibleNames();
}

void TFormMain::SetAccessibleNames() {
  SpeedButton1->setAccessibleName(QStringLiteral("Info"));
  JvDirectoryEditSrc->setAccessibleName(Tr("TFormMainLayout", "Quellverzeichnis"));
  FileListBox1->setAccessibleName(Tr("TFormMainLayout", "Original Dateinamen"));
  Panes->ListBox2->setAccessibleName(Tr("TFormMainLayout", "Original Dateizeiten"));
  Panes->ListBox3->setAccessibleName(Tr("TFormMainLayout", "Geänderte Dateinamen"));
  Panes->ListBox4->setAccessibleName(Tr("TFormMainLayout", "Neue Dateizeiten"));
}

void TFormMain::SetTabOrder() {
  // As the window reads: the folder, the options, the mail kind, the lists, then the button.
  const QList<QWidget*> order = {JvDirectoryEditSrc,
                                 CheckBoxPreString,
                                 CheckBoxAbsender,
                                 CheckBoxBackup,
                                 CheckBoxSubfolders,
                                 CheckBoxWindowsNames,
                                 NameTemplateBox1->CheckBoxNameTemplate,
                                 NameTemplateBox1->EditNameTemplate,
                                 NameTemplateBox1->LabelTemplateLegend,
                                 NameTemplateBox1->LabelTemplateProblem,
                                 NameTemplateBox1->ListTemplatePreview,
                                 JvRadioButtonEml,
                                 JvRadioButtonMsg_OxMsg,
                                 JvRadioButtonMsg_Outlook,
                                 FileListBox1,
                                 Panes->ListBox2,
                                 Panes->ListBox3,
                                 Panes->ListBox4,
                                 ButtonDoIt,
                                 ButtonOpenFolder,
                                 ButtonCloseNotice};
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

}  // namespace kavio::app
