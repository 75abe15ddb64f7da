/*
 * Drives the group gift window with synthetic clicks and edits, then reads back its rows, labels
 * and emitted signals. The fixture owns the catalogue, the rank pictures and the user records; the
 * window gets plain pointers to the records and a lookup by user ID. A test adds its users first,
 * then calls Prepare, and only then ticks rows, picks a gift or sends. The lookup searches the
 * live vector, so a user removed while the window is open leaves a row whose record can no longer
 * be found.
 */
#include "gifts/frmgivegroupgift.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "app/imagelist.h"
#include "giftfixtures.h"
#include "gifts/giftinfomanager.h"
#include "media/userlistrules.h"
#include "support/testpaths.h"

namespace {

using namespace giftfixtures;

class GroupGiftTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Gift 102 costs nothing, so it is the one the gift box must leave out. Gift 103 is dear
    // enough to push totals past 32 bits and to exhaust a small purse.
    const QString list = folder.WriteList(
        "gift.xml", List(Category(1, Gift(101, "玫瑰", 0, 10) + Gift(102, "免费花", 0, 0) +
                                         Gift(103, "钻戒", 0, 50000)) +
                         Category(2, Gift(201, "蛋糕", 0, 30))));
    ASSERT_TRUE(gifts.LoadFromFile(list));
    // 47 and 360 share no factor, so the hues 0, 47, 94 and so on do not repeat within the 167
    // cells. Value 230 keeps every channel below 255, so no cell matches the key colour passed to
    // AddMasked.
    for (int i = 0; i < 167; ++i) {
      QImage cell(16, 16, QImage::Format_ARGB32);
      cell.fill(QColor::fromHsv((i * 47) % 360, 180, 230));
      ranks.AddMasked(cell, qRgb(255, 0, 255));
    }
    form = std::make_unique<TfrmGiveGroupGift>(gifts, &room);
  }

  // The returned pointer stays valid while more users are added, because the vector moves only the
  // owning pointers and not the records. SortKey is written after PlaceUserIcons, so the record
  // ends up with the key the test passed.
  TRoomUser* AddUser(int id, const QString& nick, uint16_t role, uint16_t vip, int16_t sortKey) {
    auto user = std::make_unique<TRoomUser>();
    user->UserID = id;
    user->NickName = nick;
    user->Role = role;
    user->VipKind = vip;
    PlaceUserIcons(*user);
    user->SortKey = sortKey;
    users.push_back(std::move(user));
    return users.back().get();
  }
  std::vector<TRoomUser*> Records() const {
    std::vector<TRoomUser*> records;
    for (const auto& user : users) records.push_back(user.get());
    return records;
  }
  void Prepare(int coins = 1000000) {
    // The lookup answers null for an ID that is no longer in users; this is how the window learns
    // that somebody left.
    form->PrepareGroup(&ranks, Records(), coins, [this](int id) -> TRoomUser* {
      for (const auto& user : users) {
        if (user->UserID == id) return user.get();
      }
      return nullptr;
    });
  }
  // Destroys the record, so pointers to it from AddUser or Records dangle afterwards and only the
  // lookup may be used for that ID.
  void Leave(int id) {
    std::erase_if(users, [id](const auto& user) { return user->UserID == id; });
  }
  // The IDs come in row order, highest sort key first, not in ID order. Each ticked row must still
  // have its record, so call this before Leave.
  QList<int> Checked() const {
    QList<int> ids;
    for (int row = 0; row < form->RowCount(); ++row) {
      if (form->RowCheckText(row) == "true") ids << form->RowUser(row)->UserID;
    }
    return ids;
  }
  int RowOf(int id) const {
    for (int row = 0; row < form->RowCount(); ++row) {
      if (form->RowUser(row)->UserID == id) return row;
    }
    return -1;
  }
  void ClickCheckBox(int id) {
    // Item views receive mouse events on their viewport, and the box's rectangle is taken in the
    // same coordinates.
    QTest::mouseClick(form->lvUserList->viewport(), Qt::LeftButton, Qt::NoModifier,
                      form->CheckBoxRect(RowOf(id)).center());
  }
  // Matches by name among the entries now in the gift box, so the gift's category has to be the
  // current one. A failed assertion leaves only this helper, and the calling test runs on.
  void SelectGift(int id) {
    for (int i = 0; i < form->cbbGiftInfo->count(); ++i) {
      if (form->cbbGiftInfo->itemText(i) == gifts.Find(id)->GiftName) {
        form->cbbGiftInfo->setCurrentIndex(i);
      }
    }
    ASSERT_EQ(form->SelectedGift()->GiftID, id);
  }

  // Members are destroyed in reverse order: the form goes first, while its parent and the records,
  // pictures and catalogue it refers to still exist.
  TFolder folder;
  TGiftInfoManager gifts;
  TImageList ranks{16, 16};
  std::vector<std::unique_ptr<TRoomUser>> users;
  QWidget room;
  std::unique_ptr<TfrmGiveGroupGift> form;
};

