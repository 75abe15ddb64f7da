#pragma once
// TGiftPanel: the room window's roll-up panel from which the user gives
// gifts: the room catalogue in six category tabs of icons, the recipient
// and the quantity, the own points and coins, and two links. It raises
// events; the room turns them into engine requests or opens a gift form.

#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>

#include "gifts/giftcatalogue.h"

class QComboBox;
class QLabel;
class QTabWidget;
class QToolButton;
class TGiftHintWindow;
class TGiftIconList;
class TGiftInfoManager;
class TGiftListModel;

namespace Ui {
class TGiftPanel;
}

class TGiftPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TGiftPanel(QWidget* parent = nullptr);
  ~TGiftPanel() override;

  // Fills the tabs from a finished catalogue (once): gifts of category 1 to
  // 6 go to tab 1 to 6, others get no icon; the first tab is selected.
  void LoadGifts(const TGiftInfoManager& gifts);
  // Lists the user as recipient (once) and selects him.
  void AddRecipient(int userId, const QString& nickName);
  void RenameRecipient(int userId, const QString& nickName);
  // A user who left: unlisted, and unselected when he was the recipient.
  void RemoveRecipient(int userId);
  void SetBalance(int coins, int points);
  void SetSkinData();
  // Rolled up, the panel keeps its tabs and its bottom bar only.
  void SetRolledUp(bool rolledUp);
  bool RolledUp() const { return FRolledUp; }

  // What a left click on a gift's icon does.
  void GiveGift(PGiftInfo gift);

  // The selected recipient's ID, 0 when none.
  int SelectedRecipient() const;
  const QStringList& RecipientIDs() const { return FRecipientIDs; }
  TGiftIconList* GiftList(int tab) const { return FLists.at(static_cast<size_t>(tab)); }
  TGiftHintWindow* HintWindow() const { return FHint; }

  QTabWidget* pgcGift;
  QComboBox* cbbUser;
  QComboBox* cbbCount;
  QLabel* lblGold;
  QLabel* lblScore;
  QLabel* lnkExchange;
  QLabel* lnkMyGift;
  QToolButton* btnRoll;

 signals:
  void OnGiveGift(int userIdTo, int giftId, int giftCount);
  void OnGiveEventSpecial(int userIdTo, const QString& nickName, PGiftInfo gift);
  void OnGiveGroupGift();
  void OnGiveGiftXianNv();
  void OnMyGift();
  void OnExchange();
  void RolledUpChanged(bool rolledUp);

 private:
  std::unique_ptr<Ui::TGiftPanel> ui;
  TGiftHintWindow* FHint;
  TGiftListModel* FModel = nullptr;
  std::array<TGiftIconList*, kGiftCategoryCount> FLists{};
  QStringList FRecipientIDs;
  bool FRolledUp = false;
};
