// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one progress line of a long run on a terminal's stderr: drawn over itself with "\r",
// redrawn at most ten times a second, cleared before anything else is written to the terminal
// and at the end. When stderr is not a terminal it writes nothing at all.

#include <QString>
#include <QTextStream>
#include <chrono>
#include <functional>

namespace kavio::cli {

class TProgressLine {
 public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;

  // The shortest time between two drawings.
  static constexpr std::chrono::milliseconds Interval{100};

  // AEnabled: stderr is a terminal. AWidth: its columns; the text is cut to fit one line.
  TProgressLine(QTextStream& AErr, bool AEnabled, int AWidth = 80, TClock AClock = {});
  ~TProgressLine() { Clear(); }
  TProgressLine(const TProgressLine&) = delete;
  TProgressLine& operator=(const TProgressLine&) = delete;

  // Shows AText (control characters escaped), unless the line was drawn less than Interval ago;
  // an empty text clears the line.
  void Show(const QString& AText);
  // Removes the line from the terminal, when it is there.
  void Clear();

  bool Enabled() const { return FEnabled; }

 private:
  QTextStream& FErr;
  bool FEnabled;
  int FWidth;
  TClock FClock;
  bool FShown = false;
  bool FDrawn = false;  // drawn at least once: FLastDraw is set
  std::chrono::steady_clock::time_point FLastDraw;
};

}  // namespace kavio::cli
