// SPDX-License-Identifier: GPL-3.0-or-later
// The hints of the main window, as designed, and their wrapping at the first showing.

#include "app/AutoCrLF.h"
#include "app/TFormMain.h"
#include "platform/Tr.h"

#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>

namespace kavio::app {

namespace {

// How long a hint stays, for every hint of the program.
constexpr int HintHideMs = 10000;

// Pairs a control's Qt object name with its hint text, which stays untranslated here and is
// translated only when SetDesignedHints sets it.
struct THint {
  const char* Control;
  const char* Text;
};

// Entries are found by object name, so a renamed control loses its hint silently; an entry whose
// name matches no child widget is skipped.
const THint DesignedHints[] = {
    {"SpeedButton1", QT_TRANSLATE_NOOP("TFormMainHints", "Informationen zum Programm (F1)")},
    {"JvDirectoryEditSrc",
     QT_TRANSLATE_NOOP(
         "TFormMainHints",
         "Wählen Sie das Verzeichnis, in dem die exportierten Emails liegen. Es kann auch mit der Maus vom Explorer "
         "ein "
         "Verzeichnis oder eine Datei \"hineingezogen\" werden. Mit der rechten Maustaste können Sie bisher verwendete "
         "Verzeichnisse auswählen.")},
    {"CheckBoxPreString", QT_TRANSLATE_NOOP("TFormMainHints",
                                            "Sie können dem Dateinamen das Datum in der Form JJJJMMTT_ voranstellen "
                                            "oder diese Markierung wieder entfernen.")},
    {"CheckBoxAbsender",
     QT_TRANSLATE_NOOP(
         "TFormMainHints",
         "Der Absendername wird vor dem Dateinamen eingefügt. Falls kein Absendername eingetragen ist, wird die "
         "Emailadresse verwendet.")},
    {"CheckBoxWindowsNames",
     QT_TRANSLATE_NOOP(
         "TFormMainHints",
         "Die neuen Namen werden so gebildet, dass sie auch auf USB-Sticks (FAT, exFAT), NTFS-Laufwerken und "
         "Windows-Freigaben gültig sind: Zeichen wie : ? * \" < > | \\ im Absender werden zu \"_\". Auf solchen "
         "Datenträgern gilt das immer.")},
    {"CheckBoxSubfolders",
     QT_TRANSLATE_NOOP(
         "TFormMainHints",
         "Die Mails aller Ordner unter dem gewählten Verzeichnis werden mit bearbeitet, jede in ihrem Ordner. "
         "Versteckte Ordner, Verknüpfungen und andere Datenträger werden nicht durchsucht. Es entstehen ein Backup "
         "und ein Rückgängig-Schritt für alle Ordner zusammen. F5 liest die Ordner neu ein.")},
    {"CheckBoxBackup",
     QT_TRANSLATE_NOOP(
         "TFormMainHints",
         "Es wird vor jeder Änderung ein Backup aller Emails in einer ZIP-Datei im aktuellen Verzeichnis erstellt.")},
    {"JvRadioGroup1",
     QT_TRANSLATE_NOOP("TFormMainHints",
                       "Wählen Sie aus, ob Dateien mit der Endung *.eml oder *.msg bearbeitet werden.")},
    {"JvRadioButtonEml",
     QT_TRANSLATE_NOOP("TFormMainHints",
                       "Die Datei liegt im Standard-EML-Format vor und wird direkt eingelesen und interpretiert.")},
    {"JvRadioButtonMsg_OxMsg",
     QT_TRANSLATE_NOOP(
         "TFormMainHints",
         "Die Datei liegt im Microsoft-Format vor und wird direkt eingelesen und interpretiert (wenn sich Microsoft an "
         "die eigenen Vorgaben hält).")},
    {"JvRadioButtonMsg_Outlook",
     QT_TRANSLATE_NOOP(
         "TFormMainHints",
         "Die Datei liegt im Microsoft-Format vor und wird über Outlook eingelesen und interpretiert (Sie können eine "
         "Aufforderung bekommen, dem Programm für 10 Minuten den Zugriff auf Outlook zu erlauben).")},
    {"ButtonDoIt", QT_TRANSLATE_NOOP("TFormMainHints",
                                     "Starten der Änderung. Das Dateidatum und evtl. der Dateiname werden geändert.")},
    {"FileListBox1", QT_TRANSLATE_NOOP("TFormMainHints", "Liste mit den noch unveränderten Dateinamen.")},
    {"ListBox2", QT_TRANSLATE_NOOP("TFormMainHints", "Liste mit den noch unveränderten Zeiten.")},
    {"ListBox3", QT_TRANSLATE_NOOP("TFormMainHints", "Liste mit den evtl. veränderten Dateinamen.")},
    {"ListBox4", QT_TRANSLATE_NOOP("TFormMainHints", "Liste mit den neuen Zeiten.")},
};

// Shows a wrapped hint without its carriage returns: the lines of a hint are joined by LF CR,
// and Qt would draw each CR as a blank at the start of the next line.
class THintShower : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Any event that is not a tooltip request, any watched object that is not a widget, and any hint
  // without a CR (one not wrapped yet) go on to Qt's own tooltip handling.
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    auto* control = qobject_cast<QWidget*>(AWatched);
    if (AEvent->type() != QEvent::ToolTip || !control || !control->toolTip().contains(QLatin1Char('\r'))) return false;
    const auto* help = static_cast<QHelpEvent*>(AEvent);
    // Only a copy loses its CRs; the stored tooltip keeps them, so the filter catches it again the
    // next time. Passing the control and its duration keeps the HintHideMs hold time set per
    // control.
    QToolTip::showText(help->globalPos(), QString(control->toolTip()).remove(QLatin1Char('\r')), control, {},
                       control->toolTipDuration());
    // Consuming the event keeps Qt from also showing its own tooltip, with the CRs drawn as
    // blanks.
    return true;
  }
};

}  // namespace

void TFormMain::SetDesignedHints() {
  // One filter serves every control; it is parented to the window, so it lives as long as the
  // window does.
  auto* shower = new THintShower(this);
  for (const THint& hint : DesignedHints) {
    // findChild searches all descendants, so controls inside group boxes and panels are found too;
    // this works only while their object names stay equal to the designer names.
    if (auto* control = findChild<QWidget*>(QLatin1String(hint.Control))) {
      control->setToolTip(Tr("TFormMainHints", hint.Text));
      control->setToolTipDuration(HintHideMs);
      // The filter is installed on every control that has a designed hint, because any of them may
      // carry CRs once WrapHints has run.
      control->installEventFilter(shower);
    }
  }
}

// Covers every descendant with a hint, including one set before the first showing, such as the
// disabled Outlook option's. A hint set later has to be wrapped where it is set, as
// UpdateOutlookOption does when FShown is true.
void TFormMain::WrapHints() {
  // Only controls with a window of their own are wrapped; the info button is drawn by its
  // parent on the original platform, so its hint keeps its one line.
  for (QWidget* control : findChildren<QWidget*>()) {
    if (control == SpeedButton1 || control->toolTip().isEmpty()) continue;
    // Uses the same width of 60 as UpdateOutlookOption, so all hints wrap alike; the CRs that
    // AutoCrLF inserts are what THintShower looks for.
    control->setToolTip(AutoCrLF(control->toolTip(), 60));
  }
}

}  // namespace kavio::app
