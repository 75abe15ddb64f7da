#pragma once
// The gifts of a catalogue as a list model, and the filtered views of it
// that the gift panel's tabs and the gift forms show.

#include <QAbstractListModel>
#include <QPixmap>
#include <QSortFilterProxyModel>
#include <functional>
#include <vector>

#include "gifts/giftcatalogue.h"

class TGiftInfoManager;

// The caption under a gift's icon: the first 6 bytes of its name.
inline constexpr int kGiftCaptionBytes = 6;
QString GiftCaption(const TGiftInfo& gift);

// The hint over a gift of the gift panel: name and price (the name alone
// for a gift that costs nothing), and the lucky gift's promise.
QString GiftPanelHint(const TGiftInfo& gift);
// The hint over a gift of the gift forms: always name and price.
QString GiftFormHint(const TGiftInfo& gift);

// One row per gift of a finished catalogue, in list order. The catalogue
// must outlive the model; Reset() after it grew.
class TGiftListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { GiftRole = Qt::UserRole + 1, PictureIndexRole };

  explicit TGiftListModel(const TGiftInfoManager& gifts, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void Reset();

  static PGiftInfo GiftAt(const QModelIndex& index);

 private:
  const TGiftInfoManager& FGifts;
  // The pictures as pixmaps, made when first shown.
  mutable std::vector<QPixmap> FPixmaps;
};

// The gifts of a model that a rule picks, in list order.
class TGiftFilterModel : public QSortFilterProxyModel {
 public:
  using TRule = std::function<bool(const TGiftInfo&)>;
  TGiftFilterModel(TRule rule, QObject* parent = nullptr);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  TRule FRule;
};
