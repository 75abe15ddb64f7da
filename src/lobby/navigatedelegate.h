#pragma once
// Draws a directory item as the lobby shows it: the area's picture on the
// left, its name and below it the title line with the online number.

#include <QStyledItemDelegate>

class TNavigateDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
