// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Anchors.h"

#include <QEvent>

namespace kavio::app {

// The parent is also the QObject parent, so these anchors are deleted with the widget they watch.
TRightAnchors::TRightAnchors(QWidget* AParent, int ADesignWidth)
    : QObject(AParent), FParent(AParent), FDesignWidth(ADesignWidth) {
  AParent->installEventFilter(this);
}

void TRightAnchors::Add(QWidget* AControl, TMode AMode) {
  const QRect r = AControl->geometry();
  // The gap is to the designed right edge: design width 400, a control at x 300 of width 80 gives
  // 20.
  FEntries.append({AControl, AMode, FDesignWidth - r.x() - r.width()});
  Apply();
}

void TRightAnchors::Apply() {
  const int width = FParent->width();
  for (const TEntry& entry : FEntries) {
    // QPointer turns null once a control is deleted.
    if (!entry.Control) continue;
    QRect r = entry.Control->geometry();
    // At parent width 500 a stretching control keeps x 300 and becomes 180 wide; one staying right
    // moves its left edge to 400.
    if (entry.Mode == TMode::Stretch)
      r.setWidth(std::max(0, width - entry.RightGap - r.x()));
    else
      r.moveLeft(width - entry.RightGap - r.width());
    entry.Control->setGeometry(r);
  }
}

bool TRightAnchors::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == FParent && AEvent->type() == QEvent::Resize) Apply();
  // False lets the resize still reach the parent.
  return false;
}

}  // namespace kavio::app
