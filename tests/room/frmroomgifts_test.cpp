// The room's gifts: the gift panel filled from the program's catalogue (also
// when the room opens during its load), the balances, the recipients, and
// every gift request the panel, the gift forms, the user menu and the video
// panels make of the engine.

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include "../gifts/giftfixtures.h"
#include "frmroomfixture.h"
#include "gifts/frmexchangemoney.h"
#include "gifts/frmgiftattachmessage.h"
#include "gifts/frmgiftxiannv.h"
#include "gifts/frmgivecheque.h"
#include "gifts/frmsimplegift.h"
#include "gifts/frmworldgiftprop.h"
#include "gifts/gifticonlist.h"
#include "gifts/giftinfomanager.h"
#include "gifts/giftpanel.h"
#include "room/catalogues.h"

namespace {

// The fake engine, with its gift requests written down as well.
class TGiftEngine : public TFakeEngine {
 public:
  // The number is fixed at 1, and Created in the world stays as it is.
  TGiftEngine(TFakeWorld& world, QStringList& gifts) : TFakeEngine(world, 1), FGifts(gifts) {}
  void GiveGift(uint32_t user, int32_t gift, int32_t count, const char* message,
                uint8_t world) override {
    // The recipient is written signed because group codes are negative: -3 arrives as 4294967293
    // and is logged as -3 again. The line goes to the gift list alone, not to the world's log. An
    // empty message leaves two blanks before the last number.
    FGifts.append(QStringLiteral("GiveGift %1 %2 %3 %4 %5")
                      .arg(static_cast<int32_t>(user))
                      .arg(gift)
                      .arg(count)
                      .arg(Text(message))
                      .arg(world));
  }
  void GiveCheque(uint32_t user, int32_t gift, int32_t amount, const char* nick) override {
    FGifts.append(
        QStringLiteral("GiveCheque %1 %2 %3 %4").arg(user).arg(gift).arg(amount).arg(Text(nick)));
  }
  void ExchangePoints(int32_t points) override {
    FGifts.append(QStringLiteral("ExchangePoints %1").arg(points));
  }

 private:
  QStringList& FGifts;
};

// Simpler than the base fixture's source: creation can't be made to fail, and closing logs no
// release.
class TGiftEngineSource : public IRoomEngineSource {
 public:
  TGiftEngineSource(std::shared_ptr<TFakeWorld> world, QStringList& gifts)
      : W(std::move(world)), FGifts(gifts) {}
  bool CreateInstance() override {
    FEngine = std::make_unique<TGiftEngine>(*W, FGifts);
    return true;
  }
  void CloseInstance() override { FEngine.reset(); }
  IClientEngine* Engine() const override { return FEngine.get(); }

