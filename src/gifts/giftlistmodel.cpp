/*
 * Presents a catalogue's gifts as rows and filters them by a rule. The model hands out a record's
 * address as a number under GiftRole, and GiftAt turns it back into a pointer; this works through
 * a filter model too, since a proxy passes the role on to its source. The records stay the
 * property of the catalogue.
 */
#include "gifts/giftlistmodel.h"

#include "common/gbk.h"
#include "gifts/giftinfomanager.h"

QString GiftCaption(const TGiftInfo& gift) { return gbk::cut(gift.GiftName, kGiftCaptionBytes); }

QString GiftPanelHint(const TGiftInfo& gift) {
  QString hint = gift.Price != 0 ? GiftFormHint(gift) : gift.GiftName;
  if (gift.GiftType == giftkind::Lucky) hint += QStringLiteral(",送出有机会获赠最高500倍金币");
  return hint;
}

QString GiftFormHint(const TGiftInfo& gift) {
  return QStringLiteral("%1,价格:%2币").arg(gift.GiftName).arg(gift.Price);
}

TGiftListModel::TGiftListModel(const TGiftInfoManager& gifts, QObject* parent)
    : QAbstractListModel(parent), FGifts(gifts) {}

int TGiftListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FGifts.Count();
}

QVariant TGiftListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= FGifts.Count()) return {};
  const int row = index.row();
  switch (role) {
    case Qt::DisplayRole:
      return GiftCaption(FGifts.At(row));
    case Qt::DecorationRole: {
      // The cache grows to the catalogue's size before the reference below is taken, because a
      // resize may move its elements.
      if (FPixmaps.size() < static_cast<size_t>(FGifts.Count())) FPixmaps.resize(FGifts.Count());
      QPixmap& pixmap = FPixmaps[static_cast<size_t>(row)];
      // Converted once per row, on first request. A QPixmap belongs to the GUI thread, whereas the
      // catalogue's QImage can be made on the loader's thread.
      if (pixmap.isNull()) pixmap = QPixmap::fromImage(FGifts.Picture(row));
      return pixmap;
    }
    case GiftRole:
      return QVariant::fromValue(reinterpret_cast<quintptr>(&FGifts.At(row)));
    case PictureIndexRole:
      return row;
    default:
      return {};
  }
}

void TGiftListModel::Reset() {
  beginResetModel();
  // Cleared inside the reset, so views that ask again afterwards get pixmaps made from the current
  // rows.
  FPixmaps.clear();
  endResetModel();
}

PGiftInfo TGiftListModel::GiftAt(const QModelIndex& index) {
  return index.isValid() ? reinterpret_cast<PGiftInfo>(index.data(GiftRole).value<quintptr>())
                         : nullptr;
}

TGiftFilterModel::TGiftFilterModel(TRule rule, QObject* parent)
    : QSortFilterProxyModel(parent), FRule(std::move(rule)) {}

bool TGiftFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  const PGiftInfo gift = TGiftListModel::GiftAt(sourceModel()->index(sourceRow, 0, sourceParent));
  // A row without a record is rejected before the rule would dereference it.
  return gift && FRule(*gift);
}
