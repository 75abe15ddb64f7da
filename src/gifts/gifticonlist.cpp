/*
 * Shows gifts as a wrapping grid of icons and turns mouse events into hints and a press signal. A
 * pointer position becomes a model index and then, through TGiftListModel::GiftAt, a gift record,
 * so the model set on the list must answer GiftRole. The delegate is separate: it paints selected
 * cells itself and leaves the others to its base class.
 */
#include "gifts/gifticonlist.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "gifts/giftinfomanager.h"
#include "gifts/giftinputs.h"
#include "gifts/giftlistmodel.h"

TGiftIconList::TGiftIconList(TGiftHintWindow* hint, THintText hintText, QWidget* parent)
    : QListView(parent), FHint(hint), FHintText(std::move(hintText)) {
  setViewMode(QListView::IconMode);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setUniformItemSizes(true);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  setGridSize(kCellSize);
  setIconSize(QSize(kGiftPictureSize, kGiftPictureSize));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setFixedWidth(kScrollBarWidth);
  verticalScrollBar()->setProperty("skin", QStringLiteral("vscrollbar"));
  // Without tracking, move events come only while a button is held, and hovering would show no
  // hint.
  setMouseTracking(true);
}

PGiftInfo TGiftIconList::GiftAt(const QPoint& viewportPos) const {
  return TGiftListModel::GiftAt(indexAt(viewportPos));
}

PGiftInfo TGiftIconList::SelectedGift() const {
  // There is no selection model until a model has been set on the view.
  const QModelIndexList selected =
      selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
  return selected.isEmpty() ? nullptr : TGiftListModel::GiftAt(selected.first());
}

void TGiftIconList::SelectFirst() {
  if (!model() || model()->rowCount() == 0) return;
  setCurrentIndex(model()->index(0, 0));
}

int TGiftIconList::GiftCount() const { return model() ? model()->rowCount() : 0; }

void TGiftIconList::mousePressEvent(QMouseEvent* event) {
  // The base class goes first, so that current item and selection are up to date when GiftPressed
  // is handled.
  QListView::mousePressEvent(event);
  if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier) return;
  if (const PGiftInfo gift = GiftAt(event->position().toPoint())) emit GiftPressed(gift);
}

void TGiftIconList::mouseMoveEvent(QMouseEvent* event) {
  QListView::mouseMoveEvent(event);
  const PGiftInfo gift = GiftAt(event->position().toPoint());
  if (!gift || !FHint) {
    // Over an empty part of the list the hint of the last gift must go; a list made without a hint
    // window shows none at all.
    if (FHint) FHint->hide();
    return;
  }
  FHint->ShowAt(event->globalPosition().toPoint(), FHintText(*gift));
}

void TGiftIconList::leaveEvent(QEvent* event) {
  if (FHint) FHint->hide();
  QListView::leaveEvent(event);
}

void TGiftIconList::updateGeometries() {
  QListView::updateGeometries();
  // The base class works out its own scroll steps at each layout, so these have to be set again
  // after its call.
  verticalScrollBar()->setSingleStep(kScrollSmallStep);
  verticalScrollBar()->setPageStep(kScrollLargeStep);
}

void TSelectedGiftDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  if (!(option.state & QStyle::State_Selected)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The option is const, and initStyleOption fills the copy with the index's text and icon, which
  // the two rectangles depend on.
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
  const QRect iconRect =
      style->subElementRect(QStyle::SE_ItemViewItemDecoration, &item, item.widget);
  const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
  painter->save();
  painter->fillRect(option.rect, QColor(kSelectedFill));
  // Drawing the model's pixmap directly avoids the tint a style may give a selected icon. A 30
  // pixel picture in a 43 pixel cell starts (43 - 30) / 2 = 6 pixels from the left.
  const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
  // Where the list draws an unselected picture: centred in the cell.
  painter->drawPixmap(option.rect.left() + (option.rect.width() - picture.width()) / 2,
                      iconRect.top(), picture);
  // The caption starts two pixels further right, and the ellipsis is measured against the width
  // that remains.
  const QRect caption = textRect.adjusted(2, 0, 0, 0);
  painter->setPen(option.palette.color(QPalette::Text));
  painter->drawText(caption, Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(item.text, Qt::ElideRight, caption.width()));
  painter->restore();
}
