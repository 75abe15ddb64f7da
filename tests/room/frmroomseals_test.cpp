// The room window's seals, gift statistics and picture legend, with the
// program folder's seal list and a fake engine.

#include <QCheckBox>
#include <QTabWidget>
#include <QTreeWidget>

#include "frmroomfixture.h"
#include "gifts/frmclearseal.h"
#include "gifts/frmgivegroupgift.h"
#include "gifts/frmicoinfo.h"
#include "gifts/frmmygift.h"
#include "gifts/frmseal.h"
#include "gifts/giftstatistic.h"
#include "room/catalogues.h"

namespace {

constexpr int32_t kCrown = 4110;  // a seal of the program folder's list

// Adds a TgDorvane built on the catalogues to the room fixture and publishes it in gDorvane, where
// the tests count the seal pictures loaded so far.
class RoomSealTest : public RoomTest {
 protected:
  // No window is asked for here: each test calls Enter() itself, so gDorvane is already set when
  // the room is entered.
  void SetUp() override {
    RoomTest::SetUp();
    FModule = std::make_unique<TgDorvane>(&TCatalogues::Create);
    gDorvane = FModule.get();
  }
  // The reverse of SetUp. The room goes first, while gDorvane is still valid, and the pointer is
  // cleared before the object it names is freed.
  void TearDown() override {
    RoomTest::TearDown();
    gDorvane = nullptr;
    FModule.reset();
  }
  // Plays the engine's notice that a user came in, with the seal as its last argument and -1 for
  // none. The GBK bytes are a temporary that lives only until the call returns.
  void AddSealed(uint32_t id, const QString& nick, int32_t seal) {
    Room->OnUserEnter(id, gbk::encode(nick).constData(), 1, 1, 100, 0, 0, 0, 0, 0, seal);
  }
  QAction* MenuItem(const char* name) { return Room->popUserList->findChild<QAction*>(name); }
  // Opens the user menu over the user's row.
  void OpenMenuOver(uint32_t id) {
    // The row has to be chosen before the popup handler runs, because the items' states depend on
    // the user under the menu.
    Room->pnlUserList->ShowUser(static_cast<int>(id));
    Room->popUserListPopup();
  }
  // The two names are fixed and differ, so a test can tell from the stored name alone whether the
  // giver or the receiver was taken as the other party.
  void GiftRecord(uint32_t from, uint32_t to, int gift, int kind, int count, int spent,
                  int gained) {
    Room->OnGiftRecord(from, to, gbk::encode(QStringLiteral("送礼人")).constData(),
                       gbk::encode(QStringLiteral("收礼人")).constData(), gift, kind, count,
                       gbk::encode(QStringLiteral("玫瑰")).constData(), spent, gained);
  }

