// Draws every picture of the resource library and the program's own
// pictures, and writes them into the source tree:
//   makepictures <checkout> [preview folder]
// The optional preview folder receives enlarged PNG copies of the strips for
// looking at them.

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QPair>
#include <QRadialGradient>
#include <QtMath>
#include <cstdio>

#include "common/names.h"
#include "emotionpictures.h"
#include "gifencoder.h"
#include "giftpictures.h"
#include "names.h"
#include "painting.h"
#include "sealpictures.h"

using namespace paint;

namespace {

// The head pictures: the large list and the first 39 small rank cells show
// the same faces in the same order.
const QStringList kFaces = {
    "😀", "😃", "😄",    "😁",    "😆",    "🙂", "😉",    "😊",    "😇",    "🥰", "😍", "😘", "😋",
    "😛", "😜", "🤪", "😎",    "🤓", "🧐", "🤗", "🤔", "😴",    "😌",    "😏", "😺", "😸",
    "🐶", "🐱", "🐰",    "🦊", "🐻",    "🐼",    "🐨",    "🐯",    "🦁", "🐷",    "🐸", "🐵", "🐧",
};

// The position in this list is also the index given to NavigationTile. Twelve entries fill two
// rows of the six-column strip made in main.
const QStringList kNavigation = {"🎤", "🎵", "💬", "🎮", "💖", "🌸", "🏠", "⭐", "🎁", "📚", "⚽", "🌏"};

const QColor kListMatte(240, 240, 240);  // the user list rows
const QColor kFaceMatte(255, 255, 225);  // the head list's background colour
const QColor kNavMatte(248, 248, 248);   // the lobby list

// Takes one UTF-16 unit, which is enough for common Chinese characters and Latin letters but would
// split an emoji. An empty title gives an empty letter.
QString First(const QString& s) { return s.left(1); }
QString Last(const QString& s) { return s.right(1); }

// Each group of four rank cells is one animated badge.
struct Group {
  // Number of the group's first cell, counted on from LevelCells, whose last cell is 46. DatBadges
  // and Legend also find groups by this number.
  int first;
  // Shared by the four frames; OrderCells passes the frame number to Badge separately.
  BadgeStyle style;
  QString title;  // legend text; empty for cells kept free
};

// Lists the groups in cell order. The first cells must rise from 47 in steps of four without a
// gap, since OrderCells stops the program otherwise. A new group therefore belongs at the end, or
// every later number and the table in DatBadges must change with it.
QVector<Group> RankGroups() {
  auto c = [](int r, int g, int b) { return QColor(r, g, b); };
  QVector<Group> groups = {
      {47,
       {Shape::Round, c(170, 222, 130), c(58, 150, 70), "🌱", true},
       kVipNames[100] + " / " + kVipNames[1090]},
      {51, {Shape::Gem, c(255, 228, 100), c(214, 150, 20), "V"}, kVipNames[1020]},
      {55,
       {Shape::Coin, c(255, 196, 120), c(214, 112, 30), Last(kVipNames[1030])},
       kVipNames[1030]},
      {59, {Shape::Gem, c(140, 196, 255), c(30, 90, 200), "V"}, kVipNames[1010]},
      {63, {Shape::Gem, c(236, 236, 242), c(140, 146, 162), "V"}, QString()},
      {67,
       {Shape::Round, c(130, 226, 214), c(20, 140, 140), First(kRoleNames[235])},
       kRoleNames[235]},
      {71, {Shape::Coin, c(255, 170, 100), c(196, 56, 30), Last(kVipNames[1040])}, kVipNames[1040]},
      {75,
       {Shape::Coin, c(255, 232, 130), c(200, 140, 10), First(kVipNames[1050])},
       kVipNames[1050]},
      {79,
       {Shape::Shield, c(206, 160, 255), c(110, 50, 190), First(kVipNames[1060])},
       kVipNames[1022] + " / " + kVipNames[1060]},
  };
  // Five star badges that differ only in number and title. Level 3, for example, starts at cell 83
  // + 12 = 95, shows "4" and takes the title of code 2013. The last one starts at 99, so the next
  // group follows at 103.
  for (int level = 0; level < 5; ++level) {
    groups.append({83 + 4 * level,
                   {Shape::Star, c(255, 176, 214), c(220, 60, 130), QString::number(level + 1)},
                   kVipNames[2010 + level]});
  }
  // Groups 107 and 111 have no title, so the two-column part of the legend passes over them.
  // Legend looks up 107 by its number to draw the line of gift stars.
  groups += QVector<Group>{
      {103, {Shape::Star, c(255, 234, 120), c(220, 140, 10), "M"}, kVipNames[2015]},
      {107, {Shape::Heart, c(255, 160, 180), c(220, 40, 80), QString()}, QString()},
      {111, {Shape::Heart, c(160, 200, 255), c(40, 90, 200), QString()}, QString()},
      {115,
       {Shape::Star, c(250, 150, 240), c(170, 40, 170), kVipNames[2025].mid(2, 1)},
       kVipNames[2025]},
      {119, {Shape::Crown, c(226, 180, 255), c(130, 60, 200), QString()}, kVipNames[2030]},
      {123, {Shape::Crown, c(160, 206, 255), c(40, 100, 200), QString()}, kRoleNames[49]},
      {127,
       {Shape::Shield, c(255, 222, 120), c(210, 140, 20), First(kRoleNames[25])},
       kRoleNames[25] + " / " + kRoleNames[50]},
      {131,
       {Shape::Shield, c(130, 226, 214), c(20, 140, 140), First(kRoleNames[60])},
       kRoleNames[60]},
      {135,
       {Shape::Shield, c(150, 178, 244), c(30, 60, 160), First(kRoleNames[70])},
       kRoleNames[70]},
      {139,
       {Shape::Shield, c(255, 150, 140), c(200, 30, 30), First(kRoleNames[255])},
       kRoleNames[255]},
      {143, {Shape::Crown, c(255, 228, 130), c(200, 130, 10), QString()}, kRoleNames[100]},
      {147, {Shape::Crown, c(255, 186, 224), c(210, 60, 140), QString()}, kRoleNames[200]},
      {151, {Shape::Crown, c(255, 206, 110), c(220, 100, 20), QString()}, kRoleNames[50]},
      {155,
       {Shape::Gem, c(240, 204, 255), c(150, 60, 200), Last(kVipNames[1070])},
       kVipNames[1023] + " / " + kVipNames[1070]},
      {159,
       {Shape::Shield, c(160, 232, 160), c(40, 150, 60), First(kRoleNames[80])},
       kRoleNames[80]},
      {163, {Shape::Gem, c(255, 150, 120), c(190, 20, 20), Last(kVipNames[1080])}, kVipNames[1080]},
  };
  return groups;
}

// The position of a cell is its meaning, so the order is fixed. The 39 faces fill cells 0 to 38
// and the single pictures follow up to 46. Adding a face would shift all later cells, while
// RankGroups still starts at 47, Legend reads cells 39 and 41 to 45 by number, and main lays out
// 47 columns.
QVector<QImage> LevelCells() {
  QVector<QImage> cells;
  for (int i = 0; i < kFaces.size(); ++i) cells.append(HeadTile(kFaces[i], i, 16));  // 0-38
  cells.append(Emoji("🔇", 15));                                                      // 39 muted
  cells.append(Microphone(16, QColor(160, 164, 172), -1));                           // 40
  cells.append(Emoji("📷", 15));                                                      // 41 camera
  cells.append(Microphone(16, kBlue, 0));  // 42 public microphone
  for (int kind = 1; kind <= 3; ++kind) cells.append(Microphone(16, kBlue, kind));  // 43-45
  cells.append(Emoji("✋", 15));                                                     // 46
  return cells;
}

QVector<QImage> OrderCells() {
  QVector<QImage> cells;
  for (const Group& group : RankGroups()) {
    // Checks the table against the cells made so far. After two groups there are 8 cells, so the
    // third must start at 47 + 8 = 55. qFatal ends the program, so a strip with shifted badges is
    // never written.
    if (group.first != 47 + cells.size()) qFatal("rank groups out of order at %d", group.first);
    for (int frame = 0; frame < 4; ++frame) cells.append(Badge(group.style, 16, frame));
  }
  return cells;
}

// The same four drawings as cells 42 to 45 of LevelCells, as a strip of their own.
QVector<QImage> MicroCells() {
  QVector<QImage> cells;
  for (int kind = 0; kind <= 3; ++kind) cells.append(Microphone(16, kBlue, kind));
  return cells;
}

// Gives HeadTile the same face and index as LevelCells does, so that cell n stands for the same
// head in both sizes. Only the size differs.
QVector<QImage> HeadCells() {
  QVector<QImage> cells;
  for (int i = 0; i < kFaces.size(); ++i) cells.append(HeadTile(kFaces[i], i, 40));
  return cells;
}

QVector<QImage> NavigationCells() {
  QVector<QImage> cells;
  for (int i = 0; i < kNavigation.size(); ++i) cells.append(NavigationTile(kNavigation[i], i));
  return cells;
}

// The shadow is drawn first, one pixel right and down, so that the coloured text lies over it. The
// painter keeps the font and the last pen afterwards.
void DrawTitle(QPainter& p, const QRectF& box, const QString& text, const QFont& font,
               QColor colour, QColor shadow) {
  p.setFont(font);
  p.setPen(shadow);
  p.drawText(box.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, text);
  p.setPen(colour);
  p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
}

// Ten frames of one loop. The two emoji are the same in each frame and are made once before the
// loop.
QVector<QImage> LoginBarFrames() {
  QVector<QImage> frames;
  const QImage bubble = Emoji("💬", 40), mic = Emoji("🎤", 30);
  for (int f = 0; f < 10; ++f) {
    QImage image(412, 65, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 412, 65);
    sky.setColorAt(0, kBlueDark);
    sky.setColorAt(0.6, kBlue);
    sky.setColorAt(1, QColor(110, 168, 226));
    // The gradient covers the whole image, which also replaces the undefined pixels of the new
    // QImage.
    p.fillRect(image.rect(), sky);
    // A cream wave along the bottom.
    QPainterPath wave;
    // The path starts at the bottom left corner, follows the crest to the right edge and returns
    // along the bottom, so the closed shape fills everything below the wave.
    wave.moveTo(0, 65);
    // The crest swings between y 50 and 58. Each frame moves the phase by a tenth of a full turn,
    // so a frame 10 would equal frame 0 and the loop closes without a jump. The step of 4 lands
    // exactly on the right edge at 412.
    for (int x = 0; x <= 412; x += 4)
      wave.lineTo(x, 54 + 4 * std::sin(x / 40.0 + f * 2 * M_PI / 10));
    wave.lineTo(412, 65);
    wave.closeSubpath();
    p.fillPath(wave, kCream);
    p.drawImage(14, 8, bubble);
    p.drawImage(46, 20, mic);
    QFont title = CjkFont(30, true);
    DrawTitle(p, QRectF(92, 4, 200, 44), "Velora", title, Qt::white, QColor(0, 0, 0, 80));
    DrawTitle(p, QRectF(236, 6, 120, 44), kBannerWord, CjkFont(22, true), kCream,
              QColor(0, 0, 0, 80));
    // A glint travelling along the title.
    const double x = 80 + f * 32;
    // The gradient and the ellipse below share centre and radius, so the light fades to nothing
    // right at the rim. The centre moves from x 80 in the first frame to 368 in the last.
    QRadialGradient glint(QPointF(x, 22), 16);
    glint.setColorAt(0, QColor(255, 255, 255, 150));
    glint.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glint);
    p.drawEllipse(QPointF(x, 22), 16, 16);
    frames.append(image);
  }
  return frames;
}

