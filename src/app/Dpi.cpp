// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Dpi.h"

#include <QGuiApplication>
#include <QScreen>

namespace kavio::app {

TDpi TDpi::OfPrimaryScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen or a positive DPI sizes stay as designed; 144 logical DPI gives a factor of
  // 1.5.
  if (!screen || screen->logicalDotsPerInchY() <= 0) return TDpi(1.0);
  return TDpi(screen->logicalDotsPerInchY() / 96.0);
}

}  // namespace kavio::app
