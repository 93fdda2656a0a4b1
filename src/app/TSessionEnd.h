// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings survive the end of the session, not only the closing of the window: SIGTERM (a
// logout, kill) and SIGHUP (the terminal gone) save them and end the program in order, and so
// does the session manager's request to save (commitDataRequest) and the application's end
// (aboutToQuit). Nothing of Qt runs in the signal handler: it writes the signal's number into a
// pipe, and a QSocketNotifier on the other end does the work in the event loop.

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace kavio::app {

class TFormStorage;

class TSessionEnd : public QObject {
 public:
  // One at a time: installs the handlers of SIGTERM and SIGHUP, which the destructor puts back.
  explicit TSessionEnd(TFormStorage& AFormStorage, QObject* AParent = nullptr);
  ~TSessionEnd() override;
  TSessionEnd(const TSessionEnd&) = delete;
  TSessionEnd& operator=(const TSessionEnd&) = delete;

  // Saves the settings now, as the session manager's request does.
  void SaveSettings();

 private:
  static void SignalHandler(int ASignal);
  void SignalArrived();

  TFormStorage& FFormStorage;
  QSocketNotifier* FNotifier = nullptr;
};

}  // namespace kavio::app