// Draws the background, the border, a house and a dividing line; the area to the right of x 76
// carries no text.
QImage LoginHint() {
  QImage image(266, 87, QImage::Format_ARGB32_Premultiplied);
  PaintWarmBackground(image, 7);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kBlue, 2));
  p.setBrush(Qt::NoBrush);
  // The two-pixel pen is centred on a rectangle one pixel in, so the whole border fits: 1 + 264 +
  // 1 = 266 across.
  p.drawRoundedRect(QRectF(1, 1, 264, 85), 8, 8);
  p.drawImage(16, 20, Emoji("🏠", 46));
  p.setPen(QPen(QColor(46, 109, 180, 90), 1));
  p.drawLine(QPointF(76, 16), QPointF(76, 71));
  return image;
}

QVector<QImage> DownloadFrames() {
  QVector<QImage> frames;
  for (int f = 0; f < 8; ++f) {
    QImage image(418, 150, QImage::Format_ARGB32_Premultiplied);
    // Eight steps of a quarter pi make a full turn, so the phase given to the background comes
    // round with the loop.
    PaintWarmBackground(image, 11, f * M_PI / 4);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A tray at the right with an arrow dropping into it.
    const QPointF base(362, 92);
    p.setPen(QPen(kBlue, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // An open line of three strokes: down the left side, along the floor at y 106 and up the right
    // side.
    p.drawPolyline(QPolygonF({base + QPointF(-30, -8), base + QPointF(-30, 14),
                              base + QPointF(30, 14), base + QPointF(30, -8)}));
    // The arrow sinks five pixels a frame, from 0 to 35, which takes its tip from y 82 to 117.
    const double drop = (f % 8) * 5.0;
    QColor arrow = QColor(232, 130, 40);
    // The last frame is fainter, which softens the jump back to the top when the loop restarts.
    arrow.setAlpha(f == 7 ? 120 : 255);
    p.setPen(Qt::NoPen);
    p.setBrush(arrow);
    QPainterPath head;
    head.moveTo(base + QPointF(-16, -30 + drop));
    head.lineTo(base + QPointF(16, -30 + drop));
    head.lineTo(base + QPointF(0, -10 + drop));
    head.closeSubpath();
    // The shaft ends two pixels below the top edge of the head, so no gap shows between them.
    p.drawRect(QRectF(base.x() - 6, base.y() - 58 + drop, 12, 30));
    p.drawPath(head);
    frames.append(image);
  }
  return frames;
}

// Fills the whole image, so callers need not clear it first. The painter here ends on return,
// which matters because an image can have only one active painter and the callers then open their
// own.
void PaintVideoBackground(QImage& image, double phase) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, 0, image.height());
  fill.setColorAt(0, QColor(36, 70, 120));
  fill.setColorAt(1, QColor(16, 34, 66));
  p.fillRect(image.rect(), fill);
  const QPointF centre(image.width() / 2.0, image.height() / 2.0);
  // The glow's radius moves between 60 and 80 with the phase. The ellipse below has a radius of
  // 90, so it must stay larger than the glow or the light would show a cut edge.
  QRadialGradient glow(centre, 70 + 10 * std::sin(phase));
  glow.setColorAt(0, QColor(255, 240, 210, 70));
  glow.setColorAt(1, QColor(255, 240, 210, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(centre, 90, 90);
}

// A caption with a soft shadow, centred in box.
void DrawCaption(QPainter& p, const QRectF& box, const QString& text, const QFont& font,
                 QColor colour) {
  // Font and pen stay changed on the painter, so a caller that draws on afterwards has to set its
  // own.
  p.setFont(font);
  p.setPen(QColor(0, 0, 0, 110));
  p.drawText(box.translated(1, 1), Qt::AlignCenter, text);
  p.setPen(colour);
  p.drawText(box, Qt::AlignCenter, text);
}

// The idle picture of a video panel: a camera and a microphone in a soft
// light, and the words "waiting for you" - calm, the light breathing.
QVector<QImage> VideoBackFrames() {
  QVector<QImage> frames;
  const QImage camera = Emoji("📹", 50);
  const QImage mic = Microphone(26, kCream, 0);
  for (int f = 0; f < 6; ++f) {
    QImage image(240, 180, QImage::Format_ARGB32_Premultiplied);
    // Six steps of a third of pi make one full turn, so the light returns to its start when the
    // loop restarts.
    PaintVideoBackground(image, f * M_PI / 3);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 248, 230, 150), 2));
    // Uses the same phase as the background, so disc and glow brighten together. The sine peaks at
    // about 0.87 in these six steps, which gives an alpha between 39 and 81.
    p.setBrush(QColor(255, 248, 230, 60 + int(25 * std::sin(f * M_PI / 3))));
    p.drawEllipse(QPointF(120, 74), 42, 42);
    p.drawImage(95, 49, camera);
    p.drawImage(136, 88, mic);
    DrawCaption(p, QRectF(0, 126, 240, 34), QStringLiteral("虚位以待"), CjkFont(22, true), kCream);
    frames.append(image);
  }
  return frames;
}