 private:
  std::shared_ptr<TFakeWorld> W;
  QStringList& FGifts;
  std::unique_ptr<TGiftEngine> FEngine;
};

// Category ids are one higher than the tab that shows them: 1, 4 and 5 fill tabs 0, 3 and 4 with
// two, one and three gifts. The types pick the form: 5 opens the cheque, 8 the fairy gift, and 4
// is the gift sent with a message. The two marked simple are the quick gifts.
const char kRoomList[] =
    "<gifts><c id=\"1\"><g id=\"101\" name=\"玫瑰\" unit=\"朵\" value=\"10\" simple=\"1\"/>"
    "<g id=\"102\" name=\"香吻\" value=\"20\" simple=\"1\"/></c>"
    "<c id=\"4\"><g id=\"401\" name=\"支票\" type=\"5\"/></c>"
    "<c id=\"5\"><g id=\"505\" name=\"仙女散花\" type=\"8\" value=\"3000\"/>"
    "<g id=\"506\" name=\"告白气球\" type=\"4\" value=\"100\"/>"
    "<g id=\"504\" name=\"城堡\" value=\"99999\"/></c></gifts>";
// Its one id, 901, does not occur in the room list, so a result for 901 must come from the world
// catalogue.
const char kWorldList[] =
    "<gifts><c id=\"1\"><g id=\"901\" name=\"世界之花\" unit=\"场\" value=\"1000\"/></c></gifts>";

// Adds a program module with real catalogues and a window whose engine writes gift requests into
// Gifts.
class RoomGiftTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    // Follows the base SetUp, which sets the program path. The factory passed in gives the module
    // the catalogues that ProgramCatalogues() returns.
    FModule = std::make_unique<TgDorvane>(&TCatalogues::Create);
    gDorvane = FModule.get();
  }
  void TearDown() override {
    // The base deletes the window first, while gDorvane still points to a live module; only then
    // is the global cleared and the module freed.
    RoomTest::TearDown();
    gDorvane = nullptr;
    FModule.reset();
  }
  TGiftInfoManager& RoomGifts() { return ProgramCatalogues()->RoomGifts; }
  void LoadCatalogues() {
    // A failed ASSERT leaves this helper alone, not the test that called it.
    ASSERT_TRUE(RoomGifts().LoadFromFile(FFolder.WriteList("gift.xml", kRoomList)));
    ASSERT_TRUE(ProgramCatalogues()->WorldGifts.LoadFromFile(
        FFolder.WriteList("WorldGift.xml", kWorldList)));
  }
  TfrmRoom* EnterWithGifts() {
    TfrmRoom* room =
        TfrmRoom::Create(&Lobby, Hint, std::make_unique<TGiftEngineSource>(W, Gifts), Clock);
    Room = room;
    room->SetLoginInfo(kRoomID, kOwnID, QString(), "abcdef", 10086, false);
    // Enters with 12345 coins and 678 points, the figures the balance test expects. Make() is not
    // used, so this window has no server addresses and its closing isn't counted.
    room->OnEnterSuccess(gbk::encode(QStringLiteral("快乐大厅")).constData(), 0, kRoomID, 12345,
                         678, W->Me.Role(), 0);
    return room;
  }
  TGiftPanel* Panel() const { return Room->GiftPanel; }
  int IconsOfTab(int tab) const { return Panel()->GiftList(tab)->GiftCount(); }
  void OpenMenuOver(uint32_t id) {
    // The user must be shown before the popup handler runs, because the menu's items act on the
    // user picked in the list.
    Room->pnlUserList->ShowUser(static_cast<int>(id));
    Room->popUserListPopup();
  }
  // Finds an item by its object name; null if the menu has none of that name.
  QAction* MenuItem(const char* name) { return Room->popUserList->findChild<QAction*>(name); }

  // The engine keeps a reference to this list, so the window must be gone before the fixture is
  // destroyed; TearDown sees to that.
  QStringList Gifts;
  std::unique_ptr<TgDorvane> FModule;
  giftfixtures::TFolder FFolder;
};

TEST_F(RoomGiftTest, ARoomOpenedDuringTheLoadFillsItsPanelWhenTheLoadEnds) {
  // Opens the window between the start and the end of a load, when there are no gifts to show yet.
  RoomGifts().BeginLoading();
  EnterWithGifts();
  EXPECT_EQ(IconsOfTab(0), 0);
  ASSERT_TRUE(RoomGifts().LoadFromFile(FFolder.WriteList("gift.xml", kRoomList)));
  RoomGifts().EndLoading();
  EXPECT_EQ(IconsOfTab(0), 0);  // the end is delivered through the event loop
  QCoreApplication::processEvents();
  EXPECT_EQ(IconsOfTab(0), 2);
  EXPECT_EQ(IconsOfTab(3), 1);
  EXPECT_EQ(IconsOfTab(4), 3);
  EXPECT_EQ(Panel()->pgcGift->currentIndex(), 0);
}

TEST_F(RoomGiftTest, TheEntryAndEveryBalanceNoticeShowTheCoinsAndPoints) {
  LoadCatalogues();
  EnterWithGifts();
  EXPECT_EQ(Panel()->lblGold->text(), QStringLiteral("12345"));
  EXPECT_EQ(Panel()->lblScore->text(), QStringLiteral("678"));
  // Coins come first, then points.
  Room->OnBalance(99, 1001);
  EXPECT_EQ(Panel()->lblGold->text(), QStringLiteral("99"));
  EXPECT_EQ(Panel()->lblScore->text(), QStringLiteral("1001"));
}

