#include "wm_frame_extents.hpp"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The four numbers left, right, top, bottom of the window's frame extents, when set.
std::optional<QMargins> readExtents(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t extents) {
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
      nullptr));
  if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
      xcb_get_property_value_length(reply.get()) != 16)
    return std::nullopt;
  const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

// Whether the window manager names frame extents among what it supports (asked once: a window
// manager is not replaced under a running program often enough to ask again).
bool extentsSupported(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t extents) {
  const xcb_atom_t supported = atomNamed(connection, "_NET_SUPPORTED");
  if (supported == XCB_ATOM_NONE) return false;
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096),
      nullptr));
  if (!reply || reply->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  for (int i = 0; i < count; ++i)
    if (atoms[i] == extents) return true;
  return false;
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
  Reply<xcb_get_geometry_reply_t> reply(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
  return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

}  // namespace

std::optional<QMargins> WmFrameExtents(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  if (handle == nullptr) return std::nullopt;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return handle->frameMargins();
  const auto id = static_cast<xcb_window_t>(handle->winId());
  static const xcb_atom_t extents = atomNamed(connection, "_NET_FRAME_EXTENTS");
  if (extents == XCB_ATOM_NONE) return handle->frameMargins();
  if (auto published = readExtents(connection, id, extents)) return published;
  static const bool supported = extentsSupported(connection, rootOf(connection, id), extents);
  // The window system's own answer is read off the window tree, and while the frame is being
  // built it can be half made (margins below zero, or all on one side): where the window
  // manager publishes the frame, only its word counts.
  if (supported) return std::nullopt;
  return handle->frameMargins();
}