// The waiting picture: dots going round while the video connects.
QVector<QImage> VideoWaitFrames() {
  QVector<QImage> frames;
  for (int f = 0; f < 12; ++f) {
    QImage image(240, 180, QImage::Format_ARGB32_Premultiplied);
    // A fixed phase keeps the background still, so that only the dots move.
    PaintVideoBackground(image, 0);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int dot = 0; dot < 12; ++dot) {
      // Twelve dots spaced evenly round the circle. As y grows downwards on the image, rising dot
      // numbers run clockwise.
      const double angle = dot * 2 * M_PI / 12;
      // Counts how many frames ago the lead was at this dot. Adding 12 keeps the value from going
      // negative, where % would give a negative result: frame 2 and dot 11 give (2 - 11 + 12) % 12
      // = 3.
      const int age = (f - dot + 12) % 12;  // 0 = the leading dot, which goes round
      QColor colour = age == 0 ? kCream : QColor(170, 200, 240);
      // Older dots fade and shrink but never vanish: at age 11 the alpha is 57 and the radius
      // about 2.4.
      colour.setAlpha(255 - age * 18);
      p.setBrush(colour);
      const double r = age == 0 ? 5.5 : 4.4 - age * 0.18;
      p.drawEllipse(QPointF(120 + 30 * std::cos(angle), 72 + 30 * std::sin(angle)), r, r);
    }
    DrawCaption(p, QRectF(0, 124, 240, 30), QStringLiteral("正在连接视频..."), CjkFont(16, true),
                kCream);
    frames.append(image);
  }
  return frames;
}

