// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The busy state of a run that changes files (the apply run, taking a run back), left however
// the operation ends: the running flag, the window's busy hook, the emptied status text.

#include "report/Reporter.h"

#include <QString>
#include <functional>

namespace kavio::rename {

class TBusyGuard {
 public:
  TBusyGuard(bool& ARunning, const std::function<void(bool)>& ABusy, report::IReporter& AReporter)
      : FRunning(ARunning), FBusy(ABusy), FReporter(AReporter) {
    FRunning = true;
    if (FBusy) FBusy(true);
  }
  ~TBusyGuard() {
    FRunning = false;
    try {
      if (FBusy) FBusy(false);
      FReporter.Status(QString());
    } catch (...) {  // an error of a hook must not replace the one that ends the operation
    }
  }
  TBusyGuard(const TBusyGuard&) = delete;
  TBusyGuard& operator=(const TBusyGuard&) = delete;

 private:
  bool& FRunning;
  const std::function<void(bool)>& FBusy;
  report::IReporter& FReporter;
};

}  // namespace kavio::rename
