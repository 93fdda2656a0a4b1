// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The choice "Eigenes Namensschema" beside the two name options: a check box, the field for the
// template with its legend, the reason when the template is not valid, and the new names of the
// first rows. Every part is reachable by keyboard and has an accessible name. The box only
// checks and shows; the window decides what a change starts.

#include "rename/NameTemplate.h"
#include "rename/PreviewScan.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QWidget>

namespace kavio::app {

class TNameTemplateBox : public QWidget {
  Q_OBJECT

 public:
  // AChoiceParent, when given, holds the check box (the window places it among its options);
  // else the check box is the first row of the box. Unused, the box itself is hidden then.
  explicit TNameTemplateBox(QWidget* AParent = nullptr, QWidget* AChoiceParent = nullptr);

  // The legend under the field.
  static QString LegendText();
  // How many rows the preview shows.
  static constexpr int PreviewRows = 5;

  void SetTemplateText(const QString& AText);
  QString TemplateText() const { return EditNameTemplate->text(); }
  void SetUsed(bool AUsed);
  bool IsUsed() const { return CheckBoxNameTemplate->isChecked(); }

  // Whether the apply run may start: the template is not used, or it is valid.
  bool IsValid() const { return !IsUsed() || FTemplate != nullptr; }
  // The template when it is used and valid; none otherwise.
  rename::TNameTemplatePtr Template() const { return IsUsed() ? FTemplate : nullptr; }
  // Why the template is not valid; empty when it is.
  QString Problem() const { return LabelTemplateProblem->text(); }

  // The template of the last apply run that used one; names it made are read back also after the
  // template or the choice changed. Kept in Kavio.ini.
  void SetLastApplied(const QString& AText) { FLastApplied = AText; }
  const QString& LastApplied() const { return FLastApplied; }
  // An apply run has run with the current choice.
  void Applied();
  // The templates whose names are read back: the last applied one, unless it is the current one.
  QList<rename::TNameTemplatePtr> Previous() const;

  // Shows the new names of the first rows of a scan ("alt  →  neu").
  void ShowPreview(const QList<rename::TPreviewRow>& ARows);

  QCheckBox* CheckBoxNameTemplate;
  QLineEdit* EditNameTemplate;
  QLabel* LabelTemplateLegend;
  QLabel* LabelTemplateProblem;
  QListWidget* ListTemplatePreview;

 Q_SIGNALS:
  // The choice or a valid template changed (after a short pause in typing): time for a scan.
  void Changed();
  // The template became valid or not valid (at once, while typing).
  void ValidityChanged(bool AValid);

 private:
  void Check();
  rename::TNameTemplatePtr FTemplate;
  QTimer* FPause;
  QString FLastApplied;
  bool FOwnChoice;     // the check box is a row of the box
  bool FValid = true;  // IsValid() as last told
};

}  // namespace kavio::app
