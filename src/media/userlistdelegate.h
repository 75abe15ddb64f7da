#pragma once
// Draws the rows of the user list: striped background, the three picture
// columns, the manager mark, the seal and the coloured texts.

#include <QStyledItemDelegate>

class TUserListPanel;
struct TRoomUser;

class TUserListDelegate : public QStyledItemDelegate {
 public:
  explicit TUserListDelegate(TUserListPanel* panel);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  static constexpr int RowHeight = 22;

  // The colour of a user's texts: green when hidden, red from role 30 on.
  static QColor TextColor(const TRoomUser& user);

 private:
  TUserListPanel* FPanel;
};
