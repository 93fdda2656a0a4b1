// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TFormInfo.h"

#include "app/Dpi.h"
#include "app/Fonts.h"
#include "app/ProgramInfo.h"
#include "platform/Tr.h"

#include <QVBoxLayout>

namespace kavio::app {

TFormInfo::TFormInfo(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("FormInfo"));
  setWindowTitle(QStringLiteral("Info"));
  setFont(TahomaOr(11, 8));
  setSizeGripEnabled(true);
  const TDpi dpi = TDpi::OfPrimaryScreen();
  resize(dpi(467), dpi(493));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setFont(TahomaOr(13, 10));
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(Memo1);
  FormCreate();
}

QString TFormInfo::InfoText() {
  const QString lines[] = {
      QString(),
      Tr("TFormInfo", "Das Programm bearbeitet die Dateieigenschaften von exportierten  "),
      Tr("TFormInfo", "Emaildateien mit den Endungen '.eml' und '.msg'.  "),
      Tr("TFormInfo", "Der Dateiinhalt wird dabei nicht verändert. "),
      QStringLiteral(" "),
      Tr("TFormInfo", "Kavio kann das Dateidatum und die Dateizeit auf den Zeitpunkt des  "),
      Tr("TFormInfo", "Versands der  Email ändern und das Emaildatum kann dem Dateinamen  "),
      Tr("TFormInfo", "mit Jahr, Monat und Tag im Format JJJJMMTT voranstellen.  "),
      Tr("TFormInfo", "Zusätzlich kann der Absender zum Dateinamen hinzugefügt werden. Vor  "),
      Tr("TFormInfo", "der Änderung erscheint eine nochmalige Sicherheitsabfrage. "),
      QStringLiteral(" "),
      Tr("TFormInfo", "Das Quellverzeichnis wird mit einem Klick auf das Ordnerzeichen  "),
      Tr("TFormInfo", "ausgewählt oder kann vom Explorer aus mit Drag und Drop in das Programm  "),
      Tr("TFormInfo", "gezogen werden. "),
      QStringLiteral(" "),
      Tr("TFormInfo", "Mit einem Rechtsklick auf das Verzeichnis können die letzten  "),
      Tr("TFormInfo", "verwendeten Emailquellen direkt eingetragen werden. "),
      QStringLiteral(" "),
      Tr("TFormInfo", "Vor jeder Änderung kann das Programm automatisch ein Backup anlegen,  "),
      Tr("TFormInfo", "z.B. 20141219_171646_EmailBackup.zip "),
      Tr("TFormInfo", "Aktivieren Sie dazu die Option \"Backup erstellen\". "),
      QStringLiteral(" "),
      QStringLiteral(" "),
      QStringLiteral(" "),
      OwnerNotice,
      ContactLine,
  };
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  return text;
}

void TFormInfo::FormCreate() {
  // The text box keeps lines by line feeds.
  Memo1->setPlainText(QString(InfoText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

}  // namespace kavio::app