// The badges of the Dat folder, one a role or VIP kind code: the rank
// badge the user list shows for the same title, glinting, with clear
// corners so it sits on any bar.
QVector<QPair<int, BadgeStyle>> DatBadges() {
  QMap<int, BadgeStyle> byFirst;
  // Keyed by first cell, so that the table below can name a group by its number in RankGroups.
  for (const Group& group : RankGroups()) byFirst[group.first] = group.style;
  // Pairs of a code, which becomes the file name, and the first cell of the badge it shows.
  // Several codes may share a badge, as 1022 and 1060 do with group 79.
  const QVector<QPair<int, int>> codes = {
      {1010, 59},  {1020, 51}, {1022, 79},  {1023, 155}, {1030, 55},  {1040, 71},
      {1050, 75},  {1060, 79}, {1070, 155}, {1080, 163}, {1090, 47},  {2010, 83},
      {2011, 87},  {2012, 91}, {2013, 95},  {2014, 99},  {2015, 103}, {2025, 115},
      {2030, 119}, {1, 47},    {25, 127},   {49, 123},   {50, 151},   {60, 131},
      {70, 135},   {80, 159},  {100, 143},  {200, 147},  {235, 67},   {255, 139},
  };
  QVector<QPair<int, BadgeStyle>> badges;
  // A cell number that RankGroups lacks raises no error here: value() returns a default style. The
  // second number of each pair must therefore be the first cell of a group.
  for (const auto& [code, first] : codes) badges.append({code, byFirst.value(first)});
  // The two manager roles have no rank badge of their own in the list.
  badges.append(
      {29, {Shape::Shield, QColor(170, 230, 200), QColor(40, 150, 110), First(kRoleNames[29])}});
  badges.append(
      {30, {Shape::Shield, QColor(150, 200, 250), QColor(30, 100, 190), kRoleNames[30].mid(2, 1)}});
  return badges;
}

