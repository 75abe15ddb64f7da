#include "gifts/giftinfomanager.h"

#include <algorithm>
#include <thread>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include "gifts/bitmapreader.h"

namespace {

// A gift picture is a few kilobytes; anything far larger is no picture.
constexpr qint64 kLargestPictureFile = 4 * 1024 * 1024;
// Threads that read the pictures of a large catalogue, the loader's own
// included; a small catalogue is read by the loader alone.
constexpr size_t kPictureReaders = 4;
constexpr size_t kFilesPerReader = 256;

// A gift's picture from its file, fitted to the picture size; a null image
// when the file is missing or unreadable.
QImage ReadPicture(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestPictureFile) return {};
  const QByteArray bytes = file.readAll();
  QImage picture = ReadPlainBitmap(bytes);
  if (picture.isNull()) picture = QImage::fromData(bytes);
  if (picture.isNull()) return {};
  if (picture.width() != kGiftPictureSize || picture.height() != kGiftPictureSize) {
    picture = picture.scaled(kGiftPictureSize, kGiftPictureSize, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
  }
  return picture;
}

// The pictures of the files, in their order: opening thousands of small
// files costs the system more than decoding them, so a few threads share
// the work. Each result slot is written by one thread only.
std::vector<QImage> ReadPictures(const std::vector<QString>& files) {
  std::vector<QImage> pictures(files.size());
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i = next++; i < files.size(); i = next++) pictures[i] = ReadPicture(files[i]);
  };
  const size_t helpers = std::min<size_t>(kPictureReaders - 1, files.size() / kFilesPerReader);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  return pictures;
}

}  // namespace

TGiftInfoManager::TGiftInfoManager(QObject* parent) : QObject(parent) {}

bool TGiftInfoManager::LoadFromFile(const QString& path) {
  const int first = FGifts.Count();
  if (!FGifts.LoadFromFile(path)) return false;
  const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
  std::vector<QString> files;
  for (int i = first; i < FGifts.Count(); ++i) {
    files.push_back(folder + GiftPictureFileName(FGifts.At(i).GiftID));
  }
  const std::vector<QImage> pictures = ReadPictures(files);
  const QImage placeholder = PlaceholderPicture();
  for (const QImage& picture : pictures) {
    FOwnPicture.append(!picture.isNull());
    FPictures.append(picture.isNull() ? placeholder : picture);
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
