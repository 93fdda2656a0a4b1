// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TApplication.h"

#include "app/MessageDialogs.h"
#include "app/TKavioStyle.h"
#include "platform/Error.h"
#include "platform/Tr.h"

#include <exception>

namespace kavio::app {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setStyle(new TKavioStyle());  // the application owns the style
}

QString TApplication::ErrorReportText(const QString& AMessage) {
  return Tr("TApplication", "Im Programm ist ein Fehler aufgetreten:\n\n") + AMessage +
         Tr("TApplication", "\n\nSoll das Programm weiterlaufen? Mit „Nein“ wird es beendet.");
}

void TApplication::ReportError(const QString& AMessage) {
  // Yes is the default, so closing the report keeps the program running.
  const TMsgDlgBtn answer =
      MessageDlg(ErrorReportText(AMessage), TMsgDlgType::Error, {TMsgDlgBtn::Yes, TMsgDlgBtn::No}, TMsgDlgBtn::Yes);
  // QCoreApplication::exit asks the event loop to end with status 1; it does not stop the program
  // at once.
  if (answer == TMsgDlgBtn::No) exit(1);
}

// Whatever escapes the delivery of an event is caught here, so it never propagates out of the
// event loop.
bool TApplication::notify(QObject* AReceiver, QEvent* AEvent) {
  try {
    return QApplication::notify(AReceiver, AEvent);
  } catch (const platform::TError& e) {
    ReportError(e.Report());
  } catch (const std::exception& e) {
    ReportError(QString::fromUtf8(e.what()));
  } catch (...) {
    ReportError(Tr("TApplication", "Unbekannter Fehler"));
  }
  // Reached only after a caught error; the event then counts as not handled.
  return false;
}

}  // namespace kavio::app
