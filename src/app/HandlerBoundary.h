// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every handler of the window catches at its own boundary: no error unwinds through a Qt signal
// emission or a timer. What a handler does not handle itself goes to the application's error
// report: an error of ours with its German text, any other exception as a fault of the program
// with its own message.

#include "platform/Error.h"
#include "platform/Tr.h"

#include <QString>
#include <exception>

namespace kavio::app {

// The application's error report (TApplication::ReportError); a warning on the terminal when
// the application object is not ours.
void ReportHandlerError(const QString& AMessage) noexcept;

template <typename THandler>
void CatchAtBoundary(THandler&& AHandler) noexcept {
  try {
    AHandler();
  } catch (const platform::TError& e) {
    ReportHandlerError(e.Report());
  } catch (const std::exception& e) {
    ReportHandlerError(QString::fromUtf8(e.what()));
  } catch (...) {
    ReportHandlerError(Tr("HandlerBoundary", "Unbekannter Fehler"));
  }
}

}  // namespace kavio::app
