// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The update check of the window: two right presses on the info button less than a second
// apart ask whether to look for a newer version; on Yes the update component runs. A build
// without the online update (the CMake option KAVIO_ONLINE_UPDATE off, as for distribution
// packages) answers the two presses by pointing to the package manager and downloads nothing.

#include "KavioVersion.h"
#include "platform/Tr.h"

#include <QObject>
#include <memory>

#ifndef KAVIO_ONLINE_UPDATE
#define KAVIO_ONLINE_UPDATE 1
#endif

class QMouseEvent;
class QTimer;
class QToolButton;

namespace kavio::components {
class TLumoInternetUpdate;
}

namespace kavio::app {

class TWindowUpdateHost;

class TUpdateTrigger : public QObject {
 public:
  static constexpr bool OnlineUpdateBuilt = KAVIO_ONLINE_UPDATE != 0;
  // The answer of a build without the online update.
  static QString PackageManagerText() {
    return Tr("TUpdateTrigger", "Kavio wird über die Paketverwaltung aktualisiert.");
  }
  // The answer of a build with the online update but without an update address.
  static QString NoUpdateAddressText() {
    return Tr("TUpdateTrigger", "Für diese Fassung von Kavio ist keine Update-Adresse eingerichtet.");
  }

  // Watches AButton's presses; a child of AParent (the window). AWebAddress is the update folder
  // (host and path); empty, the two presses say that none is configured.
  TUpdateTrigger(QToolButton* AButton, QObject* AParent, bool AOnlineUpdate = OnlineUpdateBuilt,
                 const QString& AWebAddress = QStringLiteral(KAVIO_UPDATE_URL));
  ~TUpdateTrigger() override;

  void SpeedButton1MouseDown(QMouseEvent* AEvent);
  void TimerRightDblClkTimer();
  TWindowUpdateHost& Host() { return *FHost; }

  QTimer* TimerRightDblClk = nullptr;
  components::TLumoInternetUpdate* LumoInternetUpdate1 = nullptr;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  QToolButton* FButton;
  std::unique_ptr<TWindowUpdateHost> FHost;
  bool FOnlineUpdate;
  bool FHasWebAddress;
};

}  // namespace kavio::app
