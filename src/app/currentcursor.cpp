#include "app/currentcursor.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <memory>

#if defined(Q_OS_WIN)

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// The bits of a 1-bit bitmap as a bottom-up device-independent bitmap;
// nothing when it is not 1 bit per pixel or cannot be read.
std::optional<CursorMask> ReadMaskBitmap(HBITMAP bitmap, int hotSpotY) {
  BITMAP header{};
  if (!bitmap || GetObject(bitmap, static_cast<int>(sizeof header), &header) == 0)
    return std::nullopt;
  if (header.bmBitsPixel != 1 || header.bmWidth <= 0 || header.bmHeight <= 0 ||
      header.bmWidth > kLargestCursor || header.bmHeight > 2 * kLargestCursor) {
    return std::nullopt;
  }
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = header.bmWidth;
  info.header.biHeight = header.bmHeight;  // positive: rows from the bottom up
  info.header.biPlanes = 1;
  info.header.biBitCount = 1;
  info.header.biCompression = BI_RGB;

  CursorMask mask;
  mask.width = header.bmWidth;
  mask.height = header.bmHeight;
  mask.hotSpotY = hotSpotY;
  mask.bits.resize(qsizetype{CursorMaskRowBytes(mask.width)} * mask.height);
  HDC screen = GetDC(nullptr);
  if (!screen) return std::nullopt;
  const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(mask.height), mask.bits.data(),
                             reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != mask.height) return std::nullopt;
  return mask;
}

}  // namespace

std::optional<CursorMask> CurrentCursorMask() {
  HCURSOR cursor = GetCursor();
  if (!cursor) return std::nullopt;
  ICONINFO icon{};
  if (!GetIconInfo(cursor, &icon)) return std::nullopt;
  const std::optional<CursorMask> mask =
      ReadMaskBitmap(icon.hbmMask, static_cast<int>(icon.yHotspot));
  // GetIconInfo hands out copies of the cursor's bitmaps: ours to free.
  if (icon.hbmMask) DeleteObject(icon.hbmMask);
  if (icon.hbmColor) DeleteObject(icon.hbmColor);
  return mask;
}

#elif QT_CONFIG(xcb)

#include <xcb/xfixes.h>

namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The reply to `cookie`, or nothing; an error is taken here so that it does
// not reach the toolkit's event queue as an unhandled X error.
template <typename T, typename Cookie, typename ReplyOf>
Reply<T> TakeReply(xcb_connection_t* connection, Cookie cookie, ReplyOf replyOf) {
  xcb_generic_error_t* error = nullptr;
  Reply<T> reply(replyOf(connection, cookie, &error));
  std::free(error);
  return reply;
}

// The server's cursor image is ARGB, 32 bits a pixel, rows from the top.
std::optional<CursorMask> MaskOfImage(const xcb_xfixes_get_cursor_image_reply_t& image) {
  const qsizetype pixels = qsizetype{image.width} * image.height;
  if (pixels == 0 || xcb_xfixes_get_cursor_image_cursor_image_length(&image) < pixels) {
    return std::nullopt;
  }
  const QImage picture(
      reinterpret_cast<const uchar*>(xcb_xfixes_get_cursor_image_cursor_image(&image)), image.width,
      image.height, qsizetype{image.width} * 4, QImage::Format_ARGB32_Premultiplied);
  return PictureMask(picture, image.yhot);
}

}  // namespace

std::optional<CursorMask> CurrentCursorMask() {
  const auto* x11 =
      qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return std::nullopt;
  const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
  if (!xfixes || !xfixes->present) return std::nullopt;
  // The server takes XFixes requests from a client only after it has been
  // told the version the client speaks; both requests go out before either
  // answer is awaited.
  const xcb_xfixes_query_version_cookie_t versionCookie =
      xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION);
  const xcb_xfixes_get_cursor_image_cookie_t imageCookie = xcb_xfixes_get_cursor_image(connection);
  const auto version = TakeReply<xcb_xfixes_query_version_reply_t>(connection, versionCookie,
                                                                   xcb_xfixes_query_version_reply);
  const auto image = TakeReply<xcb_xfixes_get_cursor_image_reply_t>(
      connection, imageCookie, xcb_xfixes_get_cursor_image_reply);
  if (!version || version->major_version < 1 || !image) return std::nullopt;
  return MaskOfImage(*image);
}

#else

std::optional<CursorMask> CurrentCursorMask() { return std::nullopt; }

#endif
