/*
 * Brings each added picture to one size and to ARGB32 with its mask colour cut out, so that a cell
 * can be handed out as stored or painted over the background.
 */
#include "app/imagelist.h"

#include <QPainter>

// Sizes below 1 become 1, since AppendStripCells divides by them.
TImageList::TImageList(int width, int height, QColor background)
    : FWidth(qMax(1, width)), FHeight(qMax(1, height)), FBackground(background) {}

int TImageList::AddMasked(const QImage& cell, QRgb transparent) {
  QImage image = cell.convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) image = QImage(FWidth, FHeight, QImage::Format_ARGB32);
  // Fast scaling only repeats or drops pixels; smooth scaling would blend the mask colour into
  // shades that the comparison below misses.
  if (image.size() != QSize(FWidth, FHeight))
    image = image.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  // A fully transparent mask colour (a cell cut beyond its strip) masks
  // nothing more than what is transparent already.
  if (qAlpha(transparent) != 0) {
    // With 0xFFFF00FF the key is 0x00FF00FF, so a half-transparent 0x80FF00FF pixel matches too.
    const QRgb key = transparent & RGB_MASK;
    for (int y = 0; y < image.height(); ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        if ((line[x] & RGB_MASK) == key) line[x] = 0;
      }
    }
  }
  FCells.append(image);
  return FCells.size() - 1;
}

QImage TImageList::Image(int index) const {
  if (index < 0 || index >= FCells.size()) return QImage();
  if (!FBackground.isValid()) return FCells[index];
  QImage drawn(FWidth, FHeight, QImage::Format_ARGB32);
  drawn.fill(FBackground);
  QPainter painter(&drawn);
  painter.drawImage(0, 0, FCells[index]);
  return drawn;
}

QPixmap TImageList::Pixmap(int index) const {
  const QImage image = Image(index);
  return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

void TImageList::Clear() { FCells.clear(); }
