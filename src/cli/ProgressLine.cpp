// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProgressLine.h"

#include "cli/NameOutput.h"

namespace kavio::cli {

TProgressLine::TProgressLine(QTextStream& AErr, bool AEnabled, int AWidth, TClock AClock)
    : FErr(AErr), FEnabled(AEnabled), FWidth(AWidth), FClock(std::move(AClock)) {
  if (!FClock) FClock = [] { return std::chrono::steady_clock::now(); };
}

void TProgressLine::Show(const QString& AText) {
  if (!FEnabled) return;
  if (AText.isEmpty()) {
    Clear();
    return;
  }
  const auto now = FClock();
  if (FDrawn && now - FLastDraw < Interval) return;
  FDrawn = true;
  FLastDraw = now;
  QString text = EscapedText(AText);
  // One column short of the width: a line that fills the last column makes some terminals wrap.
  if (FWidth > 1 && text.size() > FWidth - 1) text = text.left(FWidth - 2) + QChar(0x2026);
  // "\r", the text, then "erase to the end of the line" (ECMA-48 EL).
  FErr << '\r' << text << "\x1b[K" << Qt::flush;
  FShown = true;
}

void TProgressLine::Clear() {
  if (!FShown) return;
  FErr << "\r\x1b[K" << Qt::flush;
  FShown = false;
}

}  // namespace kavio::cli
