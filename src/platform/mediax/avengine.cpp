/*
 * Runs one MediaSession at a time and brings its pictures and sound events to the GUI thread,
 * where the picture is kept, painted and mirrored in the zoom window. OpenStream first closes the
 * old stream, then copies the current settings into the session's options, so the ticket and both
 * values must be set before it. Session callbacks do not touch the control's state directly: they
 * queue a call carrying the generation of their stream, and the call does nothing if another open
 * or close has happened since. The video and audio switches outlast a stream and apply to the next
 * one.
 */
#include "platform/mediax/avengine.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <mutex>

#include "platform/mediax/mediasession.h"
#include "platform/mediax/zoomwindow.h"

namespace {

// What the picture of 320x240 at 15 frames a second can use at most, and
// the least that still shows a picture.
constexpr int kMaxVideoKbps = 600;
constexpr int kMinVideoKbps = 64;
constexpr int kMaxResendHistoryMs = 5000;

// The newest picture of a streaming thread, waiting for the GUI thread. At
// most one hand-over is queued at a time, so a busy GUI thread only ever
// skips pictures, it never falls behind.
struct Mailbox {
  std::mutex lock;  // guards picture and posted
  QImage picture;
  bool posted = false;
};

}  // namespace

class TAVEngine2::Impl {
 public:
  std::unique_ptr<MediaSession> session;
  // Read and changed on the GUI thread only; the session callbacks carry a copy of the number.
  uint64_t generation = 0;  // which OpenStream queued events belong to
  bool open = false;
  bool own = false;
  bool videoOn = true;
  bool audioOn = true;
  bool announced = false;  // OnVideoOut raised for this stream
  int32_t valueA = 2500;
  int32_t valueB = 2500;
  QByteArray ticket;
  QImage picture;
  // Turns null by itself when the window is destroyed, so ZoomIn then makes a new one.
  QPointer<ZoomWindow> zoom;
  bool pressed = false;
};

TAVEngine2::TAVEngine2(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {
  // Tells Qt not to clear the background, which obliges paintEvent to fill the whole area.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TAVEngine2::~TAVEngine2() {
  CloseStream();
  if (d->zoom) delete d->zoom;
}

void TAVEngine2::OpenStream(const QString& address, uint16_t port, int32_t, bool own) {
  CloseStream();
  // CloseStream has already raised the number once. The first open thus goes from 0 through 1 to
  // 2, and after the next close, at 3, events still queued with 2 are dropped.
  const uint64_t generation = ++d->generation;
  d->own = own;
  d->announced = false;
  MediaSession::Options options;
  options.address = address;
  options.port = port;
  options.own = own;
  options.ticket = d->ticket;
  options.videoKbps = std::clamp(d->valueA, kMinVideoKbps, kMaxVideoKbps);
  options.resendHistoryMs = std::clamp(d->valueB, 0, kMaxResendHistoryMs);
  options.videoOn = d->videoOn;
  options.audioOn = d->audioOn;

  QPointer<TAVEngine2> self(this);
  auto mailbox = std::make_shared<Mailbox>();
  MediaSession::Callbacks callbacks;
  callbacks.picture = [this, mailbox, generation](const QImage& picture) {
    std::lock_guard<std::mutex> lock(mailbox->lock);
    mailbox->picture = picture;
    // A hand-over already queued will pick up the picture just stored, so none is added.
    if (mailbox->posted) return;
    mailbox->posted = true;
    // Queued on this control: dropped by Qt if the control is gone first.
    QMetaObject::invokeMethod(
        this,
        [this, mailbox, generation] {
          QImage latest;
          {
            // Taking the picture and clearing posted must happen under one lock; otherwise a
            // picture stored in between would find posted still set and wait without a hand-over.
            std::lock_guard<std::mutex> lock(mailbox->lock);
            latest = std::move(mailbox->picture);
            mailbox->posted = false;
          }
          // The video switch is tested again because a picture may have been queued before
          // SetVideoOn(false) cleared the display.
          if (generation != d->generation || !d->videoOn || latest.isNull()) return;
          d->picture = std::move(latest);
          if (d->zoom) d->zoom->SetPicture(d->picture);
          update();
          if (!d->announced) {
            d->announced = true;
            emit OnVideoOut(this);
          }
        },
        Qt::QueuedConnection);
  };
  // Unlike pictures, sound events are not merged: each one is queued with its own copy of the
  // spectrum, which stays valid until the slots have run.
  callbacks.sound = [this, generation](const std::vector<int16_t>& spectrum, uint32_t level) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, spectrum, level] {
          if (generation != d->generation || !d->audioOn) return;
          uint32_t volume = level;
          emit OnVolumeOut(this, volume);
          emit OnFFTOut(this, spectrum.data(), static_cast<int32_t>(spectrum.size()));
        },
        Qt::QueuedConnection);
  };
  d->session = std::make_unique<MediaSession>(options, std::move(callbacks));
  // Set even if Start fails below: IsOpen then returns true while Stats has no session and returns
  // empty figures.
  d->open = true;
  // Nothing to capture, or nowhere to send: the control stays idle.
  if (!d->session->Start()) d->session.reset();
}

