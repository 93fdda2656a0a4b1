// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TEventPump.h"

#include <QApplication>
#include <QEvent>

namespace kavio::app {

TEventPump::TEventPump(QObject* AParent) : QObject(AParent) {
  // Filtering on the application object lets the pump see every event of every object in the
  // process. When no application exists yet, nothing is installed, and pumping only processes
  // events without dropping input.
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

bool TEventPump::IsUserInput(const QEvent* AEvent) {
  switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

void TEventPump::Pump() {
  // FLast is invalid before the first pump and after Expire, so such a call pumps at once.
  // Otherwise a call within Interval (40 ms) of the last pump's end returns without doing
  // anything.
  if (FLast.isValid() && FLast.elapsed() < Interval) return;
  PumpNow();
}

void TEventPump::PumpNow() {
  // A handler run by processEvents that calls Pump or PumpNow again returns here instead of
  // nesting a second event loop.
  if (FPumping) return;
  FPumping = true;
  // The destructor clears the flag and restarts FLast even when processEvents throws, so the
  // interval counts from the end of a pump.
  struct TReset {
    TEventPump& Pump;
    ~TReset() {
      Pump.FPumping = false;
      Pump.FLast.start();
    }
  } reset{*this};
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool TEventPump::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // A modal dialog opened meanwhile (by a timer's handler) takes input as usual.
  if (FPumping && IsUserInput(AEvent) && !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
    return true;
  return QObject::eventFilter(AWatched, AEvent);
}

}  // namespace kavio::app