// Soft edges over the light bars the badges stand on; what is less than
// half covered stays clear.
QImage OverLightBar(const QImage& picture) {
  const QColor matte(236, 244, 252);
  // This format stores colours not multiplied by alpha, which the mixing below needs;
  // premultiplied values would be weighted twice. It also has 32 bits a pixel, as the QRgb pointer
  // requires.
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const int a = qAlpha(line[x]);
      // A GIF pixel is either clear or solid, so partly covered pixels must go one way: alpha 127
      // becomes clear, 128 becomes solid.
      if (a < 128) {
        line[x] = qRgba(0, 0, 0, 0);
        continue;
      }
      // Weighs the colour by its coverage and the matte by the rest. With alpha 200, a channel of
      // 100 over a matte of 236 gives (100 * 200 + 236 * 55) / 255 = 129. At alpha 255 the colour
      // stays as it was. qRgb then makes the pixel fully opaque.
      auto mix = [a](int c, int m) { return (c * a + m * (255 - a)) / 255; };
      line[x] = qRgb(mix(qRed(line[x]), matte.red()), mix(qGreen(line[x]), matte.green()),
                     mix(qBlue(line[x]), matte.blue()));
    }
  }
  return out;
}

// The spectrum's bar: green at the foot, yellow, red at the top, in
// segments, with a clear column on the right between bars.
QImage SpectrumBar() {
  QImage image = Canvas(8, 20);
  for (int y = 0; y < 20; ++y) {
    const double t = 1.0 - y / 19.0;  // 0 at the foot
    // The two ramps nearly meet at 0.55, at about (0.90, 0.76, 0.15) and (0.90, 0.78, 0.16), so no
    // step shows. All values stay between 0 and 1, the range fromRgbF expects.
    QColor c = t < 0.55 ? QColor::fromRgbF(0.18 + t * 1.3, 0.65 + t * 0.2, 0.26 - t * 0.2)
                        : QColor::fromRgbF(0.9 + (t - 0.55) * 0.2, 0.78 - (t - 0.55) * 1.2,
                                           0.16 + (t - 0.55) * 0.1);
    // Rows 2, 5, 8, 11, 14 and 17 are the gaps; they keep their colour but let the background
    // through.
    if (y % 3 == 2) c.setAlpha(110);  // the gap between two segments
    for (int x = 0; x < 7; ++x) image.setPixelColor(x, y, c);
  }
  return image;
}

// The microphone button's face for a state: -1 not on a microphone, 1 to 4
// the kind held. A microphone, the words and a mark that a menu opens.
QImage MicButtonFace(int state) {
  struct Look {
    QColor top, bottom, border;
    // Passed to Microphone as the kind; for states 1 to 4 it is the state less one, matching cells
    // 42 to 45 of the user list.
    int mark;
    QString words;
  };
  // The index of an entry is its state, with entry 0 for not being on a microphone, so the order
  // must not change.
  const Look looks[] = {
      {QColor(0x6B, 0xB8, 0xF7), QColor(0x2C, 0x86, 0xDF), QColor(0x1F, 0x6F, 0xC6), 0,
       QStringLiteral("上麦")},
      {QColor(0x7F, 0xD9, 0x8A), QColor(0x2F, 0xA5, 0x43), QColor(0x23, 0x80, 0x3A), 0,
       QStringLiteral("公麦")},
      {QColor(0xFF, 0xC7, 0x76), QColor(0xF0, 0x8C, 0x2A), QColor(0xC9, 0x6E, 0x12), 1,
       QStringLiteral("私麦(所有人可连)")},
      {QColor(0xFF, 0xC7, 0x76), QColor(0xF0, 0x8C, 0x2A), QColor(0xC9, 0x6E, 0x12), 2,
       QStringLiteral("私麦(VIP可连)")},
      {QColor(0xFF, 0xC7, 0x76), QColor(0xF0, 0x8C, 0x2A), QColor(0xC9, 0x6E, 0x12), 3,
       QStringLiteral("私麦(需我同意可连)")},
  };
  // Any state below 1 takes entry 0. Nothing checks the upper end, so a caller must not pass more
  // than 4.
  const Look& look = looks[state < 1 ? 0 : state];
  QImage image = Canvas(144, 32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, 0, 32);
  fill.setColorAt(0, look.top);
  fill.setColorAt(1, look.bottom);
  p.setPen(QPen(look.border, 1));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(0.5, 0.5, 143, 31), 5, 5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 60));
  // A faint white band over the upper part gives the button its gloss; it is drawn before the
  // microphone and words so that it does not dull them.
  p.drawRoundedRect(QRectF(2, 2, 140, 12), 4, 4);
  p.drawImage(6, 5, Microphone(22, Qt::white, look.mark));
  // The longest words take a smaller font so that every face fits.
  QFont font = CjkFont(15, true);
  const QRectF words(30, 0, 98, 32);
  // Takes a pixel off the size until the words fit the 98 pixels, but stops at 9 so that they stay
  // readable. This relies on the font being sized in pixels, as pixelSize() is -1 for one sized in
  // points.
  while (font.pixelSize() > 9 && QFontMetricsF(font).horizontalAdvance(look.words) > words.width())
    font.setPixelSize(font.pixelSize() - 1);
  DrawCaption(p, words, look.words, font, Qt::white);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // A small triangle pointing down, to the right of the words, whose box ends at x 128.
  p.drawPolygon(QPolygonF({QPointF(130, 13.5), QPointF(138, 13.5), QPointF(134, 18.5)}));
  return image;
}

