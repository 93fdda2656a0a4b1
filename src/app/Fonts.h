// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's fonts: Tahoma at a pixel height where it is installed, otherwise the desktop's
// sans-serif at the matching point size. The sizes are designed for the desktop's standard font
// of 9 points; a larger application font (the desktop's setting, or -font) makes them larger by
// the same ratio, never smaller.

#include <QFont>

namespace kavio::app {

// The designed font, grown with the application font.
QFont TahomaOr(int APixels, int APoints);

// The designed font as it is at the standard size.
QFont DesignedTahomaOr(int APixels, int APoints);

// How much wider than ADesigned AFont sets text (at least 1): the factor by which sizes designed
// for ADesigned grow so that texts keep their room.
double TextGrowth(const QFont& AFont, const QFont& ADesigned);

}  // namespace kavio::app
