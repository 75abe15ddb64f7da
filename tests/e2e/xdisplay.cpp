/*
 * Drives an X display through function pointers looked up with dlsym when the object is made, so
 * neither the headers nor the libraries are needed to build. The constructor loads the libraries,
 * binds every function and then connects; a failure at any of these steps leaves Dpy null and a
 * text in FProblem. The input methods send fake events and then sync, so events reach the server
 * in call order before the method returns. Screenshot copies the root window into a QImage that
 * owns its pixels.
 */
#include "xdisplay.h"

#include <dlfcn.h>

#include <QByteArray>
#include <QThread>
#include <cstdint>

namespace {
// The few X types the test touches, as the X headers define them.
using Display = void;
using Window = unsigned long;
using KeySym = unsigned long;
using KeyCode = unsigned char;
// Left incomplete, since it is only passed around by pointer; the fields needed are read through
// XImageHead.
struct XImage;
using XGetImageFn = XImage* (*)(Display*, Window, int, int, unsigned, unsigned, unsigned long, int);
constexpr int kZPixmap = 2;
constexpr unsigned long kAllPlanes = ~0UL;

// The leading members of XImage up to the function table.
struct XImageHead {
  // Order and types must match Xlib's own struct, because Screenshot casts an XImage pointer to
  // this one. Inserting or reordering a member would make it read the wrong fields.
  int width, height;
  int xoffset;
  int format;
  char* data;
  int byte_order;
  int bitmap_unit;
  int bitmap_bit_order;
  int bitmap_pad;
  int depth;
  int bytes_per_line;
  int bits_per_pixel;
};
}  // namespace

// Holds the library handles, the connection and the bound functions. Keeping it in the source file
// spares the header the X types.
struct TXDisplay::TApi {
  void* X11 = nullptr;
  void* Xtst = nullptr;
  Display* Dpy = nullptr;

  Display* (*OpenDisplay)(const char*) = nullptr;
  int (*CloseDisplay)(Display*) = nullptr;
  int (*Flush)(Display*) = nullptr;
  int (*Sync)(Display*, int) = nullptr;
  KeySym (*StringToKeysym)(const char*) = nullptr;
  KeyCode (*KeysymToKeycode)(Display*, KeySym) = nullptr;
  Window (*DefaultRootWindow)(Display*) = nullptr;
  int (*DisplayWidth)(Display*, int) = nullptr;
  int (*DisplayHeight)(Display*, int) = nullptr;
  XGetImageFn GetImage = nullptr;
  unsigned long (*GetPixel)(XImage*, int, int) = nullptr;
  int (*DestroyImage)(XImage*) = nullptr;
  int (*Free)(void*) = nullptr;
  int (*FakeKeyEvent)(Display*, unsigned, int, unsigned long) = nullptr;
  int (*FakeButtonEvent)(Display*, unsigned, int, unsigned long) = nullptr;
  int (*FakeMotionEvent)(Display*, int, int, int, unsigned long) = nullptr;

  // Casts the looked-up symbol to the type of the pointer it fills, so that member's declaration
  // must match the real function's signature; the compiler can't check it. False means the library
  // has no such symbol.
  template <typename F>
  bool Bind(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
  }
};

TXDisplay::TXDisplay(const QString& name) : FApi(std::make_unique<TApi>()) {
  TApi& a = *FApi;
  a.X11 = dlopen("libX11.so.6", RTLD_NOW);
  a.Xtst = dlopen("libXtst.so.6", RTLD_NOW);
  if (!a.X11 || !a.Xtst) {
    FProblem = "libX11.so.6 or libXtst.so.6 is missing";
    return;
  }
  // The chain stops at the first missing name, leaving the later pointers null. That is harmless
  // to IsOpen(), as no connection is tried then.
  const bool bound =
      a.Bind(a.X11, "XOpenDisplay", a.OpenDisplay) &&
      a.Bind(a.X11, "XCloseDisplay", a.CloseDisplay) && a.Bind(a.X11, "XFlush", a.Flush) &&
      a.Bind(a.X11, "XSync", a.Sync) && a.Bind(a.X11, "XStringToKeysym", a.StringToKeysym) &&
      a.Bind(a.X11, "XKeysymToKeycode", a.KeysymToKeycode) &&
      a.Bind(a.X11, "XDefaultRootWindow", a.DefaultRootWindow) &&
      a.Bind(a.X11, "XDisplayWidth", a.DisplayWidth) &&
      a.Bind(a.X11, "XDisplayHeight", a.DisplayHeight) && a.Bind(a.X11, "XGetImage", a.GetImage) &&
      a.Bind(a.X11, "XGetPixel", a.GetPixel) && a.Bind(a.X11, "XDestroyImage", a.DestroyImage) &&
      a.Bind(a.X11, "XFree", a.Free) && a.Bind(a.Xtst, "XTestFakeKeyEvent", a.FakeKeyEvent) &&
      a.Bind(a.Xtst, "XTestFakeButtonEvent", a.FakeButtonEvent) &&
      a.Bind(a.Xtst, "XTestFakeMotionEvent", a.FakeMotionEvent);
  if (!bound) {
    FProblem = "the X libraries lack a function the test needs";
    return;
  }
  // This buffer must outlive the loop below, because wanted points into it. An empty name becomes
  // a null pointer, which makes XOpenDisplay use DISPLAY.
  const QByteArray displayName = name.toLocal8Bit();
  const char* wanted = name.isEmpty() ? nullptr : displayName.constData();
  // A busy server may refuse a connection for a moment (programs of the
  // previous test still closing theirs): a named display gets a few
  // seconds before it counts as missing.
  const bool named = wanted || qEnvironmentVariableIsSet("DISPLAY");
  // Fifty tries with 100 ms between them give about five seconds. With neither a name nor DISPLAY
  // there is nothing to wait for, so one try is enough.
  for (int attempt = 0; attempt < (named ? 50 : 1); ++attempt) {
    a.Dpy = a.OpenDisplay(wanted);
    if (a.Dpy) return;
    QThread::msleep(100);
  }
  FProblem = "no X display (DISPLAY is not set or not reachable)";
}