// Declared ahead because Legend uses it before its definition.
QImage ManagerMark();

// The legend of every picture the user list shows: the rank badges, the
// gift stars, then the microphone column (camera, the four microphones),
// the muted head, the manager mark and a seal.
QImage Legend() {
  QImage image(509, 420, QImage::Format_ARGB32_Premultiplied);
  PaintWarmBackground(image, 3);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kBlue, 2));
  p.setBrush(QColor(255, 255, 255, 120));
  p.drawRoundedRect(QRectF(1, 1, 507, 418), 10, 10);
  QVector<Group> shown;
  for (const Group& g : RankGroups())
    if (!g.title.isEmpty()) shown.append(g);
  // Rounds up so that an odd group gets a row in the left column: 27 titled groups make 14 rows.
  const int rows = (int(shown.size()) + 1) / 2;
  // The rows share a fixed height of 266, so more groups make tighter rows and leave the parts
  // below in place. With 14 rows each is 19 pixels high.
  const double rowHeight = 266.0 / rows;
  p.setFont(CjkFont(13));
  for (int i = 0; i < shown.size(); ++i) {
    // Fills the left column from top to bottom, then the right one. With 14 rows, entry 14 stands
    // at the top of the right column at x 266.
    const double x = 18 + (i / rows) * 248, y = 10 + (i % rows) * rowHeight;
    // The legend is a still picture, so it shows a single frame of each badge.
    p.drawImage(QPointF(x, y + (rowHeight - 18) / 2), Badge(shown[i].style, 18, 1));
    p.setPen(kBlueDark);
    p.drawText(QRectF(x + 28, y, 214, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, shown[i].title);
  }
  // The gift stars share one badge.
  Group stars{};
  // Found by cell number, because this group has no title and was left out of the list above.
  for (const Group& g : RankGroups())
    if (g.first == 107) stars = g;
  const QPen rule(QColor(46, 109, 180, 80), 1);
  // The rows always end at 276, so this is 280 whatever the number of groups.
  double y = 10 + rows * rowHeight + 4;
  p.setPen(rule);
  p.drawLine(QPointF(18, y - 2), QPointF(490, y - 2));
  p.drawImage(QPointF(18, y + 11), Badge(stars.style, 20, 1));
  QStringList names = kStarNames.values();
  p.setPen(kBlueDark);
  // The first four names take one line and all the others the second, with the badge standing
  // between the two lines in height.
  p.drawText(QRectF(46, y, 440, 21), Qt::AlignLeft | Qt::AlignVCenter, names.mid(0, 4).join("  "));
  p.drawText(QRectF(46, y + 21, 440, 21), Qt::AlignLeft | Qt::AlignVCenter,
             names.mid(4).join("  "));
  // The other pictures of a row, as the list draws them.
  y += 48;
  p.setPen(rule);
  p.drawLine(QPointF(18, y - 2), QPointF(490, y - 2));
  // Taken from the strip's own cells, so the legend shows the same drawings as the list. The
  // indexes below depend on the order in LevelCells.
  const QVector<QImage> cells = LevelCells();
  struct Item {
    QImage picture;
    QString text;
  };
  // The microphone cells 42 to 45 stand for the kinds 1 to 4, so the number given to MicKindName
  // is the cell less 41.
  const QVector<Item> items = {
      {cells[41], QStringLiteral("摄像头")},
      {cells[42], MicKindName(1)},
      {cells[43], MicKindName(2)},
      {cells[44], MicKindName(3)},
      {cells[45], MicKindName(4)},
      {cells[39], QStringLiteral("被禁言")},
      {ManagerMark(), QStringLiteral("房间管理员")},
  };
  p.setFont(CjkFont(12));
  for (int i = 0; i < items.size(); ++i) {
    // These entries run across, left then right, unlike the badges above. The seven items end with
    // the left place of the fourth row, which leaves its right place for the seal.
    const double x = 18 + (i % 2) * 248, top = y + (i / 2) * 20;
    // Centres pictures of different sizes in a box of 18 by 20 so that the texts line up; the
    // 12-pixel manager mark is moved 3 right and 4 down.
    p.drawImage(QPointF(x + (18 - items[i].picture.width()) / 2.0,
                        top + (20 - items[i].picture.height()) / 2.0),
                items[i].picture);
    p.setPen(kBlueDark);
    p.drawText(QRectF(x + 26, top, 216, 20), Qt::AlignLeft | Qt::AlignVCenter, items[i].text);
  }
  // A seal sits at the right end of the nickname.
  const double sealTop = y + 3 * 20;
  p.setPen(QPen(QColor(214, 40, 40), 1.4));
  p.setBrush(QColor(255, 226, 220, 220));
  p.drawRoundedRect(QRectF(266 + 0.7, sealTop + 1.7, 38, 16.6), 4, 4);
  p.setFont(CjkFont(10, true));
  p.drawText(QRectF(266, sealTop + 1, 40, 18), Qt::AlignCenter, QStringLiteral("印章"));
  p.setFont(CjkFont(12));
  p.setPen(kBlueDark);
  p.drawText(QRectF(312, sealTop, 180, 20), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("昵称后的印章"));
  return image;
}

