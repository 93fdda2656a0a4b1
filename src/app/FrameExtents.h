// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame a window manager draws around a top-level window, as the window manager announces
// it on the window (_NET_FRAME_EXTENTS, EWMH). Qt reads the frame from the window tree once
// after reparenting; a window manager that frames in two steps (openbox makes a 1x1 frame and
// then sizes it) can leave Qt with margins that make no frame at all. The announced extents are
// what the placement falls back on then.

#include <QMargins>
#include <optional>

class QWidget;

namespace kavio::app {

// The extents in the window's logical pixels; none off X11, before the window is shown, or
// while no window manager has set them.
std::optional<QMargins> NetFrameExtents(const QWidget& AWindow);

}  // namespace kavio::app
