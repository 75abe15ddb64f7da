/*
 * Draws small pictures with QPainter, mostly on transparent premultiplied canvases and with
 * measures taken as fractions of the requested size. Badges fill an outline from ShapePath, and
 * the tiles put a fitted emoji over a coloured ground; both return a new image, while
 * PaintWarmBackground paints into the caller's. Strip is the last step for keyed output: it passes
 * its cells through FlattenForMask, after which no partial alpha is left. The text drawing relies
 * on Qt's font system, so a QGuiApplication must exist first.
 */
#include "painting.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>

namespace paint {

namespace {

const QColor kTilePalette[] = {
    QColor(142, 196, 240), QColor(250, 214, 150), QColor(246, 178, 160), QColor(164, 222, 190),
    QColor(200, 182, 238), QColor(238, 206, 160), QColor(244, 170, 196), QColor(140, 214, 222),
};

// Wraps round the eight colours, so index 9 gives entry 1 and callers can number their tiles
// without a limit.
QColor TileColor(int index) { return kTilePalette[index % std::size(kTilePalette)]; }

// Finds the smallest rectangle holding the pixels with alpha above 8, so a faint antialiasing haze
// does not widen it. Rows are read as QRgb, which requires a 32-bit format with alpha.
QRect OpaqueBounds(const QImage& image) {
  // The bounds start inverted, so the first hit sets all four; right still at -1 after the scan
  // means that nothing was hit, and a null rectangle is returned.
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) > 8) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

QImage Canvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QFont CjkFont(int pixelSize, bool bold) {
  QFont font("WenQuanYi Zen Hei");
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

// Draws the glyph large, crops it to its visible pixels and scales the crop, so the margins of the
// font do not affect size or centring. Visible pixels of 120x100 fitted into 28 become 28x23,
// placed at x 0 and y 2.
QImage Emoji(const QString& text, int size) {
  QImage big = Canvas(220, 220);
  {
    // The block ends this painter before the pixels of big are read and copied.
    QPainter p(&big);
    QFont font("Noto Color Emoji");
    font.setPixelSize(109);
    p.setFont(font);
    p.drawText(big.rect(), Qt::AlignCenter, text);
  }
  const QRect bounds = OpaqueBounds(big);
  QImage fitted = Canvas(size, size);
  // Text that leaves no visible pixel gives a fully transparent square of the requested size.
  if (bounds.isEmpty()) return fitted;
  const QImage scaled =
      big.copy(bounds).scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter p(&fitted);
  p.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
  return fitted;
}

QImage FlattenForMask(const QImage& picture, QColor matte) {
  // Straight alpha is needed here: mix multiplies by the alpha itself, and premultiplied channels
  // would be multiplied twice and come out too dark.
  const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
  QImage flat(source.size(), QImage::Format_RGB32);
  for (int y = 0; y < source.height(); ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    QRgb* out = reinterpret_cast<QRgb*>(flat.scanLine(y));
    for (int x = 0; x < source.width(); ++x) {
      const int a = qAlpha(in[x]);
      if (a < 128) {
        out[x] = kKey;
        continue;
      }
      // Adding 127 before the division rounds to nearest. A channel of 200 at alpha 128 over a
      // matte of 255 gives (25600 + 32385 + 127) / 255 = 227.
      auto mix = [a](int c, int m) { return (c * a + m * (255 - a) + 127) / 255; };
      QRgb c = qRgb(mix(qRed(in[x]), matte.red()), mix(qGreen(in[x]), matte.green()),
                    mix(qBlue(in[x]), matte.blue()));
      // An opaque magenta pixel of the drawing would otherwise turn transparent, so it moves one
      // step off the key.
      if (c == kKey) c = qRgb(254, 0, 254);
      out[x] = c;
    }
  }
  // The bottom-left pixel is the cell's transparent colour: keep it the key.
  flat.setPixel(0, flat.height() - 1, kKey);
  return flat;
}

// Needs at least one cell and a positive column count. The first cell sets the grid size, so the
// others must match it or they overlap their neighbours or leave gaps.
QImage Strip(const QVector<QImage>& cells, int columns, QColor matte) {
  const int w = cells.front().width(), h = cells.front().height();
  // Rounds up: 7 cells in 4 columns give (7 + 3) / 4 = 2 rows, and the unused eighth place keeps
  // the key colour from the fill.
  const int rows = (int(cells.size()) + columns - 1) / columns;
  QImage strip(w * columns, h * rows, QImage::Format_RGB32);
  strip.fill(kKey);
  QPainter p(&strip);
  for (int i = 0; i < cells.size(); ++i)
    p.drawImage((i % columns) * w, (i / columns) * h, FlattenForMask(cells[i], matte));
  return strip;
}

// Outlines are written as fractions of the box, with y growing downwards, and at() maps them to
// its position and size. Coin and Round share one circle; Badge adds what tells them apart.
QPainterPath ShapePath(Shape shape, const QRectF& r) {
  QPainterPath path;
  const double l = r.left(), t = r.top(), w = r.width(), h = r.height();
  auto at = [&](double fx, double fy) { return QPointF(l + fx * w, t + fy * h); };
  switch (shape) {
    case Shape::Gem:
      path.moveTo(at(0.22, 0.1));
      path.lineTo(at(0.78, 0.1));
      path.lineTo(at(1.0, 0.38));
      path.lineTo(at(0.5, 0.98));
      path.lineTo(at(0.0, 0.38));
      path.closeSubpath();
      break;
    case Shape::Shield:
      path.moveTo(at(0.5, 0.02));
      path.cubicTo(at(0.7, 0.12), at(0.85, 0.14), at(0.98, 0.12));
      path.cubicTo(at(1.0, 0.55), at(0.85, 0.82), at(0.5, 0.99));
      path.cubicTo(at(0.15, 0.82), at(0.0, 0.55), at(0.02, 0.12));
      path.cubicTo(at(0.15, 0.14), at(0.3, 0.12), at(0.5, 0.02));
      path.closeSubpath();
      break;
    case Shape::Coin:
    case Shape::Round:
      path.addEllipse(r.adjusted(w * 0.02, h * 0.02, -w * 0.02, -h * 0.02));
      break;
    case Shape::Star: {
      for (int i = 0; i < 10; ++i) {
        // Ten points alternate between the outer and inner radius, 36 degrees apart, starting
        // straight up. The centre sits at 0.54 because the lower tips reach less far than the top
        // one: the star spans about 0.04 to 0.94 in height.
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = (i % 2 == 0) ? 0.5 : 0.24;
        const QPointF point = at(0.5 + radius * std::cos(angle), 0.54 + radius * std::sin(angle));
        i == 0 ? path.moveTo(point) : path.lineTo(point);
      }
      path.closeSubpath();
      break;
    }
    case Shape::Crown:
      path.moveTo(at(0.04, 0.28));
      path.lineTo(at(0.28, 0.5));
      path.lineTo(at(0.5, 0.12));
      path.lineTo(at(0.72, 0.5));
      path.lineTo(at(0.96, 0.28));
      path.lineTo(at(0.86, 0.9));
      path.lineTo(at(0.14, 0.9));
      path.closeSubpath();
      break;
    case Shape::Heart:
      path.moveTo(at(0.5, 0.95));
      // Some control points lie outside the box, but the curve itself stays within it, about 0.09
      // from the left edge at its widest.
      path.cubicTo(at(0.1, 0.7), at(-0.05, 0.35), at(0.22, 0.12));
      path.cubicTo(at(0.36, 0.02), at(0.48, 0.12), at(0.5, 0.25));
      path.cubicTo(at(0.52, 0.12), at(0.64, 0.02), at(0.78, 0.12));
      path.cubicTo(at(1.05, 0.35), at(0.9, 0.7), at(0.5, 0.95));
      path.closeSubpath();
      break;
  }
  return path;
}

// Layers go from back to front: filled outline, extras for coin and crown, glint, then glyph, so
// the glint never covers the glyph.
QImage Badge(const BadgeStyle& style, int size, int frame) {
  QImage image = Canvas(size, size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(0.5, 0.5, size - 1.0, size - 1.0);
  const QPainterPath path = ShapePath(style.shape, box);
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  fill.setColorAt(0, style.light);
  fill.setColorAt(1, style.dark);
  p.setPen(QPen(style.dark.darker(150), size / 16.0));
  p.setBrush(fill);
  p.drawPath(path);
  if (style.shape == Shape::Coin) {
    p.setPen(QPen(style.light.lighter(130), size / 16.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box.adjusted(size * 0.16, size * 0.16, -size * 0.16, -size * 0.16));
  }
  if (style.shape == Shape::Crown) {
    // A band across the foot and a jewel on each point.
    p.setPen(Qt::NoPen);
    p.setBrush(style.dark.darker(125));
    p.drawRect(QRectF(size * 0.16, size * 0.7, size * 0.68, size * 0.13));
    p.setBrush(Qt::white);
    for (const QPointF& tip : {QPointF(0.06, 0.26), QPointF(0.5, 0.1), QPointF(0.94, 0.26)})
      p.drawEllipse(QPointF(tip.x() * size, tip.y() * size + size * 0.04), size * 0.08,
                    size * 0.08);
    p.setBrush(style.light.lighter(115));
    p.drawEllipse(QPointF(size * 0.5, size * 0.6), size * 0.09, size * 0.09);
  }
  // The glint: a light band crossing the shape from left to right.
  p.save();
  p.setClipPath(path);
  // The centre of the band moves by 0.45 of the size per frame. For size 20 it lies at -4, 5, 14
  // and 23, so at mid-height frames 0 and 3 leave nearly the whole badge clear.
  const double x = size * (-0.2 + 0.45 * frame);
  QLinearGradient glint(QPointF(x - size * 0.25, 0), QPointF(x + size * 0.25, 0));
  glint.setColorAt(0, QColor(255, 255, 255, 0));
  glint.setColorAt(0.5, QColor(255, 255, 255, 170));
  glint.setColorAt(1, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glint);
  // Shearing about the centre slants the band without shifting it at mid-height. The rectangle is
  // three sizes wide so that its slanted ends stay outside the badge; beyond the gradient's end
  // stops it paints nothing.
  p.translate(size / 2.0, size / 2.0);
  p.shear(-0.5, 0);
  p.translate(-size / 2.0, -size / 2.0);
  p.drawRect(QRectF(-size, 0, size * 3, size));
  // Drops the clip and the shear, which would otherwise cut and slant the glyph.
  p.restore();
  if (!style.glyph.isEmpty()) {
    // Moves the centre of the glyph to suit the outline: 0.63 of the height for a crown, below its
    // points, 0.5 for a gem and 0.52 for the rest.
    const double top = style.shape == Shape::Crown ? 0.26 : style.shape == Shape::Gem ? 0.0 : 0.04;
    const QRectF textBox(0, size * top, size, size * (1 - top));
    if (style.emoji) {
      const int s = int(size * (style.shape == Shape::Round ? 0.78 : 0.62));
      p.drawImage(QPointF((size - s) / 2.0, textBox.center().y() - s / 2.0), Emoji(style.glyph, s));
    } else {
      // The first UTF-16 unit decides the font size: at size 24 a CJK character gets 14 pixels and
      // a Latin letter or digit 15. The dark copy is drawn first, offset by size / 24, as a
      // shadow.
      const bool cjk = style.glyph.front().unicode() > 0x2000;
      p.setFont(CjkFont(int(size * (cjk ? 0.6 : 0.66)), true));
      p.setPen(QColor(0, 0, 0, 90));
      p.drawText(textBox.translated(size / 24.0, size / 24.0), Qt::AlignCenter, style.glyph);
      p.setPen(Qt::white);
      p.drawText(textBox, Qt::AlignCenter, style.glyph);
    }
  }
  return image;
}

QImage Microphone(int size, QColor body, int mark) {
  QImage image = Canvas(size, size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // From here on coordinates are on a 16x16 grid, whatever the size, and pen widths scale along
  // with them.
  p.scale(size / 16.0, size / 16.0);
  // With a kind mark the microphone stands left to leave the corner free.
  if (mark > 0) p.translate(-1.8, 0);
  // Capsule with a grille, a holder arc, the stem and the foot.
  QLinearGradient fill(QPointF(4.5, 0), QPointF(10.5, 0));
  fill.setColorAt(0, body.lighter(150));
  fill.setColorAt(0.45, body);
  fill.setColorAt(1, body.darker(150));
  p.setPen(QPen(body.darker(190), 0.8));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(4.6, 0.8, 5.8, 9.0), 2.9, 2.9);
  p.setPen(QPen(QColor(255, 255, 255, 150), 0.6));
  for (double y = 3.0; y < 8.5; y += 1.6) p.drawLine(QPointF(5.6, y), QPointF(9.4, y));
  p.setPen(QPen(QColor(90, 90, 100), 1.1));
  p.setBrush(Qt::NoBrush);
  // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock. The arc runs
  // from 200 to 340 degrees through the bottom at y 12.4, where the stem begins.
  p.drawArc(QRectF(3.0, 3.4, 9.0, 9.0), 200 * 16, 140 * 16);
  p.drawLine(QPointF(7.5, 12.4), QPointF(7.5, 14.3));
  p.drawLine(QPointF(5.0, 14.6), QPointF(10.0, 14.6));
  // Undoes the shift so that the disc and its symbol keep their fixed place in the lower right
  // corner.
  if (mark > 0) p.translate(1.8, 0);
  // Leaves its own pen and brush set, so each mark chooses its pen again before drawing its
  // symbol.
  auto cornerDisc = [&p](QColor colour) {
    p.setPen(QPen(Qt::white, 0.9));
    p.setBrush(colour);
    p.drawEllipse(QPointF(12.0, 11.9), 3.8, 3.8);
  };
  const QPen symbol(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  switch (mark) {
    case -1:
      p.setPen(QPen(QColor(214, 40, 40), 1.7, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(2.2, 1.8), QPointF(13.8, 13.6));
      break;
    case 1:  // open to everybody: a plus
      cornerDisc(QColor(40, 160, 70));
      p.setPen(symbol);
      p.drawLine(QPointF(12.0, 9.9), QPointF(12.0, 13.9));
      p.drawLine(QPointF(10.0, 11.9), QPointF(14.0, 11.9));
      break;
    case 2:  // VIP only: a V
      cornerDisc(QColor(222, 150, 10));
      p.setPen(symbol);
      p.drawPolyline(QPolygonF({QPointF(10.2, 10.1), QPointF(12.0, 13.8), QPointF(13.8, 10.1)}));
      break;
    case 3:  // needs consent: a padlock
      cornerDisc(QColor(222, 80, 40));
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(10.3, 11.6, 3.4, 2.6));
      p.setPen(QPen(Qt::white, 1.0));
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRectF(10.9, 9.5, 2.2, 4.0), 0, 180 * 16);
      break;
    default:
      break;
  }
  return image;
}

QImage HeadTile(const QString& emoji, int index, int size) {
  QImage image = Canvas(size, size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor colour = TileColor(index);
  const QRectF box(0.8, 0.8, size - 1.6, size - 1.6);
  QRadialGradient fill(box.center() - QPointF(size * 0.15, size * 0.2), size * 0.7);
  fill.setColorAt(0, colour.lighter(135));
  fill.setColorAt(1, colour);
  p.setPen(QPen(colour.darker(135), size / 28.0));
  p.setBrush(fill);
  p.drawEllipse(box);
  const int face = int(size * 0.74);
  // Centres the emoji and lowers it by size / 40: at size 40 the face is 29 pixels, drawn at (5,
  // 6). Below size 40 the integer division gives no shift.
  p.drawImage((size - face) / 2, (size - face) / 2 + size / 40, Emoji(emoji, face));
  return image;
}

QImage NavigationTile(const QString& emoji, int index) {
  QImage image = Canvas(42, 41);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor colour = TileColor(index);
  const QRectF box(1.5, 1.5, 39, 38);
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  fill.setColorAt(0, colour.lighter(130));
  fill.setColorAt(1, colour.darker(108));
  p.setPen(QPen(colour.darker(140), 1.2));
  p.setBrush(fill);
  p.drawRoundedRect(box, 9, 9);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 70));
  p.drawRoundedRect(QRectF(4, 3.5, 34, 15), 7, 7);
  // Drawn after the translucent gloss so that the emoji is not whitened; (7, 6) centres 28 pixels
  // in the 42x41 tile.
  p.drawImage(7, 6, Emoji(emoji, 28));
  return image;
}

// The same seed and image size repeat the same circles, while phase only sways them by up to 6
// pixels across and 4 down. Phases spread evenly from 0 to 2 pi therefore give a closed animation
// loop.
void PaintWarmBackground(QImage& image, int seed, double phase) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, image.width(), image.height());
  fill.setColorAt(0, kCream);
  fill.setColorAt(0.55, QColor(250, 240, 222));
  fill.setColorAt(1, kBlueLight);
  p.fillRect(image.rect(), fill);
  QRandomGenerator random(seed);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 14; ++i) {
    // The random draws must keep their order of x, y and radius and must not depend on phase, or
    // the circles would jump between frames.
    const double x = random.bounded(image.width()) + std::sin(phase + i) * 6;
    const double y = random.bounded(image.height()) + std::cos(phase + i * 0.7) * 4;
    // The + 1 keeps the bound positive for images under 3 pixels high. A height of 60 gives radii
    // from 6 to 26.
    const double r = 6 + random.bounded(image.height() / 3 + 1);
    QRadialGradient glow(QPointF(x, y), r);
    const QColor tint = i % 2 ? QColor(255, 255, 255, 90) : QColor(120, 170, 230, 40);
    glow.setColorAt(0, tint);
    glow.setColorAt(1, QColor(tint.red(), tint.green(), tint.blue(), 0));
    p.setBrush(glow);
    p.drawEllipse(QPointF(x, y), r, r);
  }
}

}  // namespace paint
