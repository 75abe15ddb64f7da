#include "media/spectrumpanel.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "media/skinpicturebutton.h"

TSpectrumPanel::TSpectrumPanel(QWidget* parent) : QWidget(parent) { resize(70, 40); }

TSpectrumPanel::~TSpectrumPanel() = default;

void TSpectrumPanel::SetSpacing(int spacing) {
  if (spacing == FSpacing) return;
  FSpacing = spacing;
  Compose();
  update();
}

void TSpectrumPanel::SetSkinPicture(const QString& file) {
  if (file == FSkinPicture) return;
  FSkinPicture = file;
  FBarPicture = LoadSkinPicture(file);
  Compose();
  update();
}

void TSpectrumPanel::ResetBackground() {
  FBackground = QImage();
  FFrame = QImage();
  update();
}

void TSpectrumPanel::ShowSpectrum(const int16_t* data, int count) {
  if (!data || count < 0) count = 0;
  const int pairs = count / 2;
  for (int i = 0; i < pairs && i < kBarCount; ++i) {
    const double re = data[2 * i], im = data[2 * i + 1];
    FBars[size_t(i)] = int(std::sqrt(re * re + im * im));
  }
  if (FBackground.size() != size()) TakeBackground();
  Compose();
  repaint();
}

// What the parent shows under the panel: its own background and the
// pictures (labels) below the panel that overlap it. Controls that draw
// themselves, such as the video, are left out: where nothing is drawn the
// frame stays transparent and they show through.
void TSpectrumPanel::TakeBackground() {
  // Drawn into a picture of its own: rendering sends the pending move and
  // resize events first, which drop the background held.
  QImage background(size(), QImage::Format_ARGB32_Premultiplied);
  background.fill(Qt::transparent);
  QWidget* parent = parentWidget();
  if (!parent) {
    FBackground = background;
    return;
  }
  FTakingBackground = true;
  parent->render(&background, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
  for (QObject* child : parent->children()) {
    if (child == this) break;  // the siblings after this one lie above it
    auto* sibling = qobject_cast<QLabel*>(child);
    if (!sibling || !sibling->isVisible() || !sibling->geometry().intersects(geometry())) continue;
    const QRect overlap = sibling->geometry() & geometry();
    sibling->render(&background, overlap.topLeft() - pos(),
                    QRegion(overlap.translated(-sibling->pos())),
                    QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  FTakingBackground = false;
  FBackground = background;
}

void TSpectrumPanel::Compose() {
  if (width() <= 0 || height() <= 0) {
    FFrame = QImage();
    return;
  }
  // Until a background is taken (the first data), the frame is clear.
  if (FBackground.size() == size()) {
    FFrame = FBackground;
  } else {
    FFrame = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    FFrame.fill(Qt::transparent);
  }
  if (FBarPicture.isNull()) return;
  QPainter p(&FFrame);
  const int w = FBarPicture.width(), h = FBarPicture.height();
  for (int i = 0; i < kBarCount; ++i) {
    const int rows = std::min(h, h * std::max(0, FBars[size_t(i)]) / kFullValue);
    if (rows <= 0) continue;
    p.drawImage(QRect(i * w + FSpacing, height() - rows, w, rows), FBarPicture,
                QRect(0, h - rows, w, rows));
  }
}

void TSpectrumPanel::paintEvent(QPaintEvent*) {
  if (FTakingBackground) return;
  if (FFrame.size() != size()) Compose();
  if (FFrame.isNull()) return;
  QPainter p(this);
  p.drawImage(0, 0, FFrame);
}

void TSpectrumPanel::moveEvent(QMoveEvent*) {
  // Another place has another background.
  FBackground = QImage();
  FFrame = QImage();
  update();
}

void TSpectrumPanel::resizeEvent(QResizeEvent*) {
  FBackground = QImage();
  FFrame = QImage();
  update();
}

void TSpectrumPanel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(event);
}
