#include "platform/mediax/avengine.h"

#include <QMouseEvent>
#include <QPainter>

class TAVEngine2::Impl {
 public:
  bool open = false;
  bool videoOn = true;
  bool audioOn = true;
  int32_t valueA = 2500;
  int32_t valueB = 2500;
  QByteArray ticket;
  QImage picture;
  bool pressed = false;
};

TAVEngine2::TAVEngine2(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {}

TAVEngine2::~TAVEngine2() = default;

void TAVEngine2::OpenStream(const QString&, uint16_t, int32_t, bool) {}

void TAVEngine2::CloseStream() {
  d->open = false;
  d->picture = QImage();
  update();
}

void TAVEngine2::SetValueA(int32_t value) { d->valueA = value; }
void TAVEngine2::SetValueB(int32_t value) { d->valueB = value; }
void TAVEngine2::SetVideoOn(bool on) { d->videoOn = on; }
void TAVEngine2::SetAudioOn(bool on) { d->audioOn = on; }
void TAVEngine2::ZoomIn() {}

int32_t TAVEngine2::SaveSnapshot(const QString& path) {
  if (d->picture.isNull()) return 0;
  return d->picture.save(path, "BMP") ? 1 : 0;
}

void TAVEngine2::SetTicket(const QByteArray& ticket) { d->ticket = ticket; }

bool TAVEngine2::IsOpen() const { return d->open; }
bool TAVEngine2::VideoOn() const { return d->videoOn; }
bool TAVEngine2::AudioOn() const { return d->audioOn; }
QImage TAVEngine2::CurrentPicture() const { return d->picture; }

void TAVEngine2::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
}

void TAVEngine2::mousePressEvent(QMouseEvent* event) {
  d->pressed = event->button() == Qt::LeftButton;
  emit OnMouseDown(this);
}

void TAVEngine2::mouseReleaseEvent(QMouseEvent* event) {
  if (d->pressed && event->button() == Qt::LeftButton &&
      rect().contains(event->position().toPoint()))
    emit OnClick(this);
  d->pressed = false;
}
