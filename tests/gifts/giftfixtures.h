#pragma once
// Small gift lists written into a temporary folder, with pictures of one
// flat colour each so a test can tell which picture it got.

#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include "gifts/giftcatalogue.h"

namespace giftfixtures {

// One gift element of a list.
inline QString Gift(int id, const QString& name, int type = 0, int price = 10, bool simple = false,
                    const QString& unit = QStringLiteral("个")) {
  return QStringLiteral(
             "<gift id=\"%1\" name=\"%2\" unit=\"%3\" type=\"%4\" value=\"%5\" "
             "simple=\"%6\"/>")
      .arg(id)
      .arg(name, unit)
      .arg(type)
      .arg(price)
      .arg(simple ? 1 : 0);
}

inline QString Category(int id, const QString& gifts) {
  return QStringLiteral("<category id=\"%1\">%2</category>").arg(id).arg(gifts);
}

inline QString List(const QString& categories) {
  return QStringLiteral("<gifts>%1</gifts>").arg(categories);
}

// The colour of a gift's fixture picture.
inline QColor PictureColour(int giftId) {
  return QColor((giftId * 37) % 256, (giftId * 91) % 256, (giftId * 53) % 256);
}

class TFolder {
 public:
  QString Path() const { return FDir.path() + QLatin1Char('/'); }
  // Writes a list; returns its path.
  QString WriteList(const QString& name, const QString& text) const {
    QFile file(Path() + name);
    if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
    return file.fileName();
  }
  void WritePicture(int giftId) const {
    QImage picture(30, 30, QImage::Format_RGB32);
    picture.fill(PictureColour(giftId));
    picture.save(Path() + GiftPictureFileName(giftId), "BMP");
  }

 private:
  QTemporaryDir FDir;
};

}  // namespace giftfixtures
