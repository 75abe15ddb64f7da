#include "gifts/giftinfomanager.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace {

// A gift's picture from its file, fitted to the picture size; a null image
// when the file is missing or unreadable.
QImage ReadPicture(const QString& path) {
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  QImage picture = reader.read();
  if (picture.isNull()) return {};
  if (picture.width() != kGiftPictureSize || picture.height() != kGiftPictureSize) {
    picture = picture.scaled(kGiftPictureSize, kGiftPictureSize, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
  }
  return picture;
}

}  // namespace

TGiftInfoManager::TGiftInfoManager(QObject* parent) : QObject(parent) {}

bool TGiftInfoManager::LoadFromFile(const QString& path) {
  const int first = FGifts.Count();
  if (!FGifts.LoadFromFile(path)) return false;
  const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
  const QImage placeholder = PlaceholderPicture();
  for (int i = first; i < FGifts.Count(); ++i) {
    QImage picture = ReadPicture(folder + GiftPictureFileName(FGifts.At(i).GiftID));
    FOwnPicture.append(!picture.isNull());
    FPictures.append(picture.isNull() ? placeholder : std::move(picture));
  }
  return true;
}

void TGiftInfoManager::BeginLoading() { FReady.store(false, std::memory_order_release); }

void TGiftInfoManager::EndLoading() {
  FReady.store(true, std::memory_order_release);
  // Emitted on the catalogue's own thread, after any WhenReady that saw the
  // load unfinished has connected.
  QMetaObject::invokeMethod(this, &TGiftInfoManager::Loaded, Qt::QueuedConnection);
}

void TGiftInfoManager::WhenReady(QObject* context, std::function<void()> ready) const {
  if (IsReady()) {
    ready();
    return;
  }
  connect(this, &TGiftInfoManager::Loaded, context, std::move(ready), Qt::SingleShotConnection);
}

int TGiftInfoManager::QuickGiftID() const {
  if (FCurrentGiftID != 0) return FCurrentGiftID;
  for (int i = 0; i < FGifts.Count(); ++i) {
    if (FGifts.At(i).IsSimple) return FGifts.At(i).GiftID;
  }
  return 0;
}

QImage TGiftInfoManager::PlaceholderPicture() {
  QImage picture(kGiftPictureSize, kGiftPictureSize, QImage::Format_RGB32);
  picture.fill(QColor(250, 250, 250));
  QPainter p(&picture);
  p.setPen(QPen(QColor(196, 196, 196), 1, Qt::DashLine));
  p.drawRect(2, 2, kGiftPictureSize - 5, kGiftPictureSize - 5);
  return picture;
}

QString GiftUnitOf(const TGiftInfoManager& roomGifts, const TGiftInfoManager& worldGifts,
                   int giftId) {
  const QString unit = roomGifts.UnitOf(giftId);
  return unit == kDefaultGiftUnit ? worldGifts.UnitOf(giftId) : unit;
}

bool IsTopGiftOfEither(const TGiftInfoManager& roomGifts, const TGiftInfoManager& worldGifts,
                       int giftId) {
  return roomGifts.IsTopGift(giftId) || worldGifts.IsTopGift(giftId);
}
