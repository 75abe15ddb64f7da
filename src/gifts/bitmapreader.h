#pragma once
// A quick reader of the uncompressed 24- and 32-bit bitmaps the gift
// pictures are, so that thousands of them load in a few milliseconds; any
// other file is left to Qt's image readers.

#include <QByteArray>
#include <QImage>

// The picture of bytes when they are an uncompressed 24- or 32-bit bitmap
// of sane size whose pixels all lie inside bytes; a null image otherwise.
QImage ReadPlainBitmap(const QByteArray& bytes);
