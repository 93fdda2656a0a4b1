// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FrameExtents.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kavio::app {

namespace {

// xcb replies are allocated with malloc, so TReply frees them on every return path.
struct TFreeReply {
  void operator()(void* AReply) const { std::free(AReply); }  // NOLINT(cppcoreguidelines-no-malloc)
};
template <typename T>
using TReply = std::unique_ptr<T, TFreeReply>;

}  // namespace

std::optional<QMargins> NetFrameExtents(const QWidget& AWindow) {
  // There is no X11 interface on other platforms such as Wayland or offscreen, and the result is
  // then empty.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  // Only a shown top-level window with a native handle has an X window whose property can be read.
  if (!x11 || !AWindow.isWindow() || !AWindow.windowHandle() || !AWindow.isVisible()) return std::nullopt;
  xcb_connection_t* connection = x11->connection();
  if (!connection) return std::nullopt;
  static constexpr char Name[] = "_NET_FRAME_EXTENTS";
  const TReply<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(Name), Name), nullptr));
  if (!atom || atom->atom == XCB_ATOM_NONE) return std::nullopt;
  const TReply<xcb_get_property_reply_t> property(xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, static_cast<xcb_window_t>(AWindow.winId()), atom->atom, XCB_ATOM_CARDINAL, 0, 4),
      nullptr));
  // Anything but exactly four 32-bit values (16 bytes) is refused.
  if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) != 16) return std::nullopt;
  std::uint32_t extents[4];  // left, right, top, bottom in device pixels
  std::memcpy(extents, xcb_get_property_value(property.get()), sizeof extents);
  const double ratio = AWindow.devicePixelRatioF() > 0 ? AWindow.devicePixelRatioF() : 1.0;
  const auto logical = [ratio](std::uint32_t AValue) { return int(std::lround(AValue / ratio)); };
  // X stores left, right, top, bottom while QMargins takes left, top, right, bottom; at a ratio of
  // 2, 8 device pixels become 4.
  return QMargins(logical(extents[0]), logical(extents[2]), logical(extents[1]), logical(extents[3]));
}

}  // namespace kavio::app
