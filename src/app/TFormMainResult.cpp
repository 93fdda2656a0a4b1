// SPDX-License-Identifier: GPL-3.0-or-later
// What the window says after the work and where there is nothing to show: the notice of the
// last apply run or undo (counts, backup, a button that opens the folder) and the text over an
// empty name pane.

#include "app/HandlerBoundary.h"
#include "app/SourceFolder.h"
#include "app/TFileListBox.h"
#include "app/TFormMain.h"
#include "rename/FolderListing.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kavio::app {

namespace {

QString Number(int ACount) { return QLocale(QLocale::German).toString(ACount); }

// "1 Datei", "1.234 Dateien".
QString FilesText(int ACount) {
  return ACount == 1 ? QStringLiteral("1 Datei") : Number(ACount) + QStringLiteral(" Dateien");
}

// "12 Dateien umbenannt, 3 neu datiert, 1 übersprungen": the first count names the files.
QString CountsText(const QList<std::pair<int, QString>>& ACounts) {
  QStringList parts;
  for (const auto& [count, what] : ACounts) {
    if (count == 0 && !parts.isEmpty()) continue;
    parts.append((parts.isEmpty() ? FilesText(count) : Number(count)) + QLatin1Char(' ') + what);
  }
  return parts.join(QStringLiteral(", "));
}

}  // namespace

QString TFormMain::ApplyResultText(const rename::TApplyResult& AResult) {
  int renamed = 0, redated = 0;
  for (const rename::TApplyFile& file : AResult.Files) {
    renamed += file.Outcome == rename::TApplyOutcome::Renamed;
    redated += file.Outcome == rename::TApplyOutcome::Redated;
  }
  QList<std::pair<int, QString>> counts = {{renamed, QStringLiteral("umbenannt")}};
  if (renamed == 0 && redated > 0) counts = {};
  counts.append({redated, QStringLiteral("neu datiert")});
  counts.append({AResult.SkippedCount(), QStringLiteral("übersprungen")});
  const QString backup =
      AResult.ArchivePath.isEmpty() ? QStringLiteral("kein Backup") : QStringLiteral("Backup: ") + AResult.ArchivePath;
  return CountsText(counts) + QStringLiteral(" — ") + backup;
}

QString TFormMain::UndoResultText(const rename::TUndoResult& AResult) {
  const int skipped = AResult.SkippedCount();
  return CountsText({{int(AResult.Files.size()) - skipped, QStringLiteral("zurückgesetzt")},
                     {skipped, QStringLiteral("übersprungen")}});
}

void TFormMain::CreateResultNotice() {
  PanelResult = new QFrame(this);
  PanelResult->setObjectName(QStringLiteral("PanelResult"));
  PanelResult->setFrameShape(QFrame::StyledPanel);
  PanelResult->setAutoFillBackground(true);
  PanelResult->setBackgroundRole(QPalette::AlternateBase);
  auto* row = new QHBoxLayout(PanelResult);
  row->setContentsMargins(FDpi(6), FDpi(3), FDpi(3), FDpi(3));
  LabelResult = new QLabel(PanelResult);
  LabelResult->setObjectName(QStringLiteral("LabelResult"));
  LabelResult->setWordWrap(true);
  LabelResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(LabelResult, 1);
  ButtonOpenFolder = new QPushButton(QStringLiteral("Ordner ö&ffnen"), PanelResult);
  ButtonOpenFolder->setObjectName(QStringLiteral("ButtonOpenFolder"));
  ButtonOpenFolder->setToolTip(QStringLiteral("Öffnet den Ordner mit den Mails und dem Backup im Dateimanager."));
  row->addWidget(ButtonOpenFolder);
  ButtonCloseNotice = new QToolButton(PanelResult);
  ButtonCloseNotice->setObjectName(QStringLiteral("ButtonCloseNotice"));
  ButtonCloseNotice->setText(QStringLiteral("×"));
  ButtonCloseNotice->setAutoRaise(true);
  ButtonCloseNotice->setToolTip(QStringLiteral("Hinweis schließen"));
  ButtonCloseNotice->setAccessibleName(QStringLiteral("Hinweis schließen"));
  row->addWidget(ButtonCloseNotice);
  PanelResult->hide();
  connect(ButtonOpenFolder, &QPushButton::clicked, this,
          [this] { CatchAtBoundary([this] { ButtonOpenFolderClick(); }); });
  connect(ButtonCloseNotice, &QToolButton::clicked, this,
          [this] { CatchAtBoundary([this] { ButtonCloseNoticeClick(); }); });

  // The text over the empty name pane, centred; its link chooses the other mail kind.
  LabelEmpty = new QLabel(FileListBox1->viewport());
  LabelEmpty->setObjectName(QStringLiteral("LabelEmpty"));
  LabelEmpty->setAlignment(Qt::AlignCenter);
  LabelEmpty->setWordWrap(true);
  LabelEmpty->setTextFormat(Qt::RichText);
  LabelEmpty->setForegroundRole(QPalette::PlaceholderText);
  LabelEmpty->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  auto* centre = new QVBoxLayout(FileListBox1->viewport());
  centre->addStretch(1);
  centre->addWidget(LabelEmpty);
  centre->addStretch(1);
  LabelEmpty->hide();
  connect(LabelEmpty, &QLabel::linkActivated, this,
          [this](const QString& ALink) { CatchAtBoundary([this, ALink] { LabelEmptyLinkActivated(ALink); }); });
}

