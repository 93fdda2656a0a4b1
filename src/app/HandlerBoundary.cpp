// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HandlerBoundary.h"

#include "app/TApplication.h"

namespace kavio::app {

// Must not throw, because CatchAtBoundary calls it from its catch blocks; if showing the report
// throws, the message still reaches the terminal.
void ReportHandlerError(const QString& AMessage) noexcept {
  try {
    if (auto* application = qobject_cast<TApplication*>(QCoreApplication::instance()))
      application->ReportError(AMessage);
    else
      qWarning("%s", qUtf8Printable(AMessage));
  } catch (...) {
    qWarning("%s", qUtf8Printable(AMessage));
  }
}

}  // namespace kavio::app
