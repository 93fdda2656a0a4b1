// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TListBox.h"

#include <QScopedValueRollback>

namespace kavio::app {

// Each mouse and key event runs the base handler inside AsUserInput, so selection changes it
// causes find InUserInput() true; changes the program makes outside such events find it false.
template <typename THandler>
void TListBox::AsUserInput(THandler AHandler) {
  // A counter that is restored on leaving, even by an exception, so nested handling keeps the mark
  // until the outermost event ends.
  QScopedValueRollback<int> input(FUserInput, FUserInput + 1);
  AHandler();
}

void TListBox::mousePressEvent(QMouseEvent* AEvent) {
  AsUserInput([&] { QListWidget::mousePressEvent(AEvent); });
}
void TListBox::mouseMoveEvent(QMouseEvent* AEvent) {
  AsUserInput([&] { QListWidget::mouseMoveEvent(AEvent); });
}
void TListBox::mouseReleaseEvent(QMouseEvent* AEvent) {
  AsUserInput([&] { QListWidget::mouseReleaseEvent(AEvent); });
}
void TListBox::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  AsUserInput([&] { QListWidget::mouseDoubleClickEvent(AEvent); });
}
void TListBox::keyPressEvent(QKeyEvent* AEvent) {
  AsUserInput([&] { QListWidget::keyPressEvent(AEvent); });
}

}  // namespace kavio::app