// Corners, ring and line width follow from the height, so that both sizes look alike. A height of
// 32 gives corners of 8 and rings of radius 9.6 and about 4.3.
QImage SealBlank(int w, int h) {
  QImage image = Canvas(w, h);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(200, 60, 50, 170), 1.2, Qt::DashLine));
  p.setBrush(QColor(255, 244, 230, 200));
  p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), h / 4.0, h / 4.0);
  p.setPen(QPen(QColor(200, 60, 50, 150), h / 12.0));
  p.setBrush(Qt::NoBrush);
  const double r = h * 0.3;
  p.drawEllipse(QPointF(w / 2.0, h / 2.0), r, r);
  p.drawEllipse(QPointF(w / 2.0, h / 2.0), r * 0.45, r * 0.45);
  return image;
}

// A white star on a blue shield, both centred on x 6 of the 12-pixel picture. Legend draws the
// same mark that main saves, so the two cannot differ.
QImage ManagerMark() {
  QImage image = Canvas(12, 12);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, 0, 12);
  fill.setColorAt(0, QColor(110, 170, 240));
  fill.setColorAt(1, kBlueDark);
  p.setPen(QPen(QColor(255, 214, 90), 1));
  p.setBrush(fill);
  p.drawPath(ShapePath(Shape::Shield, QRectF(0.6, 0.4, 10.8, 11.2)));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPath(ShapePath(Shape::Star, QRectF(2.8, 2.0, 6.4, 6.8)));
  return image;
}

