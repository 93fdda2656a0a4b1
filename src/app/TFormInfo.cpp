// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TFormInfo.h"

#include "app/Dpi.h"
#include "app/Fonts.h"
#include "app/ProgramInfo.h"
#include "platform/Tr.h"

#include <QFontMetrics>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

namespace kavio::app {

TFormInfo::TFormInfo(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("FormInfo"));
  setWindowTitle(QStringLiteral("Info"));
  setFont(TahomaOr(11, 8));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setFont(TahomaOr(13, 10));
  // Text wraps at the box's width, but with both scroll bars off an overflow would be hidden; that
  // is why the window is sized from the text below.
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(Memo1);
  // The text must be in place before it is measured.
  FormCreate();
  // As designed, or larger where a larger font needs it: the box has no scroll bars, so every
  // line must fit unwrapped and all lines together.
  const TDpi dpi = TDpi::OfPrimaryScreen();
  const QFontMetrics metrics(Memo1->font());
  // InfoText ends every line with CR LF, and these become LF, so the split yields 27 parts: the 26
  // lines and an empty one after the last feed.
  const QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
  int widest = 0;
  // The width in pixels of the widest line, measured in the box's own font rather than the
  // dialog's.
  for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
  // Both sides count frame width and document margin (rounded up), plus 2 pixels. For example,
  // frame 1 and margin 4 give 2*(1+4)+2 = 12.
  const int frame = 2 * (Memo1->frameWidth() + qCeil(Memo1->document()->documentMargin())) + 2;
  // A line of the text box is a little taller than the font's line spacing: two lines to spare.
  resize(std::max(dpi(467), widest + frame + metrics.averageCharWidth()),
         std::max(dpi(493), int(lines.size() + 2) * (metrics.lineSpacing() + 1) + frame));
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
  // The last line gets its CR LF too, so the text ends in a line break.
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  return text;
}

void TFormInfo::FormCreate() {
  // The text box keeps lines by line feeds.
  Memo1->setPlainText(QString(InfoText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

}  // namespace kavio::app