  std::unique_ptr<TgDorvane> FModule;
};

TEST_F(RoomSealTest, UsersCarryTheirSealPicturesLoadedOnceAndUnknownSealsShowNone) {
  Enter();
  ASSERT_GT(ProgramCatalogues()->Seals.Count(), 0) << "read while the window was made";
  AddSealed(21, QStringLiteral("阿强"), kCrown);
  AddSealed(22, QStringLiteral("小红"), kCrown);
  AddSealed(23, QStringLiteral("老李"), 9999);
  const int picture = Room->pnlUserList->FindUser(21)->SealImage;
  EXPECT_GE(picture, 0);
  EXPECT_EQ(Room->pnlUserList->FindUser(22)->SealImage, picture);
  // Three users are in the list by now: two share kCrown and the third has an unknown seal, which
  // adds no picture to the count.
  EXPECT_EQ(gDorvane->PngSeal.Count(), 1) << "one picture for every user of the seal";
  EXPECT_EQ(Room->pnlUserList->FindUser(23)->SealImage, -1);
  Room->OnUserSeal(21, -1);
  EXPECT_EQ(Room->pnlUserList->FindUser(21)->SealImage, -1);
  // A seal that arrives after entry gets the index found before, so the picture is looked up again
  // and not loaded a second time.
  Room->OnUserSeal(23, kCrown);
  EXPECT_EQ(Room->pnlUserList->FindUser(23)->SealImage, picture);
}

TEST_F(RoomSealTest, TheMenuStampsThroughTheSealWindowAndClearsAfterTheQuestion) {
  Enter();
  AddSealed(21, QStringLiteral("阿强"), -1);
  AddSealed(23, QStringLiteral("老李"), 9999);
  OpenMenuOver(23);
  EXPECT_TRUE(MenuItem("miSeal")->isEnabled()) << "a seal not in the list counts as none";
  EXPECT_FALSE(MenuItem("miClearSeal")->isEnabled());

  OpenMenuOver(21);
  MenuItem("miSeal")->trigger();
  TfrmSeal* seals = Room->SealForm();
  ASSERT_NE(seals, nullptr);
  EXPECT_TRUE(seals->isVisible());
  EXPECT_EQ(seals->TargetID(), 21);
  // The signal is raised by hand in place of a choice in the window, which leaves the room's
  // forwarding to the engine as the thing under test.
  emit seals->OnStampSeal(21, kCrown, QStringLiteral("阿强"));
  EXPECT_TRUE(W->Called(QStringLiteral("SealUser 21 %1 阿强").arg(kCrown)));
  // Stamping only sends a request. The test delivers the notice that puts the seal on the row, and
  // the next opening of the menu swaps the two items.
  Room->OnUserSeal(21, kCrown);

  OpenMenuOver(21);
  EXPECT_FALSE(MenuItem("miSeal")->isEnabled());
  // A disabled QAction ignores trigger(), so the steps below mean something only if the item is
  // enabled.
  ASSERT_TRUE(MenuItem("miClearSeal")->isEnabled());
  MenuItem("miClearSeal")->trigger();
  TfrmClearSeal* question = Room->ClearSealForm();
  ASSERT_NE(question, nullptr);
  EXPECT_TRUE(question->isVisible());
  question->reject();
  EXPECT_EQ(W->CountOf("ClearSeal"), 0);
  MenuItem("miClearSeal")->trigger();
  EXPECT_EQ(Room->ClearSealForm(), question) << "made once";
  question->accept();
  EXPECT_TRUE(W->Called(QStringLiteral("ClearSeal 21 阿强")));
}

TEST_F(RoomSealTest, GiftRecordsGoToTheGivenOrReceivedListAndRefillTheOpenWindow) {
  Enter();
  // With nothing recorded the click writes a line into the private chat and makes no window.
  Room->MyGiftClick();
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("您没有发送过礼物，也没有收到过礼物。")));
  EXPECT_EQ(Room->MyGiftForm(), nullptr);

  GiftRecord(kOwnID, 21, 101, 0, 2, 20, 10);  // given by the own user
  GiftRecord(22, kOwnID, 101, 5, 1, 100, 100);
  // The repeated record joins the first one: quantity 1 + 1 = 2 and gained 100 + 100 = 200, still
  // in a single tally.
  GiftRecord(22, kOwnID, 101, 5, 1, 100, 100);
  const TGiftStatistic& statistic = Room->GiftStatistic();
  ASSERT_EQ(statistic.TallyCount(false), 1);
  EXPECT_EQ(statistic.TallyAt(0, false)->OtherUserID, 21);
  EXPECT_EQ(statistic.TallyAt(0, false)->OtherNickName, QStringLiteral("收礼人"));
  ASSERT_EQ(statistic.TallyCount(true), 1);
  EXPECT_EQ(statistic.TallyAt(0, true)->OtherUserID, 22);
  EXPECT_EQ(statistic.TallyAt(0, true)->OtherNickName, QStringLiteral("送礼人"));
  EXPECT_EQ(statistic.TallyAt(0, true)->Quantity, 2);
  EXPECT_EQ(statistic.TallyAt(0, true)->Gained, 200);

  Room->MyGiftClick();
  TfrmMyGift* mine = Room->MyGiftForm();
  ASSERT_NE(mine, nullptr);
  EXPECT_TRUE(mine->isVisible());
  // One tally shows as two rows here. The record below has a new giver and a new gift, and it adds
  // exactly one more.
  EXPECT_EQ(mine->lvReceive->topLevelItemCount(), 2);
  GiftRecord(23, kOwnID, 102, 0, 1, 10, 5);
  EXPECT_EQ(mine->lvReceive->topLevelItemCount(), 3) << "refilled while showing";
  mine->close();
  EXPECT_EQ(Room->MyGiftForm(), mine) << "the room's window is only hidden";
}

TEST_F(RoomSealTest, TheGroupGiftWindowListsTheRoomAndGivesOneGiftAUser) {
  TfrmRoom* room = Enter();
  AddSealed(21, QStringLiteral("阿强"), -1);
  AddSealed(22, QStringLiteral("小红"), -1);
  room->ShowGroupGift();
  TfrmGiveGroupGift* group = room->GroupGiftForm();
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->isVisible());
  EXPECT_EQ(group->RowCount(), 2);
  // The window starts with the coins of the own record; after that a balance notice must reach it
  // while it is open.
  EXPECT_EQ(group->UserMoney(), W->Me.Coins());
  room->OnBalance(777, 5);
  EXPECT_EQ(group->UserMoney(), 777);
  emit group->OnGiveGroupGift(21, 101, 5);
  emit group->OnGiveGroupGift(22, 101, 5);
  EXPECT_TRUE(W->Called("GiveGift 21 101 5  0"));
  EXPECT_TRUE(W->Called("GiveGift 22 101 5  0"));
  room->ShowGroupGift();
  EXPECT_EQ(room->GroupGiftForm(), group) << "made once";
}

TEST_F(RoomSealTest, TheLegendItemShowsThePictureLegend) {
  Enter();
  // value(0) gives a null pointer for an empty menu, so the assertion below fails cleanly where an
  // index would crash.
  QAction* legend = Room->frameChatView->popIcoInfo->actions().value(0);
  ASSERT_NE(legend, nullptr);
  legend->trigger();
  auto* shown = Room->findChild<TfrmIcoInfo*>();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isVisible());
  // The room offers no getter for this window, so it is found by type among the room's children.
  // Closing it deletes it, and shown must not be used after that.
  EXPECT_TRUE(shown->testAttribute(Qt::WA_DeleteOnClose)) << "made each time";
}

}  // namespace