TEST_F(GroupGiftTest, PreparationListsEveryoneByRankAndStartsWithNothingChosen) {
  AddUser(7001, "自己", 1, 100, 5);  // the own user is listed like any other
  AddUser(2, "主持人", 1, 2010, 40);
  AddUser(3, "管理员", 30, 100, 60);
  AddUser(4, "同级", 1, 100, 5);
  Prepare();
  ASSERT_EQ(form->RowCount(), 4);
  EXPECT_EQ(form->RowUser(0)->UserID, 3);
  EXPECT_EQ(form->RowUser(1)->UserID, 2);
  EXPECT_EQ(form->RowUser(2)->UserID, 7001) << "equal keys keep the list order";
  EXPECT_EQ(form->RowUser(3)->UserID, 4);
  // Before any choice the text has a blank in front of its last word; once rows are ticked it has
  // none, as the next test expects.
  EXPECT_EQ(form->lblSelectCount->text(), QStringLiteral("您已经选中：0 人"));
  EXPECT_EQ(form->lblGiftValue->text(), "0");
  EXPECT_EQ(form->cbbGiftType->currentText(), QStringLiteral("浪漫"));
  EXPECT_EQ(form->cbbGiftCount->currentText(), "1");
  EXPECT_EQ(form->cbbGiftCount->count(), 15);
  // The first category's gifts with a price, in catalogue order.
  ASSERT_EQ(form->cbbGiftInfo->count(), 2);
  EXPECT_EQ(form->cbbGiftInfo->itemText(0), QStringLiteral("玫瑰"));
  EXPECT_EQ(form->cbbGiftInfo->itemText(1), QStringLiteral("钻戒"));
  EXPECT_EQ(form->lblGiftName->text(), QStringLiteral("玫瑰"));
  EXPECT_EQ(form->lblGiftPrice->text(), "10");
  // Changing the category refills the gift box and selects its first gift, so the name label
  // follows without a further choice.
  form->cbbGiftType->setCurrentIndex(1);
  EXPECT_EQ(form->cbbGiftInfo->count(), 1);
  EXPECT_EQ(form->lblGiftName->text(), QStringLiteral("蛋糕"));
}

TEST_F(GroupGiftTest, SelectionBoxesReplaceManualChoicesAndAFlipChangesOneRow) {
  AddUser(1, "普通", 1, 100, 1);
  AddUser(2, "主持人", 1, 2010, 40);
  AddUser(3, "管理员", 30, 100, 60);
  AddUser(4, "贵宾", 1, 1030, 20);
  Prepare();
  form->show();
  QTest::mouseClick(form->chkSelectBaby, Qt::LeftButton);
  QTest::mouseClick(form->chkSelectManager, Qt::LeftButton);
  EXPECT_EQ(Checked(), QList<int>({3, 2}));
  EXPECT_EQ(form->lblSelectCount->text(), QStringLiteral("您已经选中：2人"));
  ClickCheckBox(2);
  EXPECT_EQ(Checked(), QList<int>({3}));
  ClickCheckBox(1);
  EXPECT_EQ(Checked(), QList<int>({3, 1}));
  // A press beside the box selects the row without flipping it.
  QTest::mouseClick(form->lvUserList->viewport(), Qt::LeftButton, Qt::NoModifier,
                    form->CheckBoxRect(RowOf(4)).center() + QPoint(80, 0));
  EXPECT_EQ(Checked(), QList<int>({3, 1}));
  EXPECT_EQ(form->lvUserList->currentItem(), form->lvUserList->topLevelItem(RowOf(4)));
  // Rows 3 and 1 are ticked by hand at this point. The click works out every row again from the
  // three boxes now on, so user 2 comes back and user 1 is dropped.
  QTest::mouseClick(form->chkSelectVIP, Qt::LeftButton);
  EXPECT_EQ(Checked(), QList<int>({3, 2, 4})) << "every row set anew";
  QTest::mouseClick(form->chkSelectAll, Qt::LeftButton);
  EXPECT_EQ(Checked().size(), 4);
  EXPECT_TRUE(testpaths::KeepPicture(form->grab().toImage(), "frmgivegroupgift.png"));
}