TEST_F(RoomGiftTest, RecipientsComeFromThePicksFollowRenamesAndLeave) {
  LoadCatalogues();
  EnterWithGifts();
  AddUser(31, QStringLiteral("阿强"));
  AddUser(32, QStringLiteral("小红"));
  // Three ways to pick a recipient: the user list's signal, the chat view's signal and a direct
  // call. The last accepted pick is the selected one, here 32.
  emit Room->pnlUserList->OnSelectUserToGift(nullptr, 31, QStringLiteral("阿强"));
  emit Room->frameChatView->hcvPublic->OnSelectToGift(32, QStringLiteral("小红"));
  Room->SelectGiftRecipient(static_cast<int>(kOwnID), QStringLiteral("小王"));  // never oneself
  EXPECT_EQ(Panel()->RecipientIDs(), QStringList({"31", "32"}));
  EXPECT_EQ(Panel()->SelectedRecipient(), 32);

  OpenMenuOver(31);
  MenuItem("miSelectGiveUser")->trigger();
  EXPECT_EQ(Panel()->SelectedRecipient(), 31);
  // A new nickname changes the text of the selected entry; the entry still belongs to user 31.
  Room->OnUserName(31, gbk::encode(QStringLiteral("强哥")).constData(), 1);
  EXPECT_EQ(Panel()->cbbUser->currentText(), QStringLiteral("强哥"));
  Room->OnUserLeave(31);
  EXPECT_EQ(Panel()->RecipientIDs(), QStringList({"32"}));
  // When the selected recipient leaves, nobody is selected: the choice doesn't jump to user 32,
  // who is still listed.
  EXPECT_EQ(Panel()->SelectedRecipient(), 0);
}

TEST_F(RoomGiftTest, ThePanelsGiftsAndChequesReachTheEngine) {
  LoadCatalogues();
  EnterWithGifts();
  AddUser(31, QStringLiteral("阿强"));
  Room->SelectGiftRecipient(31, QStringLiteral("阿强"));
  // The count is the number in front of the bracket: "520(我爱你)" sends 520.
  Panel()->cbbCount->setCurrentText(QStringLiteral("520(我爱你)"));
  Panel()->GiveGift(RoomGifts().Find(101));
  EXPECT_EQ(Gifts, QStringList({"GiveGift 31 101 520  0"}));

  // A cheque isn't sent at once: the panel opens a form, and the request goes out on OK, after the
  // recipient's number has been typed again.
  Panel()->GiveGift(RoomGifts().Find(401));
  TfrmGiveCheque* cheque = Room->GiveChequeForm();
  ASSERT_NE(cheque, nullptr);
  EXPECT_TRUE(cheque->isVisible());
  cheque->edtMoney()->setText(QStringLiteral("5000"));
  cheque->edtConfirmID()->setText(QStringLiteral("31"));
  cheque->btnOKClick();
  EXPECT_EQ(Gifts.last(), QStringLiteral("GiveCheque 31 401 5000 阿强"));
  EXPECT_TRUE(testpaths::KeepPicture(Room->grab().toImage(), "room-gifts.png"));
}

TEST_F(RoomGiftTest, TheFairyGiftGoesToTheChosenGroupCode) {
  LoadCatalogues();
  EnterWithGifts();
  Panel()->GiveGift(RoomGifts().Find(505));  // no recipient needed
  TfrmGiftXianNv* fairy = Room->GiftXianNvForm();
  ASSERT_NE(fairy, nullptr);
  EXPECT_TRUE(fairy->isVisible());
  // The managers' group is sent as recipient -3. The count is 1, and the message loses its outer
  // blanks.
  fairy->rbManager()->setChecked(true);
  fairy->edtMessage()->setText(QStringLiteral(" 大家好 "));
  fairy->btnSendClick();
  EXPECT_EQ(Gifts, QStringList({"GiveGift -3 505 1 大家好 0"}));
}

