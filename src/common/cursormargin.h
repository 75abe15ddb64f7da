#pragma once
// The height of the visible part of the mouse cursor below its hot spot,
// used to place hint windows just below the pointer.

#include <QByteArray>

class QCursor;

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

// The standard cursor height of the platform.
constexpr int kStandardCursorHeight = 32;

// Counts the rows from the lowest row with a visible pixel up to the top of
// the mask and subtracts the hot spot's y; defaultHeight when the mask
// cannot be read.
int CursorHeightMargin(const CursorMask& mask, int defaultHeight);

// The same for a cursor with a picture of its own (a bitmap cursor or a
// colour picture); the standard shapes have none here and give
// kStandardCursorHeight.
int CursorHeightMargin(const QCursor& cursor);

// The same for the cursor currently shown: the application's override
// cursor, else the cursor of the widget under the pointer.
int CursorHeightMargin();