TEST_F(GroupGiftTest, TheTotalIsComputedInSixtyFourBits) {
  for (int i = 1; i <= 10; ++i) AddUser(i, QStringLiteral("用户%1").arg(i), 1, 100, 1);
  Prepare();
  QTest::mouseClick(form->chkSelectAll, Qt::LeftButton);
  SelectGift(103);
  // The last preset is 999999. With ten users and a price of 50000 the total is 499999500000, and
  // a single user's share of 49999950000 would already overflow 32 bits.
  form->cbbGiftCount->setCurrentIndex(form->cbbGiftCount->count() - 1);
  EXPECT_EQ(form->cbbGiftCount->currentText(), "999999");
  EXPECT_EQ(form->lblGiftValue->text(), "499999500000");
  form->cbbGiftCount->lineEdit()->clear();
  // The x is refused while typing, which leaves 20, and 20 times 50000 times 10 users is 10000000.
  QTest::keyClicks(form->cbbGiftCount->lineEdit(), "2x0");
  EXPECT_EQ(form->cbbGiftCount->currentText(), "20") << "letters are dropped";
  EXPECT_EQ(form->lblGiftValue->text(), "10000000");
}

TEST_F(GroupGiftTest, SendGivesOneGiftAUserAndStopsWhenTheCoinsRunShort) {
  AddUser(1, "甲", 1, 100, 3);
  AddUser(2, "乙", 1, 100, 2);
  AddUser(3, "丙", 1, 100, 1);
  Prepare(100000);
  // This spy hides the fixture's catalogue of the same name inside the test; SelectGift still
  // reads the catalogue.
  QSignalSpy gifts(form.get(), &TfrmGiveGroupGift::OnGiveGroupGift);
  QTest::mouseClick(form->btnSend, Qt::LeftButton);
  EXPECT_EQ(gifts.count(), 0) << "nobody checked";
  ClickCheckBox(1);
  ClickCheckBox(3);
  form->cbbGiftCount->setEditText("5");
  QTest::mouseClick(form->btnSend, Qt::LeftButton);
  ASSERT_EQ(gifts.count(), 2);
  // The signal carries user ID, gift ID and quantity. Gift 101 is the one preselected by Prepare,
  // and user 2 is skipped because his row is not ticked.
  EXPECT_EQ(gifts[0], QVariantList({1, 101, 5}));
  EXPECT_EQ(gifts[1], QVariantList({3, 101, 5}));
  gifts.clear();
  SelectGift(103);
  // 49999 does not pay for even one gift at 50000, yet user 1 still gets his signal and user 3
  // does not: the shortage ends the run only after a first send.
  form->SetUserMoney(49999);
  QTest::mouseClick(form->btnSend, Qt::LeftButton);
  ASSERT_EQ(gifts.count(), 1) << "the purse stops after the first user";
  EXPECT_EQ(gifts[0][0].toInt(), 1);
}

// A user who leaves while the window is open keeps a row without a record:
// drawing and the animation pass it, and sending stops there.
TEST_F(GroupGiftTest, AUserWhoLeftStopsTheSendAtHisRow) {
  AddUser(1, "甲", 1, 100, 3);
  AddUser(2, "乙", 1, 100, 2);
  AddUser(3, "丙", 1, 100, 1);
  Prepare();
  form->show();
  QTest::mouseClick(form->chkSelectAll, Qt::LeftButton);
  Leave(2);
  EXPECT_EQ(form->RowUser(1), nullptr);
  // Called directly so the test need not wait for the timer. This step and the grab below have no
  // expectation of their own; they must get past row 1 without touching the destroyed record.
  form->Timer1Timer();
  form->grab();
  QSignalSpy gifts(form.get(), &TfrmGiveGroupGift::OnGiveGroupGift);
  // All three rows are ticked. User 1 is served, row 1 has no record and ends the run, so user 3
  // gets nothing although he is present.
  QTest::mouseClick(form->btnSend, Qt::LeftButton);
  ASSERT_EQ(gifts.count(), 1);
  EXPECT_EQ(gifts[0][0].toInt(), 1);
}

TEST_F(GroupGiftTest, TheTimerStepsTheRankPicturesOfTheRows) {
  TRoomUser* vip = AddUser(1, "贵宾", 1, 1030, 20);
  Prepare();
  // A copy, because the timer changes the icon inside the record.
  const TIconAnim before = vip->Icons[0];
  // With equal ends a step would leave Current where it was and the test would prove nothing. A
  // step past Last wraps round to First.
  ASSERT_NE(before.First, before.Last) << "an animated rank picture";
  form->Timer1Timer();
  EXPECT_EQ(vip->Icons[0].Current,
            before.Current == before.Last ? before.First : before.Current + 1);
}

}  // namespace
