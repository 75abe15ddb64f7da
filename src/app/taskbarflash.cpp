/*
 * Draws attention to a window in two ways: the toolkit's alert and, on the xcb platform, the
 * urgency bit in the window's WM_HINTS property. The bit is changed by reading the whole property,
 * altering one flag and writing everything back. Flash gives a window an event filter that drops
 * the bit on activation, and a dynamic property on the window remembers that the filter exists.
 */
#include "app/taskbarflash.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace taskbar {

namespace {

#if QT_CONFIG(xcb)

// ICCCM WM_HINTS: nine 32-bit fields, the first the flags.
constexpr uint32_t kHintsFields = 9;
// Bit 8 of the flags field: flags of 1 become 257 when the hint is set and 1 again when it is
// cleared.
constexpr uint32_t kUrgencyHint = 1u << 8;

// Null without an application object or when it does not run on X11, so callers test the result
// before use.
xcb_connection_t* Connection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

// The window's hints, all fields zero when it has none.
bool ReadHints(xcb_connection_t* connection, xcb_window_t window, uint32_t (&hints)[kHintsFields]) {
  // Zeroed first because a short reply fills only part of the array, while SetUrgency writes all
  // nine fields back.
  std::fill(std::begin(hints), std::end(hints), 0);
  xcb_generic_error_t* error = nullptr;
  const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS,
                                              XCB_ATOM_WM_HINTS, 0, kHintsFields),
                             &error));
  // The caller owns both the error and the reply; freeing a null error does nothing.
  std::free(error);
  if (!reply) return false;
  // The length comes in bytes: a full property of 36 bytes gives 9 fields, an absent one gives 0
  // and still counts as read.
  const int fields = xcb_get_property_value_length(reply.get()) / 4;
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  for (int i = 0; i < fields && i < static_cast<int>(kHintsFields); ++i) hints[i] = values[i];
  return true;
}

void SetUrgency(QWidget* window, bool urgent) {
  xcb_connection_t* connection = Connection();
  // Asking a widget for winId creates a native window if it has none, so one without a handle is
  // left alone.
  if (!connection || !window->windowHandle()) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  uint32_t hints[kHintsFields];
  ReadHints(connection, id, hints);
  const uint32_t flags = urgent ? hints[0] | kUrgencyHint : hints[0] & ~kUrgencyHint;
  if (flags == hints[0]) return;
  hints[0] = flags;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS,
                      32, kHintsFields, hints);
  // Requests wait in the connection's buffer; the flush sends this one now.
  xcb_flush(connection);
}

// Takes the hint away once the user has come to the window.
class TUrgencyClearer : public QObject {
 public:
  // The window is the parent, so the filter is destroyed with it.
  explicit TUrgencyClearer(QWidget* window) : QObject(window) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) SetUrgency(static_cast<QWidget*>(watched), false);
    return false;
  }
};

#endif

}  // namespace

void Flash(QWidget* window) {
  if (!window) return;
  // 0: until the window is activated (a time would stop the flashing).
  QApplication::alert(window, 0);
#if QT_CONFIG(xcb)
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  static constexpr char kWatched[] = "taskbarFlashWatched";
  // Without this mark, repeated calls would pile up one more filter each time.
  if (!window->property(kWatched).toBool()) {
    new TUrgencyClearer(window);
    window->setProperty(kWatched, true);
  }
  SetUrgency(window, true);
#endif
}

bool HasUrgencyHint(QWidget* window) {
#if QT_CONFIG(xcb)
  xcb_connection_t* connection = Connection();
  if (!window || !connection || QGuiApplication::platformName() != QLatin1String("xcb"))
    return false;
  uint32_t hints[kHintsFields];
  return ReadHints(connection, static_cast<xcb_window_t>(window->winId()), hints) &&
         (hints[0] & kUrgencyHint) != 0;
#else
  (void)window;
  return false;
#endif
}

}  // namespace taskbar