// Creates the folder of the file first, so callers need not. A failure is reported with its path
// and returned, which lets main go on with the other pictures. A quality of -1 means the format's
// default.
bool Save(const QImage& image, const QString& path, const char* format, int quality = -1) {
  QDir().mkpath(QFileInfo(path).path());
  if (!image.save(path, format, quality)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// The written GIF read back as Qt reads it: its first and middle frames.
void PreviewGif(const QString& path, const QString& folder) {
  if (folder.isEmpty()) return;
  QImageReader reader(path, "gif");
  const int count = reader.imageCount();
  // Each read() moves on to the next frame, so all are read although at most two are saved. Twelve
  // frames give 0 and 6; a single frame is saved once.
  for (int i = 0; i < count; ++i) {
    const QImage frame = reader.read();
    if (i == 0 || i == count / 2)
      Save(frame, folder + "/" + QFileInfo(path).baseName() + "-" + QString::number(i) + ".png",
           "PNG");
  }
}

bool SaveGif(const QVector<QImage>& frames, int delayMs, const QString& path,
             bool transparent = false) {
  QFile file(path);
  const QByteArray gif = EncodeGif(frames, delayMs, transparent);
  // The empty result is tested before the file is opened, so frames that cannot be encoded leave
  // an existing file untouched. Unlike Save, this does not create the folder, which must exist
  // already.
  if (gif.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(gif) != gif.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// An enlarged copy with the key colour shown as a checker board.
void Preview(const QImage& strip, const QString& folder, const QString& name, int scale) {
  if (folder.isEmpty()) return;
  // The changes below go into a copy, so the strip itself keeps its key colour.
  QImage view = strip.convertToFormat(QImage::Format_RGB32);
  // Squares of 4 by 4 pixels before enlarging: pixel (5, 2) gives 1 + 0, which is odd and white,
  // while (2, 2) gives 0 and grey. Only pixels of exactly the key colour are replaced.
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < view.width(); ++x)
      if (view.pixel(x, y) == kKey)
        view.setPixel(x, y, ((x / 4 + y / 4) % 2) ? qRgb(255, 255, 255) : qRgb(214, 214, 214));
  Save(view.scaled(view.size() * scale), folder + "/" + name + ".png", "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  // Lets the tool run without a display, while a platform chosen by the user is kept. It must come
  // before the application object, which loads the platform plugin.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Must exist before anything is drawn, since Qt needs it for fonts and text.
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: makepictures <checkout> [preview folder]\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  const QString preview = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  const QString lib = root + "/src/platform/dorvane/pictures/";
  const QString own = root + "/src/app/pictures/";
  const QString dat = root + "/data/Dat/";
  const QString skin = root + "/data/SkinRes/Default/";
  // SaveGif opens its files directly, so the folders it writes to have to be there beforehand. The
  // skin folder is left to Save, which makes its own.
  QDir().mkpath(dat);
  QDir().mkpath(lib);
  QDir().mkpath(own + "pngUserList");
  if (!preview.isEmpty()) QDir().mkpath(preview);

  // The name serves for both the BMP and its preview; the scale is used only for the preview.
  struct StripJob {
    QString name;
    QVector<QImage> cells;
    int columns;
    QColor matte;
    int scale;
  };
  // The column counts shape the strips: 47 puts the level cells in one row, 4 gives each rank
  // badge a row of its own, 13 makes three rows of heads.
  const QVector<StripJob> strips = {
      {"UserLevel", LevelCells(), 47, kListMatte, 4},
      {"UserOrder", OrderCells(), 4, kListMatte, 4},
      {"UserHead", HeadCells(), 13, kFaceMatte, 2},
      {"MicroType", MicroCells(), 4, kListMatte, 6},
      {"HallNavigation", NavigationCells(), 6, kNavMatte, 2},
  };
  bool ok = true;
  for (const StripJob& job : strips) {
    const QImage strip = Strip(job.cells, job.columns, job.matte);
    // With &= the call is made even when ok is already false, so one run writes as many files as
    // it can. Previews do not affect ok.
    ok &= Save(strip, lib + job.name + ".bmp", "BMP");
    Preview(strip, preview, job.name, job.scale);
  }
  // The delay is for each frame, so ten frames of 120 ms make a loop of 1.2 seconds.
  ok &= SaveGif(LoginBarFrames(), 120, lib + "imageLoginBar.gif");
  // JPEG has no transparency, so the picture is turned into an opaque format first.
  ok &= Save(LoginHint().convertToFormat(QImage::Format_RGB32), lib + "loginhint.jpg", "JPG", 92);
  ok &= SaveGif(DownloadFrames(), 110, lib + "gifDownLoad.gif");
  ok &= SaveGif(VideoBackFrames(), 320, lib + "gifVideoBack.gif");
  ok &= SaveGif(VideoWaitFrames(), 90, lib + "gifVideoWait.gif");
  // A single frame is a still picture, so its delay does not matter.
  ok &= SaveGif({Legend()}, 0, lib + "icoinfos.gif");

  for (const auto& [code, style] : DatBadges()) {
    QVector<QImage> frames;
    // OverLightBar leaves only clear or solid pixels, which goes with the transparent flag given
    // to SaveGif below. The four frames last one second.
    for (int frame = 0; frame < 4; ++frame) frames.append(OverLightBar(Badge(style, 16, frame)));
    ok &= SaveGif(frames, 250, dat + QString::number(code) + ".gif", true);
  }
  ok &= Save(SpectrumBar(), skin + "gauge_spectrum.png", "PNG");
  // The state goes into the file name as it is, so the first file is button_mic_state_-1.png.
  for (int state : {-1, 1, 2, 3, 4})
    ok &= Save(MicButtonFace(state), skin + QStringLiteral("button_mic_state_%1.png").arg(state),
               "PNG");

  ok &= Save(SealBlank(45, 22), own + "SealSmallBlank.png", "PNG");
  ok &= Save(SealBlank(65, 32), own + "SealLargeBlank.png", "PNG");
  ok &= Save(ManagerMark(), own + "pngUserList/0.png", "PNG");
  ok &= MakeSeals(root + "/data/Seal");
  // The slash at the end is needed, because WriteGiftCatalogues joins file names directly to the
  // folder.
  ok &= WriteGiftCatalogues(root + "/data/GiftItem/", preview);
  ok &= MakeEmotionPictures(root + "/data", preview);
  if (!preview.isEmpty()) {
    // The first frame of every rank badge, ten a row, for a closer look.
    QVector<QImage> firstFrames;
    const QVector<QImage> order = OrderCells();
    // Every fourth cell is the first frame of a badge, so the 120 cells give 30 badges in three
    // rows.
    for (int i = 0; i < order.size(); i += 4) firstFrames.append(order[i]);
    Preview(Strip(firstFrames, 10, kListMatte), preview, "UserOrderSheet", 6);
    Save(ManagerMark().scaled(96, 96), preview + "/ManagerMark.png", "PNG");
    Save(SealBlank(65, 32).scaled(260, 128), preview + "/SealLargeBlank.png", "PNG");
  }
  if (!preview.isEmpty()) {
    // Every Dat badge (first frame) and every microphone button face, larger.
    QVector<QImage> badges;
    // Read back from the files just written, so the sheet shows the badges after the palette and
    // transparency of the GIF. QImage loads only the first frame.
    for (const auto& [code, style] : DatBadges())
      badges.append(QImage(dat + QString::number(code) + ".gif"));
    Preview(Strip(badges, 10, kListMatte), preview, "DatBadges", 6);
    for (int state : {-1, 1, 2, 3, 4})
      Save(MicButtonFace(state).scaled(288, 64), preview + QStringLiteral("/mic%1.png").arg(state),
           "PNG");
    Save(SpectrumBar().scaled(64, 160), preview + "/gauge_spectrum.png", "PNG");
  }
  // Loaded from the saved JPEG, so that the preview shows the effect of the compression too.
  if (!preview.isEmpty()) Save(QImage(lib + "loginhint.jpg"), preview + "/loginhint.png", "PNG");
  for (const char* gif :
       {"imageLoginBar", "gifDownLoad", "gifVideoBack", "gifVideoWait", "icoinfos"})
    PreviewGif(lib + gif + ".gif", preview);
  // 0 means that every required file was written and 1 that at least one failed; 2 is kept for a
  // missing argument.
  return ok ? 0 : 1;
}
