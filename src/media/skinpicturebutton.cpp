#include "media/skinpicturebutton.h"

#include <QDir>
#include <QPainter>
#include <QStyleOptionButton>

#include "common/apppath.h"

QImage LoadSkinPicture(const QString& file) {
  if (file.isEmpty()) return QImage();
  const QString path =
      QDir::isAbsolutePath(file) ? file : AppPath() + QStringLiteral("SkinRes/Default/") + file;
  return QImage(path);
}

TSkinPictureButton::TSkinPictureButton(QWidget* parent) : QPushButton(parent) {}

void TSkinPictureButton::SetSkinPicture(const QString& file) {
  // The skin sets the property each time it polishes the button: read the
  // file only when the name changes.
  if (file == FSkinPicture) return;
  FSkinPicture = file;
  FPicture = LoadSkinPicture(file);
  update();
}

void TSkinPictureButton::paintEvent(QPaintEvent* event) {
  if (FPicture.isNull()) {
    QPushButton::paintEvent(event);
    return;
  }
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(rect(), FPicture);
  // Pressed and hovered states darken or lighten the face a little, and a
  // disabled button is greyed, so the picture still answers the mouse.
  if (!isEnabled()) {
    p.fillRect(rect(), QColor(255, 255, 255, 120));
  } else if (isDown()) {
    p.fillRect(rect(), QColor(0, 0, 0, 40));
  } else if (underMouse()) {
    p.fillRect(rect(), QColor(255, 255, 255, 40));
  }
  if (!text().isEmpty()) {
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(rect(), Qt::AlignCenter, text());
  }
}
