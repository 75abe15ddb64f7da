#pragma once
// A small GIF89a writer (Qt reads GIF but cannot write it): one palette of
// up to 256 colours chosen by median cut over all frames, LZW-coded frames,
// and an endless loop when there is more than one frame.

#include <QByteArray>
#include <QImage>
#include <QVector>

// frames: pictures of one size; delayMs: time each frame is shown. Without
// transparent, alpha is ignored; with it, pixels less than half covered
// are transparent and the others keep their colour (flatten soft edges over
// the background the picture is meant for first). Returns an empty array
// for no frames or frames of other sizes.
QByteArray EncodeGif(const QVector<QImage>& frames, int delayMs, bool transparent = false);
