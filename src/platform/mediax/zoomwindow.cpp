/*
 * Keeps the last picture and paints it centred on black, as large as the window allows without
 * distortion; SetPicture only stores it and asks for a repaint.
 */
#include "platform/mediax/zoomwindow.h"

#include <QPainter>

namespace {
constexpr int kZoom = 2;
}

ZoomWindow::ZoomWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  // Qt then skips clearing the background, so paintEvent must cover the whole window itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(320 * kZoom, 240 * kZoom);
}

void ZoomWindow::SetPicture(const QImage& picture) {
  FPicture = picture;
  update();
}

void ZoomWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (FPicture.isNull()) return;
  QSize size = FPicture.size().scaled(this->size(), Qt::KeepAspectRatio);
  QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, FPicture);
}
