#pragma once
// TfrmGiveGroupGift ("群刷道具"): one gift in one quantity to many users of
// the room. The rows are the user list's records in rank order, with their
// animated rank pictures and drawn check boxes; four boxes select hosts,
// managers, VIPs or everybody. "发送" asks the room for one gift a checked
// user, and stops once the coins no longer pay for another.

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "gifts/giftcatalogue.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TGiftInfoManager;
class TImageList;
struct TRoomUser;

namespace Ui {
class TfrmGiveGroupGift;
}

class TfrmGiveGroupGift : public QDialog {
  Q_OBJECT

 public:
  static constexpr int AnimationMs = 250;

  // gifts: the room catalogue, read already.
  TfrmGiveGroupGift(const TGiftInfoManager& gifts, QWidget* owner);
  ~TfrmGiveGroupGift() override;

  // The user list's record of a user, nullptr once the user has left.
  using TUserFinder = std::function<TRoomUser*(int userID)>;

  // The rank pictures, the room's user records in list order, the own
  // coins, and where the rows find their records later: a row keeps its
  // user's ID only, so a user who leaves while the window is open leaves
  // a row without a record behind, never a dangling one.
  void PrepareGroup(const TImageList* ranks, const std::vector<TRoomUser*>& users, int coins,
                    TUserFinder findUser);

  int UserMoney() const { return FUserMoney; }
  void SetUserMoney(int coins) { FUserMoney = coins; }

  // Rows, top to bottom: their records (nullptr for a user gone) and check
  // texts.
  int RowCount() const;
  TRoomUser* RowUser(int row) const;
  QString RowCheckText(int row) const;
  int SelectedCount() const { return FSelectedCount; }
  // The gift chosen in the gift box, or nullptr.
  PGiftInfo SelectedGift() const;
  // Where the check box of a row is drawn, in the list's viewport.
  QRect CheckBoxRect(int row) const;

  // What the controls do (their signals run them; tests call them).
  void SelectionBoxClick();
  void CategoryChanged(int index);
  void GiftChanged(int index);
  void CountChanged();
  void btnSendClick();
  void Timer1Timer();
  const QTimer& Timer1() const { return FTimer; }

  QCheckBox* chkSelectAll;
  QCheckBox* chkSelectBaby;
  QCheckBox* chkSelectManager;
  QCheckBox* chkSelectVIP;
  QTreeWidget* lvUserList;
  QLabel* ImgGift;
  QLabel* lblGiftName;
  QLabel* lblGiftPrice;
  QComboBox* cbbGiftType;
  QComboBox* cbbGiftInfo;
  QComboBox* cbbGiftCount;
  QLabel* lblGiftValue;
  QLabel* lblSelectCount;
  QPushButton* btnSend;
  QPushButton* btnCancel;

 signals:
  void OnGiveGroupGift(int userIdTo, int giftId, int giftCount);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  friend class TGroupRowDelegate;

  void AddRow(const TRoomUser& user);
  void CountSelected();
  void UpdateTotal();
  void ListPress(const QPoint& viewportPos, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers);
  // The rank picture a row shows now.
  int RankPicture(const TRoomUser& user) const;

  std::unique_ptr<Ui::TfrmGiveGroupGift> ui;
  const TGiftInfoManager& FGifts;
  const TImageList* FRanks = nullptr;
  TUserFinder FFindUser;
  QTimer FTimer;
  int FUserMoney = 0;
  int FSelectedCount = 0;
};