TEST_F(RoomGiftTest, OnlyVipUsersExchangePoints) {
  LoadCatalogues();
  // Kind 100 is refused with a line in the private pane, while kind 1010 opens the window. The
  // change after entry needs no event.
  W->Me.SetVipKind(100);
  EnterWithGifts();
  emit Panel()->OnExchange();
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("注册用户暂时无法使用此功能")));

  W->Me.SetVipKind(1010);
  W->Me.SetPoints(2500);
  // The window is modal: the user types while it runs.
  QTimer::singleShot(0, [] {
    // Runs inside the window's own event loop, which the emit below starts. The OK click ends that
    // loop, so the emit returns with the request already made.
    auto* form = qobject_cast<TfrmExchangeMoney*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->edtPoints()->setText(QStringLiteral("2000"));
    form->btnOKClick();
  });
  emit Panel()->OnExchange();
  EXPECT_EQ(Gifts, QStringList({"ExchangePoints 2000"}));
}

TEST_F(RoomGiftTest, TheUserMenuOpensTheMessageAndWorldGiftForms) {
  LoadCatalogues();
  EnterWithGifts();
  AddUser(31, QStringLiteral("阿强"));
  OpenMenuOver(31);
  MenuItem("miGiftAttachMessage")->trigger();
  TfrmGiftAttachMessage* message = Room->GiftAttachMessageForm();
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(message->isVisible());
  EXPECT_EQ(message->Recipient(), 31);
  // No gift is picked in this form, yet 506 goes out: it is the one gift of type 4 in the list.
  message->cbbCount()->setCurrentText(QStringLiteral("11"));
  message->edtMessage()->setText(QStringLiteral("生日快乐"));
  message->btnSendClick();
  EXPECT_EQ(Gifts.last(), QStringLiteral("GiveGift 31 506 11 生日快乐 0"));

  // The menu still belongs to user 31, so it needn't be opened again.
  MenuItem("miGiveWorldGiftProp")->trigger();
  TfrmWorldGiftProp* world = Room->WorldGiftPropForm();
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->lblNickName()->text(), QStringLiteral("阿强(31)"));
  world->btnSendClick();
  EXPECT_EQ(Gifts.last(), QStringLiteral("GiveGift 31 901 1  1"));
}

TEST_F(RoomGiftTest, TheVideoPanelsGiveTheQuickChoiceAndOpenTheQuickWindow) {
  LoadCatalogues();
  EnterWithGifts();
  emit Room->frameAV1->OnGiveGift(31);
  EXPECT_EQ(Gifts, QStringList({"GiveGift 31 101 1  0"}));  // the first quick gift, once

  emit Room->frameAV1->OnSelectGift(QPoint(300, 200));
  TfrmSimpleGift* quick = Room->QuickGiftForm();
  ASSERT_NE(quick, nullptr);
  EXPECT_EQ(quick->pos(), QPoint(300, 200));
  // The second quick gift, 102. The choice made from the first video panel then holds for the
  // second one as well.
  quick->rbGift[1]->setChecked(true);
  quick->cbbCount->setCurrentText(QStringLiteral("38"));
  quick->btnOKClick();
  emit Room->frameAV2->OnGiveGift(32);
  EXPECT_EQ(Gifts.last(), QStringLiteral("GiveGift 32 102 38  0"));
}

TEST_F(RoomGiftTest, TheEngineLearnsTopGiftsAndUnitsFromBothCatalogues) {
  LoadCatalogues();
  EnterWithGifts();
  // 504 from the room list and 901 from the world list count as top gifts; 101, worth 10, does
  // not.
  EXPECT_TRUE(Room->QueryTopGift(504));
  EXPECT_TRUE(Room->QueryTopGift(901));
  EXPECT_FALSE(Room->QueryTopGift(101));
  EXPECT_EQ(gbk::decode(Room->QueryGiftUnit(101)), QStringLiteral("朵"));
  EXPECT_EQ(gbk::decode(Room->QueryGiftUnit(901)), QStringLiteral("场"));
  // An id in neither catalogue gets the general unit 个 instead of an empty text.
  EXPECT_EQ(gbk::decode(Room->QueryGiftUnit(777)), QStringLiteral("个"));
}

}  // namespace
