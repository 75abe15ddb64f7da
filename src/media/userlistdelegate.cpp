/*
 * Paints the cells of a user list from the record the panel gives for the row. The background goes
 * first, then either a picture column or a text column. A picture list the panel lacks just leaves
 * its pictures out.
 */
#include "media/userlistdelegate.h"

#include <QPainter>

#include "media/userlistpanel.h"

TUserListDelegate::TUserListDelegate(TUserListPanel* panel)
    : QStyledItemDelegate(panel), FPanel(panel) {}

// Hidden wins over role: a hidden user of role 40 is green. For the others 29 is black and 30
// already red.
QColor TUserListDelegate::TextColor(const TRoomUser& user) {
  if (user.IsHidden) return QColor(2, 154, 55);
  return user.Role < 30 ? QColor(Qt::black) : QColor(255, 0, 0);
}

QSize TUserListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(RowHeight);
  return size;
}

void TUserListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  const TRoomUser* user = FPanel->RowUser(index.row());
  if (!user) return;
  const QRect cell = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  QColor background = index.row() % 2 == 1 ? QColor(234, 234, 234) : QColor(Qt::white);
  if (selected) background = QColor(177, 225, 248);
  painter->fillRect(cell, background);

  const int column = index.column();
  // The column number indexes Icons directly, so the columns up to ucHead must keep that array's
  // order.
  if (column <= ucHead) {
    const int picture = user->Icons[column].Current;
    if (FPanel->FRanks && picture >= 0) {
      painter->drawPixmap(cell.left() + 2, cell.top() + 4, FPanel->FRanks->Pixmap(picture));
    }
    if (column == ucHead && user->ManagerMark && FPanel->FMarks && !FPanel->FMarks->isEmpty()) {
      painter->drawImage(QRect(cell.left(), cell.top() + 8, 12, 12), FPanel->FMarks->first());
    }
    return;
  }
  // Drawn before the text, so a long name runs over the seal.
  if (column == ucNickName && user->SealImage >= 0 && FPanel->FSeals) {
    const QPixmap seal = FPanel->FSeals->Pixmap(user->SealImage);
    if (!seal.isNull()) {
      // QRect's right() is left + width - 1, hence the 1: in a cell from 0, 100 wide, a seal 30
      // wide starts at 70.
      painter->drawPixmap(cell.right() + 1 - FPanel->FSeals->Width(), cell.top(), seal);
    }
  }
  const QString text = column == ucNickName ? user->NickName : QString::number(user->UserID);
  painter->setPen(TextColor(*user));
  const QRect textRect = cell.adjusted(2, 0, -2, 0);
  const QString shown =
      option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width(), Qt::TextSingleLine);
  painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}