void TFormMain::ShowResultNotice(const QString& AText, const QString& AFolder) {
  FNoticeFolder = AFolder;
  LabelResult->setText(AText);
  ButtonOpenFolder->setVisible(!AFolder.isEmpty());
  PanelResult->show();
}

void TFormMain::ButtonOpenFolderClick() {
  if (!FNoticeFolder.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(FNoticeFolder));
}

void TFormMain::ButtonCloseNoticeClick() { PanelResult->hide(); }

void TFormMain::UndoFinished(const rename::TUndoResult& AResult) {
  ShowResultNotice(UndoResultText(AResult), JvDirectoryEditSrc->text());
}

QString TFormMain::EmptyPaneText() const {
  const QString folder = JvDirectoryEditSrc->text();
  if (folder.isEmpty() || FileListBox1->count() > 0) return QString();
  const QFileInfo info(folder);
  const QString quoted = QStringLiteral("„") + folder.toHtmlEscaped() + QStringLiteral("“");
  if (!info.exists()) return QStringLiteral("Der Ordner ") + quoted + QStringLiteral(" existiert nicht.");
  if (!info.isDir()) return quoted + QStringLiteral(" ist kein Ordner.");
  if (!CanListFolder(folder)) return QStringLiteral("Der Ordner lässt sich nicht lesen.");
  const bool eml = JvRadioButtonEml->isChecked();
  const QString mask = rename::MaskOfKind(eml ? rename::TMailKind::Eml : rename::TMailKind::MsgDirect);
  const QString other = rename::MaskOfKind(eml ? rename::TMailKind::MsgDirect : rename::TMailKind::Eml);
  const int others = int(rename::ListMailFiles(folder, other).size());
  const QString none = QStringLiteral("Keine ") + mask + QStringLiteral("-Dateien in diesem Ordner");
  if (others == 0) return none + QLatin1Char('.');
  return none + QStringLiteral(" — ") + Number(others) + QLatin1Char(' ') + other +
         (others == 1 ? QStringLiteral("-Datei") : QStringLiteral("-Dateien")) +
         QStringLiteral(" gefunden.<br><a href=\"") + other + QStringLiteral("\">") + other +
         QStringLiteral(" anzeigen</a>");
}

void TFormMain::UpdateEmptyText() {
  if (!LabelEmpty) return;
  const QString text = EmptyPaneText();
  LabelEmpty->setText(text);
  LabelEmpty->setVisible(!text.isEmpty());
}

void TFormMain::LabelEmptyLinkActivated(const QString& ALink) {
  if (ALink == rename::MaskOfKind(rename::TMailKind::Eml))
    JvRadioButtonEml->setChecked(true);
  else
    JvRadioButtonMsg_OxMsg->setChecked(true);
}

}  // namespace kavio::app
