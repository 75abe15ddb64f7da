/*
 * Turns gift tables held in the code into two XML lists and one small BMP per gift.
 * WriteGiftCatalogues drives the work: for each catalogue ListText builds the XML and WriteFile
 * stores it, then GiftPicture paints each gift on its category's tint. List and pictures come from
 * the same table entries, so they agree on the IDs. The pictures are also gathered in table order
 * for an optional preview sheet. A failed write does not stop the run; it only makes the result
 * false.
 */
#include "giftpictures.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QVector>

#include "painting.h"

namespace {

// One gift of a list. IDs are three digits or more, so a gift's picture file
// is the same whether it is named by the padded or the plain ID.
struct Gift {
  // Names the picture file, and both catalogues write into one folder, so an ID must be unique
  // across the two. A repeated ID would overwrite the earlier picture.
  int id;
  const char* name;
  const char* unit;
  // One of the kind codes listed above RoomCatalogue, written unchanged to the list.
  int type;
  int price;
  bool simple;
  const char* emoji;
};

// The id goes only into the XML, so both catalogues can have a category 1.
struct Category {
  int id;
  QColor tint;  // the tile behind the category's pictures
  QVector<Gift> gifts;
};

// Kinds: 0 plain, 4 message gift, 5 cheque, 6 lucky, 7 group, 8 fairy.
QVector<Category> RoomCatalogue() {
  // Rows are filled by position, so their values must keep the field order of Gift. An ID is the
  // category times 100 plus the place in it: 305 is the fifth gift of category 3. Table order is
  // also the order in the XML and on the preview sheet.
  return {
      {1,
       QColor(255, 226, 234),
       {
           {101, "玫瑰", "朵", 0, 10, true, "🌹"},
           {102, "香吻", "个", 0, 20, true, "💋"},
           {103, "爱心", "颗", 0, 50, false, "💖"},
           {104, "巧克力", "盒", 0, 100, false, "🍫"},
           {105, "情书", "封", 0, 200, false, "💌"},
           {106, "丘比特之箭", "支", 0, 520, false, "💘"},
           {107, "钻戒", "枚", 0, 5200, false, "💍"},
           {108, "花束", "束", 0, 999, false, "💐"},
       }},
      {2,
       QColor(255, 240, 200),
       {
           {201, "蛋糕", "个", 0, 30, true, "🎂"},
           {202, "礼花", "个", 0, 100, false, "🎆"},
           {203, "许愿星", "颗", 0, 66, false, "🌟"},
           {204, "平安果", "个", 0, 88, false, "🍎"},
           {205, "干杯", "杯", 0, 18, false, "🥂"},
           {206, "礼物盒", "个", 0, 300, false, "🎁"},
           {207, "群发祝福", "份", 7, 10, false, "🎊"},
           {208, "生日帽", "顶", 0, 60, false, "🥳"},
       }},
      {3,
       QColor(222, 244, 214),
       {
           {301, "鸡蛋", "个", 0, 1, true, "🥚"},
           {302, "掌声", "次", 0, 5, true, "👏"},
           {303, "拖鞋", "只", 0, 2, false, "🩴"},
           {304, "番茄", "个", 0, 3, false, "🍅"},
           {305, "香蕉皮", "块", 0, 2, false, "🍌"},
           {306, "猪头", "个", 0, 8, false, "🐷"},
           {307, "板砖", "块", 0, 0, false, "🧱"},
           {308, "棒棒糖", "根", 0, 6, false, "🍭"},
       }},
      {4,
       QColor(255, 236, 180),
       {
           {401, "支票", "张", 5, 0, false, "🧾"},
           {402, "金币袋", "袋", 0, 1000, false, "💰"},
           {403, "金元宝", "个", 0, 2000, false, "🪙"},
           {404, "钞票", "叠", 0, 500, false, "💵"},
       }},
      {5,
       QColor(226, 230, 255),
       {
           {501, "跑车", "辆", 0, 10000, false, "🏎"},
           {502, "游艇", "艘", 0, 30000, false, "🛥"},
           {503, "飞机", "架", 0, 50000, false, "✈"},
           {504, "城堡", "座", 0, 99999, false, "🏰"},
           {505, "仙女散花", "次", 8, 3000, false, "🧚"},
           {506, "告白气球", "个", 4, 100, false, "🎈"},
           {507, "祝福卡", "张", 4, 50, false, "💝"},
           {508, "星语心愿", "个", 4, 300, false, "🌠"},
           {509, "皇冠", "顶", 0, 20000, false, "👑"},
           {510, "烟花秀", "场", 8, 6000, false, "🎇"},
       }},
      {6,
       QColor(236, 224, 255),
       {
           {601, "幸运星", "颗", 6, 10, false, "⭐"},
           {602, "四叶草", "片", 6, 20, false, "🍀"},
           {603, "招财猫", "只", 6, 100, false, "🐱"},
           {604, "聚宝盆", "个", 6, 500, false, "🏺"},
           {605, "幸运骰", "个", 6, 50, false, "🎲"},
           {606, "锦鲤", "条", 6, 200, false, "🐟"},
       }},
  };
}

// The world gifts reach every room of the service.
QVector<Category> WorldCatalogue() {
  // These IDs start at 901 to stay clear of the room gifts, whose pictures lie in the same folder.
  return {
      {1,
       QColor(214, 238, 255),
       {
           {901, "世界之花", "朵", 0, 1000, false, "🌺"},
           {902, "环球烟花", "场", 0, 5000, false, "🎆"},
           {903, "流星雨", "场", 0, 8000, false, "☄"},
           {904, "天使之翼", "对", 0, 20000, false, "🪽"},
           {905, "彩虹桥", "座", 0, 50000, false, "🌈"},
           {906, "地球仪", "个", 0, 100000, false, "🌍"},
       }},
  };
}

// A rounded tile of the category's tint with the gift drawn on it.
QImage GiftPicture(const Gift& gift, QColor tint) {
  QImage picture(30, 30, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, and RGB32 has no transparency, so the corners outside the
  // rounded tile need this white.
  picture.fill(Qt::white);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath tile;
  // The half-pixel inset keeps the one-pixel outline inside the picture: it is centred on 0.5 and
  // 29.5 and so covers 0 to 30.
  tile.addRoundedRect(QRectF(0.5, 0.5, 29, 29), 6, 6);
  p.fillPath(tile, tint);
  p.setPen(QPen(tint.darker(120), 1));
  p.drawPath(tile);
  p.drawImage(3, 3, paint::Emoji(QString::fromUtf8(gift.emoji), 24));
  return picture;
}

// Escaping keeps a quote, ampersand or angle bracket in a name from ending the attribute or
// breaking the XML.
QString Escaped(const char* text) { return QString::fromUtf8(text).toHtmlEscaped(); }

QByteArray ListText(const QVector<Category>& categories) {
  QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<gifts>\r\n");
  for (const Category& category : categories) {
    text += QStringLiteral("  <category id=\"%1\">\r\n").arg(category.id);
    for (const Gift& gift : category.gifts) {
      // Each arg call fills the lowest marker left, so the calls must follow the marker order. A
      // name or unit must not hold a percent sign followed by a digit, as the later calls would
      // take it for a marker.
      text += QStringLiteral(
                  "    <gift id=\"%1\" name=\"%2\" unit=\"%3\" type=\"%4\" value=\"%5\" "
                  "simple=\"%6\"/>\r\n")
                  .arg(gift.id)
                  .arg(Escaped(gift.name), Escaped(gift.unit))
                  .arg(gift.type)
                  .arg(gift.price)
                  .arg(gift.simple ? 1 : 0);
    }
    text += QStringLiteral("  </category>\r\n");
  }
  text += QStringLiteral("</gifts>\r\n");
  // The bytes must be UTF-8 to match the encoding declared in the first line.
  return text.toUtf8();
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // Opening for writing empties an existing file. Comparing the byte count also catches a write
  // that stopped short.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

bool WriteGiftCatalogues(const QString& folder, const QString& preview) {
  QDir().mkpath(folder);
  bool ok = true;
  QVector<QImage> sheet;
  const QVector<QPair<QString, QVector<Category>>> lists = {
      {QStringLiteral("gift.xml"), RoomCatalogue()},
      {QStringLiteral("WorldGift.xml"), WorldCatalogue()}};
  for (const auto& [name, categories] : lists) {
    // File names are appended directly, so folder must end with a slash. The &= still makes the
    // call after an earlier failure, so one bad file does not hold back the rest.
    ok &= WriteFile(folder + name, ListText(categories));
    for (const Category& category : categories) {
      for (const Gift& gift : category.gifts) {
        const QImage picture = GiftPicture(gift, category.tint);
        ok &= picture.save(folder + QString::number(gift.id) + ".bmp", "BMP");
        sheet.append(picture);
      }
    }
  }
  if (!preview.isEmpty()) {
    const int columns = 10;
    // Rounds up so that a part-filled last row gets its space: 50 pictures need 5 rows, 51 need 6.
    const int rows = (static_cast<int>(sheet.size()) + columns - 1) / columns;
    QImage view(columns * 32, rows * 32, QImage::Format_RGB32);
    view.fill(Qt::white);
    QPainter p(&view);
    // Steps of 32 leave a two-pixel gap between the 30-pixel pictures. Picture 12 goes to column
    // 2, row 1, at (64, 32).
    for (int i = 0; i < sheet.size(); ++i)
      p.drawImage(i % columns * 32, i / columns * 32, sheet[i]);
    p.end();
    // The preview is a by-product, so failing to save it does not change the result.
    view.scaled(view.size() * 3).save(preview + "/GiftItem.png", "PNG");
  }
  return ok;
}