void TAVEngine2::CloseStream() {
  // Raised first, so that whatever the ending session has queued no longer matches and cannot
  // bring back a picture after the clearing below.
  ++d->generation;
  d->session.reset();
  d->open = false;
  d->picture = QImage();
  if (d->zoom) d->zoom->SetPicture(QImage());
  update();
}

void TAVEngine2::SetValueA(int32_t value) { d->valueA = value; }
void TAVEngine2::SetValueB(int32_t value) { d->valueB = value; }

void TAVEngine2::SetVideoOn(bool on) {
  d->videoOn = on;
  if (d->session) d->session->SetVideoOn(on);
  // Clears the picture so that the last frame does not stay on screen; switching on again shows
  // black until the next picture comes.
  if (!on) {
    d->picture = QImage();
    if (d->zoom) d->zoom->SetPicture(QImage());
    update();
  }
}

void TAVEngine2::SetAudioOn(bool on) {
  d->audioOn = on;
  if (d->session) d->session->SetAudioOn(on);
}

void TAVEngine2::ZoomIn() {
  if (!d->zoom) {
    d->zoom = new ZoomWindow(this);
    d->zoom->setWindowTitle(windowTitle());
  }
  d->zoom->SetPicture(d->picture);
  d->zoom->show();
  d->zoom->raise();
}

int32_t TAVEngine2::SaveSnapshot(const QString& path) {
  if (d->picture.isNull() || path.isEmpty()) return 0;
  // Saves the picture in its own size, not as scaled for painting.
  return d->picture.save(path, "BMP") ? 1 : 0;
}

void TAVEngine2::SetTicket(const QByteArray& ticket) { d->ticket = ticket; }

bool TAVEngine2::IsOpen() const { return d->open; }
bool TAVEngine2::VideoOn() const { return d->videoOn; }
bool TAVEngine2::AudioOn() const { return d->audioOn; }
QImage TAVEngine2::CurrentPicture() const { return d->picture; }
MediaStats TAVEngine2::Stats() const { return d->session ? d->session->TakeStats() : MediaStats{}; }

void TAVEngine2::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (d->picture.isNull()) return;
  // Fits the picture inside the control and centres it: 320x240 in a 400x400 control becomes
  // 400x300 with 50 black rows above and below.
  QSize size = d->picture.size().scaled(this->size(), Qt::KeepAspectRatio);
  QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, d->picture);
}

void TAVEngine2::mousePressEvent(QMouseEvent* event) {
  // The latest press decides: pressing another button while the left one is held cancels the
  // click. OnMouseDown is raised for any button.
  d->pressed = event->button() == Qt::LeftButton;
  emit OnMouseDown(this);
}

void TAVEngine2::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs the left button pressed here and released inside the control; dragging out
  // before releasing cancels it.
  bool click = d->pressed && event->button() == Qt::LeftButton &&
               rect().contains(event->position().toPoint());
  d->pressed = false;
  if (click) emit OnClick(this);
}
