// SPDX-License-Identifier: GPL-3.0-or-later
// What the window says after the work and where there is nothing to show: the notice of the
// last apply run or undo (counts, backup, a button that opens the folder) and the text over an
// empty name pane.

#include "app/HandlerBoundary.h"
#include "app/SourceFolder.h"
#include "app/TFileListBox.h"
#include "app/TFormMain.h"
#include "platform/Tr.h"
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

// Counts are written with the grouping of the interface's locale, so 1234 may read "1.234".
QString Number(int ACount) { return UiLocale().toString(ACount); }

// "1 Datei", "1.234 Dateien".
QString FilesText(int ACount) {
  // Only exactly one gets the singular; zero takes the plural, so FilesText(0) gives "0 Dateien".
  return ACount == 1 ? Tr("TFormMainResult", "1 Datei") : Number(ACount) + Tr("TFormMainResult", " Dateien");
}

// "12 Dateien umbenannt, 3 neu datiert, 1 übersprungen": the first count names the files.
QString CountsText(const QList<std::pair<int, QString>>& ACounts) {
  // The first entry is always kept, even at zero, and is the only one that names the files; later
  // zero entries are dropped. For example {{5, "umbenannt"}, {0, "neu datiert"}, {2,
  // "übersprungen"}} gives "5 Dateien umbenannt, 2 übersprungen".
  QStringList parts;
  for (const auto& [count, what] : ACounts) {
    if (count == 0 && !parts.isEmpty()) continue;
    parts.append((parts.isEmpty() ? FilesText(count) : Number(count)) + QLatin1Char(' ') + what);
  }
  return parts.join(QStringLiteral(", "));
}

}  // namespace

QString TFormMain::ApplyResultText(const rename::TApplyResult& AResult) {
  // The comparisons are bools added as 0 or 1, so each file counts toward at most one of the two
  // totals.
  int renamed = 0, redated = 0;
  for (const rename::TApplyFile& file : AResult.Files) {
    renamed += file.Outcome == rename::TApplyOutcome::Renamed;
    redated += file.Outcome == rename::TApplyOutcome::Redated;
  }
  QList<std::pair<int, QString>> counts = {{renamed, Tr("TFormMainResult", "umbenannt")}};
  // When nothing was renamed but something was redated, the renamed entry is dropped so the
  // redated count heads the list and names the files. With 0 renamed, 3 redated and 1 skipped the
  // text starts "3 Dateien neu datiert, 1 übersprungen". With both at zero, "0 Dateien umbenannt"
  // stays first.
  if (renamed == 0 && redated > 0) counts = {};
  counts.append({redated, Tr("TFormMainResult", "neu datiert")});
  counts.append({AResult.SkippedCount(), Tr("TFormMainResult", "übersprungen")});
  const QString backup = AResult.ArchivePath.isEmpty() ? Tr("TFormMainResult", "kein Backup")
                                                       : Tr("TFormMainResult", "Backup: ") + AResult.ArchivePath;
  return CountsText(counts) + QStringLiteral(" — ") + backup;
}

QString TFormMain::UndoResultText(const rename::TUndoResult& AResult) {
  const int skipped = AResult.SkippedCount();
  // Restored files are all files minus the skipped ones. With 4 files and 1 skipped this gives "3
  // Dateien zurückgesetzt, 1 übersprungen".
  return CountsText({{int(AResult.Files.size()) - skipped, Tr("TFormMainResult", "zurückgesetzt")},
                     {skipped, Tr("TFormMainResult", "übersprungen")}});
}

void TFormMain::CreateResultNotice() {
  // The notice is built hidden and stays hidden until ShowResultNotice fills it.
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
  ButtonOpenFolder = new QPushButton(Tr("TFormMainResult", "Ordner ö&ffnen"), PanelResult);
  ButtonOpenFolder->setObjectName(QStringLiteral("ButtonOpenFolder"));
  ButtonOpenFolder->setToolTip(
      Tr("TFormMainResult", "Öffnet den Ordner mit den Mails und dem Backup im Dateimanager."));
  row->addWidget(ButtonOpenFolder);
  ButtonCloseNotice = new QToolButton(PanelResult);
  ButtonCloseNotice->setObjectName(QStringLiteral("ButtonCloseNotice"));
  ButtonCloseNotice->setText(QStringLiteral("×"));
  ButtonCloseNotice->setAutoRaise(true);
  ButtonCloseNotice->setToolTip(Tr("TFormMainResult", "Hinweis schließen"));
  ButtonCloseNotice->setAccessibleName(Tr("TFormMainResult", "Hinweis schließen"));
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
  // The stretches above and below the label centre it vertically in the viewport; the alignment
  // set on the label centres it horizontally.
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
  // An empty folder hides the open button, and the click handler below checks for it again.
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
  // An empty result means no text. UpdateEmptyText hides the label in that case, so it shows only
  // while a folder is named and the pane is empty.
  if (folder.isEmpty() || FileListBox1->count() > 0) return QString();
  const QFileInfo info(folder);
  // The label uses rich text, so the folder is escaped to keep characters such as < or & from
  // being read as markup.
  const QString quoted = Tr("TFormMainResult", "„") + folder.toHtmlEscaped() + Tr("TFormMainResult", "“");
  if (!info.exists()) return Tr("TFormMainResult", "Der Ordner %1 existiert nicht.").arg(quoted);
  if (!info.isDir()) return Tr("TFormMainResult", "%1 ist kein Ordner.").arg(quoted);
  if (!CanListFolder(folder)) return Tr("TFormMainResult", "Der Ordner lässt sich nicht lesen.");
  // The checks run in a fixed order: missing, not a folder, unreadable, and only then the count of
  // the other kind. When the Outlook option is chosen, eml is false, so the pane's kind is given
  // by the direct msg mask.
  const bool eml = JvRadioButtonEml->isChecked();
  const QString mask = rename::MaskOfKind(eml ? rename::TMailKind::Eml : rename::TMailKind::MsgDirect);
  const QString other = rename::MaskOfKind(eml ? rename::TMailKind::MsgDirect : rename::TMailKind::Eml);
  const int others = int(rename::ListMailFiles(folder, other).size());
  if (others == 0) return Tr("TFormMainResult", "Keine %1-Dateien in diesem Ordner.").arg(mask);
  const QString found =
      others == 1 ? Tr("TFormMainResult", "Keine %1-Dateien in diesem Ordner — 1 %2-Datei gefunden.").arg(mask, other)
                  : Tr("TFormMainResult", "Keine %1-Dateien in diesem Ordner — %3 %2-Dateien gefunden.")
                        .arg(mask, other, Number(others));
  // The link's target is the other kind's mask, which LabelEmptyLinkActivated compares against.
  return found + QStringLiteral("<br><a href=\"") + other + QStringLiteral("\">") +
         Tr("TFormMainResult", "%1 anzeigen").arg(other) + QStringLiteral("</a>");
}

void TFormMain::UpdateEmptyText() {
  // Returns when the label has not been created yet.
  if (!LabelEmpty) return;
  const QString text = EmptyPaneText();
  LabelEmpty->setText(text);
  LabelEmpty->setVisible(!text.isEmpty());
}

void TFormMain::LabelEmptyLinkActivated(const QString& ALink) {
  // Any link other than the eml mask selects the direct msg option, never the Outlook one.
  if (ALink == rename::MaskOfKind(rename::TMailKind::Eml))
    JvRadioButtonEml->setChecked(true);
  else
    JvRadioButtonMsg_OxMsg->setChecked(true);
}

}  // namespace kavio::app
