/*
 * Paints a directory item in two passes: the style draws the background and selection, then the
 * picture and two text lines are laid over it from the model's roles. The row height is fixed by
 * TNavigateManager, whatever the font.
 */
#include "lobby/navigatedelegate.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>

#include "lobby/navigatemanager.h"

namespace {
constexpr int kMargin = 4;
constexpr int kIconWidth = 42;
constexpr int kIconHeight = 41;
}  // namespace

void TNavigateDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  // Text and icon are emptied so that the style does not draw them a second time beneath the
  // layout below.
  background.text.clear();
  background.icon = QIcon();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

  const QRect cell = option.rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
  const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
  // Centred vertically: in an item 60 high the cell is 52, so the picture starts (52 - 41) / 2 = 5
  // below its top.
  const QRect iconRect(cell.left(), cell.top() + (cell.height() - kIconHeight) / 2, kIconWidth,
                       kIconHeight);
  if (!icon.isNull()) icon.paint(painter, iconRect);

  // The indent of 42 + 8 = 50 applies without a picture too, which keeps the names aligned.
  const QRect textRect = cell.adjusted(kIconWidth + kMargin * 2, 0, 0, 0);
  const QRect nameRect(textRect.left(), textRect.top(), textRect.width(), textRect.height() / 2);
  const QRect titleRect(textRect.left(), nameRect.bottom(), textRect.width(),
                        textRect.height() - nameRect.height());
  // The view uses the same painter for other items, so the pen and font must be restored.
  painter->save();
  const bool selected = option.state & QStyle::State_Selected;
  painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  QFont bold = option.font;
  bold.setBold(true);
  painter->setFont(bold);
  painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
  painter->setFont(option.font);
  // A selected item keeps the highlight colour, as grey could be hard to read on it.
  if (!selected) painter->setPen(QColor(0x66, 0x66, 0x66));
  painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(TNavigateManager::kTitleRole).toString());
  painter->restore();
}

QSize TNavigateDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  return QSize(QStyledItemDelegate::sizeHint(option, index).width(), TNavigateManager::kItemHeight);
}