TXDisplay::~TXDisplay() {
  if (FApi->Dpy) FApi->CloseDisplay(FApi->Dpy);
  // The libraries stay loaded: X keeps callbacks in them until exit.
}

bool TXDisplay::IsOpen() const { return FApi->Dpy != nullptr; }

void TXDisplay::Key(const char* keyName) {
  if (!IsOpen()) return;
  TApi& a = *FApi;
  const KeyCode code = a.KeysymToKeycode(a.Dpy, a.StringToKeysym(keyName));
  // Code 0 means that the keyboard map has no key for this name, and nothing is pressed.
  if (code == 0) return;
  a.FakeKeyEvent(a.Dpy, code, 1, 0);
  a.FakeKeyEvent(a.Dpy, code, 0, 0);
  // Waits until the server has handled both events; the 0 keeps events already queued for this
  // client.
  a.Sync(a.Dpy, 0);
}

void TXDisplay::Type(const QString& text) {
  for (const QChar c : text) {
    // The limit of 128 keeps out letters and digits beyond ASCII, which have no branch here.
    // Characters without a branch are skipped silently.
    if (c.isLetterOrNumber() && c.unicode() < 128) {
      if (c.isUpper()) {
        TApi& a = *FApi;
        // A key code names a physical key, not a letter case, so "A" is sent as Shift down, "a"
        // down and up, Shift up. Without the release, the following characters would be shifted
        // too.
        const KeyCode shift = a.KeysymToKeycode(a.Dpy, a.StringToKeysym("Shift_L"));
        a.FakeKeyEvent(a.Dpy, shift, 1, 0);
        Key(QString(c.toLower()).toLatin1().constData());
        a.FakeKeyEvent(a.Dpy, shift, 0, 0);
        a.Sync(a.Dpy, 0);
      } else {
        Key(QString(c).toLatin1().constData());
      }
    } else if (c == ' ') {
      Key("space");
    } else if (c == '.') {
      Key("period");
    } else if (c == '-') {
      Key("minus");
    }
  }
}

void TXDisplay::Click(int x, int y) {
  if (!IsOpen()) return;
  TApi& a = *FApi;
  // The pointer has to move first, since button events carry no position of their own. Screen -1
  // stands for the one the pointer is on, and the last argument 0 asks for no delay.
  a.FakeMotionEvent(a.Dpy, -1, x, y, 0);
  a.FakeButtonEvent(a.Dpy, 1, 1, 0);
  a.FakeButtonEvent(a.Dpy, 1, 0, 0);
  a.Sync(a.Dpy, 0);
}

void TXDisplay::RightClick(int x, int y) {
  if (!IsOpen()) return;
  TApi& a = *FApi;
  a.FakeMotionEvent(a.Dpy, -1, x, y, 0);
  // Button 3 is the right one in X's numbering; otherwise the steps are those of Click.
  a.FakeButtonEvent(a.Dpy, 3, 1, 0);
  a.FakeButtonEvent(a.Dpy, 3, 0, 0);
  a.Sync(a.Dpy, 0);
}

QImage TXDisplay::Screenshot() {
  if (!IsOpen()) return {};
  TApi& a = *FApi;
  const int width = a.DisplayWidth(a.Dpy, 0);
  const int height = a.DisplayHeight(a.Dpy, 0);
  XImage* image = a.GetImage(a.Dpy, a.DefaultRootWindow(a.Dpy), 0, 0, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), kAllPlanes, kZPixmap);
  if (!image) return {};
  const auto* head = reinterpret_cast<const XImageHead*>(image);
  QImage shot;
  // With 32 bits a pixel the rows can be taken over whole, using the image's own bytes_per_line.
  // The QImage made here only borrows that memory, so copy() must come before DestroyImage frees
  // it.
  if (head->bits_per_pixel == 32) {
    shot = QImage(reinterpret_cast<const uchar*>(head->data), head->width, head->height,
                  head->bytes_per_line, QImage::Format_RGB32)
               .copy();
  } else {
    // Other layouts are read pixel by pixel, which is slower but leaves the unpacking to Xlib. The
    // alpha byte is set to 0xFF, as Format_RGB32 expects.
    shot = QImage(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        shot.setPixel(x, y, static_cast<QRgb>(a.GetPixel(image, x, y)) | 0xFF000000u);
  }
  a.DestroyImage(image);
  return shot;
}
