#pragma once
// The height of the visible part of the mouse cursor below its hot spot,
// used to place hint windows just below the pointer.

#include <QByteArray>

class QCursor;
class QImage;

// A cursor's mask bitmap as the system hands it out: 1-bit pixels, rows
// from the bottom of the picture up, each row padded to a multiple of 32
// bits. A monochrome cursor's mask is twice as high as wide: the AND mask
// on top (the last bytes) and the XOR mask below it. In the AND mask a set
// bit is transparent.
struct CursorMask {
  QByteArray bits;
  int width = 0;
  int height = 0;
  int hotSpotY = 0;
};

// Bytes of one row of a cursor mask `width` pixels wide.
constexpr int CursorMaskRowBytes(int width) { return (width + 31) / 32 * 4; }

// Cursors are small; a larger size is a broken mask, not a cursor.
constexpr int kLargestCursor = 1024;

// The standard cursor height of the platform.
constexpr int kStandardCursorHeight = 32;

// Counts the rows from the lowest row with a visible pixel up to the top of
// the mask and subtracts the hot spot's y; defaultHeight when the mask
// cannot be read.
int CursorHeightMargin(const CursorMask& mask, int defaultHeight);

// The mask of a colour cursor picture: its transparent pixels are the set
// bits of the AND mask. An empty or oversized picture gives an empty mask.
CursorMask PictureMask(const QImage& picture, int hotSpotY);

// The same for a cursor with a picture of its own (a bitmap cursor or a
// colour picture); the standard shapes have none here and give
// kStandardCursorHeight.
int CursorHeightMargin(const QCursor& cursor);

// The same for the cursor the system shows now (see currentcursor.h);
// kStandardCursorHeight where the platform has no cursor to read
// (offscreen) or reading it fails.
int CursorHeightMargin();
