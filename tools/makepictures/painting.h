#pragma once
// Drawing pieces of the picture generator: emoji, shapes, badges,
// microphones and the flattening that turns an antialiased drawing into a
// cell of a colour-keyed strip.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QVector>

namespace paint {

// The strips' transparent colour. No drawn pixel keeps exactly this colour.
inline const QRgb kKey = qRgb(255, 0, 255);

// The service's colours: warm cream and blue.
inline const QColor kCream(255, 248, 230);
inline const QColor kCreamDeep(246, 228, 190);
inline const QColor kBlue(46, 109, 180);
inline const QColor kBlueLight(214, 232, 250);
inline const QColor kBlueDark(24, 62, 118);

QImage Canvas(int width, int height);  // transparent ARGB32 premultiplied

// An emoji (colour font) fitted into a size x size square, centred.
QImage Emoji(const QString& text, int size);
// The CJK font in pixels.
QFont CjkFont(int pixelSize, bool bold = false);

// Pixels less than half covered become the key colour; the others are
// composited over the matte (the background the list is drawn on), so
// edges blend into it instead of into magenta.
QImage FlattenForMask(const QImage& picture, QColor matte);
// Cells laid row by row, `columns` a row, each flattened over the matte.
QImage Strip(const QVector<QImage>& cells, int columns, QColor matte);

enum class Shape { Gem, Shield, Coin, Star, Crown, Round, Heart };
QPainterPath ShapePath(Shape shape, const QRectF& box);

struct BadgeStyle {
  Shape shape;
  QColor light;
  QColor dark;
  QString glyph;  // one CJK character, Latin letter or digit; may be empty
  bool emoji = false;
};
// frame 0..3: a glint that sweeps across the badge.
QImage Badge(const BadgeStyle& style, int size, int frame);

// mark: -1 switched off (slashed), 0 none, 1 open to all, 2 VIP only,
// 3 needs the owner's consent.
QImage Microphone(int size, QColor body, int mark);

QImage HeadTile(const QString& emoji, int index, int size);
QImage NavigationTile(const QString& emoji, int index);

// A soft background gradient with a few light circles ("bokeh").
void PaintWarmBackground(QImage& image, int seed, double phase = 0);

}  // namespace paint
