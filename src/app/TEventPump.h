// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Long work on the GUI thread (a scan, the backup, the apply run) calls Pump now and then: the
// window paints its status texts and rows and answers the window manager (a desktop would
// otherwise offer to kill it as "not responding"), but takes no input. Mouse, keyboard, wheel,
// touch and drop events that arrive meanwhile are dropped, so no click made during the work
// lands after it; a modal dialog open meanwhile gets its input as always. Timers run, so the
// callers keep the folder watcher and typed-text scans held back while they are busy.

#include <QElapsedTimer>
#include <QObject>

namespace kavio::app {

class TEventPump : public QObject {
 public:
  explicit TEventPump(QObject* AParent = nullptr);

  // Processes the pending events as told above, at most once per interval.
  void Pump();
  // The same at once.
  void PumpNow();
  // The next Pump processes at once (after a dialog, whose place on the screen is to be
  // repainted without delay).
  void Expire() { FLast.invalidate(); }
  // Whether an input event would be dropped now.
  bool Pumping() const { return FPumping; }
  // The shortest time between two pumps, in ms.
  static constexpr int Interval = 40;

  // Whether an event is user input of the kind dropped while pumping.
  static bool IsUserInput(const QEvent* AEvent);

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  QElapsedTimer FLast;
  bool FPumping = false;
};

}  // namespace kavio::app
