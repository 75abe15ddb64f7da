/*
 * Turns the table of seals into files: two pictures for each seal and one GBK-encoded index.
 * MakeSeals draws each stamp once per picture size, since the border and the font are worked out
 * from the height, and writes the index last. A failed file is reported on stderr and remembered
 * in the result, but the remaining files are still attempted.
 */
#include "sealpictures.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

#include "common/gbk.h"
#include "painting.h"

using namespace paint;

namespace {

struct Seal {
  // Also names the picture files, so it must be unique: a repeated id would overwrite the earlier
  // seal's pictures.
  int id;
  int type;  // 1 appraisal, 2 praise, 3 prank, 4 nobility, 5 expert appraisal
  QString name;
  int price;
  int minutes;
};

// Three seals of every type; the short text is what the stamp reads.
const Seal kSeals[] = {
    {101, 1, "帅哥认证", 500, 50}, {102, 1, "美女认证", 500, 50}, {103, 1, "好人一枚", 800, 60},
    {104, 2, "真棒", 600, 60},     {105, 2, "大红花", 1000, 90},  {106, 2, "点赞", 300, 30},
    {107, 3, "猪头", 800, 30},     {108, 3, "小丑", 800, 30},     {109, 3, "乌龟", 1200, 45},
    {110, 4, "皇冠", 5000, 120},   {111, 4, "骑士", 3000, 120},   {112, 4, "公爵", 8000, 240},
    {113, 5, "歌神", 6000, 180},   {114, 5, "舞王", 6000, 180},   {115, 5, "才子", 6000, 180},
};

// The ink of each type.
QColor InkOf(int type) {
  switch (type) {
    case 1:
      return QColor(30, 96, 196);
    case 2:
      return QColor(214, 40, 40);
    case 3:
      return QColor(40, 150, 60);
    case 4:
      return QColor(176, 120, 10);
    // Takes type 5 and any number without a case of its own.
    default:
      return QColor(150, 30, 120);
  }
}

// Up to four characters, in one line when two, two lines when more.
QImage Stamp(const Seal& seal, int width, int height) {
  QImage image = Canvas(width, height);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QColor ink = InkOf(seal.type);
  const double frame = height / 14.0;
  // Inset by one frame width, which leaves room for the outer half of the border pen, 0.65 of a
  // frame.
  const QRectF box(frame, frame, width - 2 * frame, height - 2 * frame);
  QColor paper = ink.lighter(190);
  // Must stay at 128 or above, because FlattenForMask would turn fainter paper into the key
  // colour.
  paper.setAlpha(200);
  p.setPen(QPen(ink, frame * 1.3));
  p.setBrush(paper);
  p.drawRoundedRect(box, height / 5.0, height / 5.0);
  p.setPen(QPen(ink, frame * 0.5));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(box.adjusted(frame * 1.6, frame * 1.6, -frame * 1.6, -frame * 1.6),
                    height / 7.0, height / 7.0);
  const QString text = seal.name.left(4);
  // Three or four characters stay on one line in a smaller font: at height 22 the font is 12
  // pixels for two characters and 8 for four.
  const int px = text.size() <= 2 ? height * 11 / 20 : height * 8 / 20;
  p.setFont(CjkFont(px, true));
  p.setPen(ink.darker(120));
  p.drawText(box, Qt::AlignCenter, text);
  return image;
}

bool Save(const QImage& image, const QString& path, const char* format) {
  if (!image.save(path, format)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

QByteArray IniText() {
  QString text = QStringLiteral("[Count]\r\nCount=%1\r\n").arg(std::size(kSeals));
  int section = 0;
  for (const Seal& seal : kSeals) {
    // The placeholders are filled one after another, so a name must not contain a percent sign
    // followed by a digit, or a later value would land inside it. Sections count from 1, apart
    // from the ids: [1] holds ID=101.
    text += QStringLiteral("\r\n[%1]\r\nID=%2\r\nType=%3\r\nName=%4\r\nValue=%5\r\nTime=%6\r\n")
                .arg(++section)
                .arg(seal.id)
                .arg(seal.type)
                .arg(seal.name)
                .arg(seal.price)
                .arg(seal.minutes);
  }
  return gbk::encode(text);
}

}  // namespace

bool MakeSeals(const QString& folder) {
  QDir().mkpath(folder);
  bool ok = true;
  for (const Seal& seal : kSeals) {
    const QString base = folder + QString::asprintf("/%.3d", seal.id);
    // The &= still calls Save after an earlier failure, which a short-circuiting && would skip.
    ok &= Save(Stamp(seal, 45, 22), base + ".png", "PNG");
    // The window draws its pictures on white; magenta marks what is not
    // the stamp.
    ok &= Save(FlattenForMask(Stamp(seal, 65, 32), Qt::white).convertToFormat(QImage::Format_RGB32),
               base + ".bmp", "BMP");
  }
  QFile ini(folder + "/seal.ini");
  const QByteArray bytes = IniText();
  // Opened without the Text flag so that the CRLF pairs from IniText are written unchanged. A
  // short write counts as a failure too.
  if (!ini.open(QIODevice::WriteOnly) || ini.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(ini.fileName()));
    ok = false;
  }
  return ok;
}
