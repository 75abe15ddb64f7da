#pragma once
// The read-only list of gift icons that the gift panel's tabs and the gift
// forms show: pictures with their captions in cells of 43 x 54 pixels, a
// 20 px scroll bar at the right, and a hint over the gift under the mouse.

#include <QListView>
#include <QStyledItemDelegate>
#include <functional>

#include "gifts/giftcatalogue.h"

class TGiftHintWindow;

class TGiftIconList : public QListView {
  Q_OBJECT

 public:
  static constexpr QSize kCellSize{43, 54};
  static constexpr int kScrollBarWidth = 20;
  static constexpr int kScrollSmallStep = 10;
  static constexpr int kScrollLargeStep = 50;

  using THintText = std::function<QString(const TGiftInfo&)>;
  // The hint window is shared by the lists of one window.
  TGiftIconList(TGiftHintWindow* hint, THintText hintText, QWidget* parent = nullptr);

  PGiftInfo GiftAt(const QPoint& viewportPos) const;
  PGiftInfo SelectedGift() const;
  void SelectFirst();
  // Rows shown.
  int GiftCount() const;

 signals:
  // The left button pressed without a modifier key over a gift.
  void GiftPressed(PGiftInfo gift);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void updateGeometries() override;

 private:
  TGiftHintWindow* FHint;
  THintText FHintText;
};

// The forms draw a selected gift themselves: the cell filled light blue, the
// picture and the caption (cut with an ellipsis) over it.
class TSelectedGiftDelegate : public QStyledItemDelegate {
 public:
  static constexpr QRgb kSelectedFill = qRgb(177, 225, 248);
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};
