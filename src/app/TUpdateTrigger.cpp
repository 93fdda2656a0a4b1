// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TUpdateTrigger.h"

#include "app/MessageDialogs.h"
#include "app/TWindowUpdateHost.h"
#include "components/TLumoInternetUpdate.h"
#include "platform/Tr.h"

#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

namespace kavio::app {

// Members initialise before the body, so FHost already exists when the update component is given a
// reference to it.
TUpdateTrigger::TUpdateTrigger(QToolButton* AButton, QObject* AParent, bool AOnlineUpdate, const QString& AWebAddress)
    : QObject(AParent),
      FButton(AButton),
      FHost(std::make_unique<TWindowUpdateHost>()),
      FOnlineUpdate(AOnlineUpdate),
      FHasWebAddress(!AWebAddress.isEmpty()) {
  setObjectName(QStringLiteral("UpdateTrigger"));
  TimerRightDblClk = new QTimer(this);
  TimerRightDblClk->setObjectName(QStringLiteral("TimerRightDblClk"));
  // Sets the window for the second press: it must come within 1000 ms of the first.
  TimerRightDblClk->setInterval(1000);
  // The timeout only stops the timer, so "timer active" means a qualifying press was seen less
  // than a second ago.
  connect(TimerRightDblClk, &QTimer::timeout, this, [this] { TimerRightDblClkTimer(); });

  LumoInternetUpdate1 = new components::TLumoInternetUpdate(*FHost, this);
  LumoInternetUpdate1->setObjectName(QStringLiteral("LumoInternetUpdate1"));
  // The update folder of the program's web server, when the build names one.
  if (FHasWebAddress) LumoInternetUpdate1->SetWebAddress(AWebAddress);
  LumoInternetUpdate1->WebVersionFileName = QStringLiteral("kavio.ver");
  LumoInternetUpdate1->WebDownloadFileName = QStringLiteral("Kavio.zip");
  LumoInternetUpdate1->ProgramRestart = false;

  // The filter goes on last, because a press reaches both the timer and the update component.
  FButton->installEventFilter(this);
}

TUpdateTrigger::~TUpdateTrigger() = default;

bool TUpdateTrigger::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // A double click arrives as its own event type, so its second press never counts.
  if (AWatched == FButton && AEvent->type() == QEvent::MouseButtonPress)
    SpeedButton1MouseDown(static_cast<QMouseEvent*>(AEvent));
  // The press is never consumed, so the button still gets its own handling.
  return QObject::eventFilter(AWatched, AEvent);
}

void TUpdateTrigger::SpeedButton1MouseDown(QMouseEvent* AEvent) {
  // The right button alone: no other button, no Shift, Ctrl or Alt.
  if (AEvent->buttons() != Qt::RightButton || AEvent->modifiers() != Qt::NoModifier) return;
  // A first press, or one after the window has lapsed, only opens the window. For example, presses
  // at 0 ms and 600 ms go on past this check. A press at 1200 ms starts a new window, because the
  // timer stopped at 1000 ms.
  if (!TimerRightDblClk->isActive()) {
    // The timer is not stopped after a second press, so a third press within the same second asks
    // again.
    TimerRightDblClk->start();
    return;
  }
  // The build flag is checked before the address, so a build without the online update never
  // mentions a missing address.
  if (!FOnlineUpdate) {
    ShowInformation(PackageManagerText());
    return;
  }
  if (!FHasWebAddress) {
    ShowInformation(NoUpdateAddressText());
    return;
  }
  if (Confirm(Tr("TUpdateTrigger", "Soll überprüft werden ob ein Update vorliegt ?")))
    LumoInternetUpdate1->InternetUpdate(FButton);
}

void TUpdateTrigger::TimerRightDblClkTimer() { TimerRightDblClk->stop(); }

}  // namespace kavio::app
