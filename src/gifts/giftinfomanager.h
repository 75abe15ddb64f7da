#pragma once
// TGiftInfoManager: a gift catalogue with its pictures. The program keeps
// two, the room gifts and the world gifts, made empty at start-up and
// filled once by the lobby's loader thread.
//
// Every gift of the list has exactly one picture at the same position: a
// gift whose picture file is missing or unreadable gets the placeholder
// picture, so the pictures of the gifts after it stay theirs.
//
// Loading: BeginLoading() (on the GUI thread, before the loader starts)
// marks the catalogue as being filled; the loader thread then calls
// LoadFromFile() and finally EndLoading(). Until then no other thread may
// read the catalogue: readers go through WhenReady(), which runs at once on
// a finished catalogue and otherwise on the GUI thread when the load ends.
// A catalogue that was never loaded counts as finished (empty).

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>

#include "gifts/giftcatalogue.h"

// The size of a gift picture.
inline constexpr int kGiftPictureSize = 30;

class TGiftInfoManager : public QObject {
  Q_OBJECT

 public:
  explicit TGiftInfoManager(QObject* parent = nullptr);

  // Appends the gifts of one list and their pictures, read from the
  // folder of the list. False when the file gave no gift list.
  bool LoadFromFile(const QString& path);

  void BeginLoading();
  // Safe on any thread; Loaded() is delivered on this object's thread.
  void EndLoading();
  bool IsReady() const { return FReady.load(std::memory_order_acquire); }
  // Calls ready now when the catalogue is finished, else once when it is
  // (on this object's thread); not at all when context is gone by then.
  void WhenReady(QObject* context, std::function<void()> ready) const;

  int Count() const { return FGifts.Count(); }
  const TGiftCatalogue& Gifts() const { return FGifts; }
  const TGiftInfo& At(int i) const { return FGifts.At(i); }
  PGiftInfo Find(int giftId) const { return FGifts.Find(giftId); }
  // The picture of the i-th gift (kGiftPictureSize square).
  const QImage& Picture(int i) const { return FPictures.at(i); }
  // Whether the i-th gift's own picture was loaded (not the placeholder).
  bool HasOwnPicture(int i) const { return FOwnPicture.at(i); }

  bool IsTopGift(int giftId) const { return FGifts.IsTopGift(giftId); }
  QString UnitOf(int giftId) const { return FGifts.UnitOf(giftId); }

  // The quick-give choice of the quick gift window and the video panels'
  // gift buttons.
  int QuickGiftID() const;
  int CurrentGiftID() const { return FCurrentGiftID; }
  void SetCurrentGiftID(int giftId) { FCurrentGiftID = static_cast<quint16>(giftId); }
  int CurrentCount() const { return FCurrentCount; }
  void SetCurrentCount(int count) { FCurrentCount = count; }

  // The picture of a gift whose own is missing.
  static QImage PlaceholderPicture();

 signals:
  void Loaded();

 private:
  TGiftCatalogue FGifts;
  QList<QImage> FPictures;
  QList<bool> FOwnPicture;
  std::atomic<bool> FReady{true};
  quint16 FCurrentGiftID = 0;
  int FCurrentCount = 1;
};

// The unit word of a gift by the room's rule: the room catalogue's, and
// when that gives the default word, the world catalogue's.
QString GiftUnitOf(const TGiftInfoManager& roomGifts, const TGiftInfoManager& worldGifts,
                   int giftId);
// A top gift of either catalogue.
bool IsTopGiftOfEither(const TGiftInfoManager& roomGifts, const TGiftInfoManager& worldGifts,
                       int giftId);
