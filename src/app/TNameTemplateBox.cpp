// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TNameTemplateBox.h"
#include "platform/Tr.h"

#include <QVBoxLayout>

namespace kavio::app {

// The legend is built once here and used twice: as the field's accessible description and as the
// text of the label under it.
QString TNameTemplateBox::LegendText() {
  return Tr("TNameTemplateBox",
            "{datum} oder {datum:yyyy-MM-dd_HHmm} (yyyy yy MM dd HH mm ss, - _ . Leerzeichen), {datum-utc:…} in UTC, "
            "{absender}, {adresse}, {empfaenger}, {betreff}, {name} alter Name. Die Endung bleibt erhalten.");
}

TNameTemplateBox::TNameTemplateBox(QWidget* AParent, QWidget* AChoiceParent)
    : QWidget(AParent), FOwnChoice(AChoiceParent == nullptr) {
  setObjectName(QStringLiteral("NameTemplateBox1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // With no choice parent, the check box goes into this box and is added to its layout further
  // down. Otherwise it belongs to AChoiceParent, which places it, and this box never adds it to a
  // layout.
  CheckBoxNameTemplate =
      new QCheckBox(Tr("TNameTemplateBox", "&Eigenes Namensschema"), FOwnChoice ? this : AChoiceParent);
  CheckBoxNameTemplate->setObjectName(QStringLiteral("CheckBoxNameTemplate"));
  EditNameTemplate = new QLineEdit(this);
  EditNameTemplate->setObjectName(QStringLiteral("EditNameTemplate"));
  EditNameTemplate->setAccessibleName(Tr("TNameTemplateBox", "Namensschema"));
  EditNameTemplate->setAccessibleDescription(LegendText());
  EditNameTemplate->setPlaceholderText(rename::TNameTemplate::DefaultText);
  // The field starts with the default template. The same text is the placeholder, so it still
  // shows when the user empties the field.
  EditNameTemplate->setText(rename::TNameTemplate::DefaultText);
  LabelTemplateLegend = new QLabel(LegendText(), this);
  LabelTemplateLegend->setObjectName(QStringLiteral("LabelTemplateLegend"));
  LabelTemplateLegend->setAccessibleName(Tr("TNameTemplateBox", "Platzhalter des Namensschemas"));
  LabelTemplateLegend->setWordWrap(true);
  LabelTemplateLegend->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  LabelTemplateLegend->setFocusPolicy(Qt::TabFocus);
  LabelTemplateLegend->setBuddy(EditNameTemplate);
  LabelTemplateProblem = new QLabel(this);
  LabelTemplateProblem->setObjectName(QStringLiteral("LabelTemplateProblem"));
  LabelTemplateProblem->setAccessibleName(Tr("TNameTemplateBox", "Fehler im Namensschema"));
  LabelTemplateProblem->setStyleSheet(QStringLiteral("color: #b00000"));
  LabelTemplateProblem->setWordWrap(true);
  LabelTemplateProblem->setFocusPolicy(Qt::TabFocus);
  ListTemplatePreview = new QListWidget(this);
  ListTemplatePreview->setObjectName(QStringLiteral("ListTemplatePreview"));
  ListTemplatePreview->setAccessibleName(Tr("TNameTemplateBox", "Vorschau der neuen Namen"));
  ListTemplatePreview->setFocusPolicy(Qt::StrongFocus);
  // The preview is capped at six line heights of the box's font.
  ListTemplatePreview->setMaximumHeight(6 * fontMetrics().height());
  if (FOwnChoice) layout->addWidget(CheckBoxNameTemplate);
  for (QWidget* widget : std::initializer_list<QWidget*>{EditNameTemplate, LabelTemplateLegend, LabelTemplateProblem,
                                                         ListTemplatePreview})
    layout->addWidget(widget);
  // The tab chain starts at the check box even when the check box sits in another parent, so the
  // keyboard goes from the choice straight into the field.
  setTabOrder(CheckBoxNameTemplate, EditNameTemplate);
  setTabOrder(EditNameTemplate, LabelTemplateLegend);
  setTabOrder(LabelTemplateLegend, LabelTemplateProblem);
  setTabOrder(LabelTemplateProblem, ListTemplatePreview);

  // This single-shot timer debounces typing. Each keystroke restarts its 400 ms, so typing three
  // characters 100 ms apart fires it once, 400 ms after the third. It emits Changed only if the
  // template is valid at that moment.
  FPause = new QTimer(this);
  FPause->setSingleShot(true);
  FPause->setInterval(400);
  connect(FPause, &QTimer::timeout, this, [this] {
    if (IsValid()) Q_EMIT Changed();
  });
  // Check runs on every keystroke, so the problem label and ValidityChanged follow at once. The
  // pause starts only while the template is used, because an unused template changes no names.
  connect(EditNameTemplate, &QLineEdit::textChanged, this, [this] {
    Check();
    if (IsUsed()) FPause->start();
  });
  // A toggle asks for a scan at once. Stopping a pending pause keeps a second Changed from
  // following it.
  connect(CheckBoxNameTemplate, &QCheckBox::toggled, this, [this] {
    Check();
    FPause->stop();
    if (IsValid()) Q_EMIT Changed();
  });
  // FValid starts true. A new box starts with the check box unchecked, so IsValid() is also true
  // and this first Check emits nothing.
  Check();
}

// With textChanged blocked, setting the text by program starts no pause and emits no Changed.
// Check still updates FTemplate and may emit ValidityChanged.
void TNameTemplateBox::SetTemplateText(const QString& AText) {
  const QSignalBlocker blocker(EditNameTemplate);
  EditNameTemplate->setText(AText);
  Check();
}

void TNameTemplateBox::SetUsed(bool AUsed) {
  const QSignalBlocker blocker(CheckBoxNameTemplate);
  CheckBoxNameTemplate->setChecked(AUsed);
  Check();
}

void TNameTemplateBox::Check() {
  QString problem;
  // The text is parsed even while the template is unused. FTemplate is then ready the moment the
  // box is checked, and Template() hides it until then.
  const auto parsed = rename::TNameTemplate::Parse(EditNameTemplate->text(), &problem);
  FTemplate = parsed ? std::make_shared<const rename::TNameTemplate>(*parsed) : nullptr;
  const bool used = IsUsed();
  // The choice opens the field: unused, only the check box takes room from the panes.
  EditNameTemplate->setVisible(used);
  LabelTemplateLegend->setVisible(used);
  ListTemplatePreview->setVisible(used);
  // When the check box lives elsewhere, the whole box hides while unused, so only the check box
  // takes room.
  if (!FOwnChoice) setVisible(used);
  LabelTemplateProblem->setText(used ? problem : QString());
  LabelTemplateProblem->setVisible(used && !problem.isEmpty());
  EditNameTemplate->setStyleSheet(used && !problem.isEmpty() ? QStringLiteral("border: 1px solid #b00000") : QString());
  // ValidityChanged fires only on a change of IsValid(), not on every keystroke.
  if (IsValid() != FValid) {
    FValid = IsValid();
    Q_EMIT ValidityChanged(FValid);
  }
}

void TNameTemplateBox::Applied() {
  // Template() is null when the template is unused or invalid. A run without a valid used template
  // therefore leaves the remembered text as it was.
  if (Template()) FLastApplied = TemplateText();
}

QList<rename::TNameTemplatePtr> TNameTemplateBox::Previous() const {
  // The list is empty when nothing was applied yet, or when the used valid template has the same
  // text as the last applied one. A stored text that no longer parses also gives an empty list.
  if (FLastApplied.isEmpty() || (Template() && FLastApplied == TemplateText())) return {};
  const auto parsed = rename::TNameTemplate::Parse(FLastApplied);
  if (!parsed) return {};
  return {std::make_shared<const rename::TNameTemplate>(*parsed)};
}

void TNameTemplateBox::ShowPreview(const QList<rename::TPreviewRow>& ARows) {
  ListTemplatePreview->clear();
  // The number of rows is capped at PreviewRows: a scan of 12 rows shows its first 5.
  for (qsizetype i = 0; i < ARows.size() && i < PreviewRows; ++i)
    ListTemplatePreview->addItem(ARows[i].OldName + QStringLiteral("  →  ") + ARows[i].NewName);
}

}  // namespace kavio::app
