/*
 * Drives a gift panel as a user would and watches the signals it raises. SetUp writes a small
 * catalogue, loads it into the manager and hands that to the panel; the tests then fill the
 * recipient box, pick or type a quantity and click an icon. The kind of the clicked gift decides
 * which signal goes out and whether a recipient must be selected first. Signal spies therefore
 * have to be on the panel before the click. Further tests cover the hints, rolling up, the
 * balances and the links.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "giftfixtures.h"
#include "gifts/gifticonlist.h"
#include "gifts/giftinfomanager.h"
#include "gifts/giftinputs.h"
#include "gifts/giftlistmodel.h"
#include "gifts/giftpanel.h"
#include "support/testpaths.h"

namespace {

using namespace giftfixtures;

// A catalogue of one gift of every kind, and one gift outside the tabs.
class GiftPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Gift 101 is the one gift given a picture file. It is written before the list is loaded, so
    // it is there when the manager reads the catalogue.
    folder.WritePicture(101);
    const QString list = folder.WriteList(
        "gift.xml",
        List(Category(1, Gift(101, "玫瑰花朵", 0, 10) + Gift(102, "免费花", 0, 0)) +
             Category(2, Gift(207, "群发祝福", 7)) + Category(4, Gift(401, "支票", 5, 0)) +
             Category(5, Gift(505, "仙女散花", 8)) + Category(6, Gift(601, "幸运星", 6, 10)) +
             Category(9, Gift(901, "无处可放"))));
    ASSERT_TRUE(gifts.LoadFromFile(list));
    panel.resize(250, 192);
    panel.LoadGifts(gifts);
  }

  PGiftInfo GiftOf(int id) { return gifts.Find(id); }

  // Clicks the gift's icon in its tab.
  void ClickGift(int id) {
    const PGiftInfo gift = GiftOf(id);
    // Categories count from 1 and tabs from 0, so gift 401 of category 4 is on tab 3. Gift 901 of
    // category 9 would give tab 8, which does not exist, so it cannot be clicked this way.
    const int tab = gift->CategoryID - 1;
    panel.pgcGift->setCurrentIndex(tab);
    // The view needs its layout before visualRect can tell where an icon is, so the tab is chosen
    // and the panel shown first.
    panel.show();
    TGiftIconList* list = panel.GiftList(tab);
    for (int row = 0; row < list->model()->rowCount(); ++row) {
      const QModelIndex index = list->model()->index(row, 0);
      if (TGiftListModel::GiftAt(index) != gift) continue;
      QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                        list->visualRect(index).center());
      return;
    }
    // FAIL leaves this helper but not the test that called it, so the checks after the click still
    // run and may fail as well.
    FAIL() << "gift " << id << " has no icon";
  }

  // Sends single key presses instead of setting the text, so the box can refuse characters as they
  // come: "a1b2-" leaves "12".
  void TypeQuantity(const QString& keys) {
    QLineEdit* edit = panel.cbbCount->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, keys);
  }

  // Members are destroyed in reverse order: the panel goes before the manager whose gifts it
  // shows, and the folder with the files goes last.
  TFolder folder;
  TGiftInfoManager gifts;
  TGiftPanel panel;
};

TEST_F(GiftPanelTest, SixTabsHoldTheGiftsOfTheirCategory) {
  ASSERT_EQ(panel.pgcGift->count(), 6);
  const QStringList titles = {"浪漫", "祝福", "趣味", "货币", "豪华", "幸运"};
  for (int tab = 0; tab < 6; ++tab) EXPECT_EQ(panel.pgcGift->tabText(tab), titles[tab]);
  EXPECT_EQ(panel.GiftList(0)->GiftCount(), 2);
  // No gift of the catalogue is in category 3, and its tab is still there, just empty.
  EXPECT_EQ(panel.GiftList(2)->GiftCount(), 0);
  int shown = 0;
  for (int tab = 0; tab < 6; ++tab) shown += panel.GiftList(tab)->GiftCount();
  // Seven gifts are loaded and six are shown.
  EXPECT_EQ(shown, gifts.Count() - 1);  // category 9 has no tab
  const QModelIndex first = panel.GiftList(0)->model()->index(0, 0);
  // The full name has four characters, eight bytes in GBK, so the last one is dropped from the
  // icon text.
  EXPECT_EQ(first.data().toString(), QStringLiteral("玫瑰花"));  // six bytes of the name
  EXPECT_EQ(first.data(TGiftListModel::PictureIndexRole).toInt(), 0);
  EXPECT_EQ(panel.cbbCount->count(), 18);
  EXPECT_EQ(panel.cbbCount->currentText(), QStringLiteral("1"));
}

TEST_F(GiftPanelTest, AQuantityWithItsMeaningGivesItsNumberAndTheBoxGoesBackToOne) {
  QSignalSpy given(&panel, &TGiftPanel::OnGiveGift);
  panel.AddRecipient(20001, QStringLiteral("小明"));
  panel.cbbCount->setCurrentIndex(panel.cbbCount->findText(QStringLiteral("520(我爱你)")));
  ClickGift(101);
  ASSERT_EQ(given.size(), 1);
  // The signal carries the recipient, the gift and the quantity, in that order.
  EXPECT_EQ(given[0][0].toInt(), 20001);
  EXPECT_EQ(given[0][1].toInt(), 101);
  EXPECT_EQ(given[0][2].toInt(), 520);
  EXPECT_EQ(panel.cbbCount->currentText(), QStringLiteral("1"));
}

struct TTypedQuantity {
  const char* name;
  const char* keys;
  const char* shown;  // what the box holds after typing
  int given;          // 0: nothing given
};

// Takes over the fixture, so each typed quantity starts with a new panel and the same catalogue.
class TypedQuantityTest : public GiftPanelTest,
                          public ::testing::WithParamInterface<TTypedQuantity> {};

TEST_P(TypedQuantityTest, GivesWhatTheBoxReads) {
  const TTypedQuantity& c = GetParam();
  QSignalSpy given(&panel, &TGiftPanel::OnGiveGift);
  panel.AddRecipient(20001, QStringLiteral("小明"));
  TypeQuantity(QString::fromUtf8(c.keys));
  EXPECT_EQ(panel.cbbCount->currentText(), QString::fromUtf8(c.shown));
  ClickGift(101);
  if (c.given == 0) {
    EXPECT_EQ(given.size(), 0);
  } else {
    ASSERT_EQ(given.size(), 1);
    EXPECT_EQ(given[0][2].toInt(), c.given);
  }
  // The box returns to one after a click that gave nothing, too.
  EXPECT_EQ(panel.cbbCount->currentText(), QStringLiteral("1"));
}

// A 0 is a number and gives nothing, while text that does not read as a 32-bit number counts as
// one: "5 2" has a space inside, and 99999999999 is above 2147483647. The names become part of the
// test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Quantities, TypedQuantityTest,
                         ::testing::Values(TTypedQuantity{"Digits", "38", "38", 38},
                                           TTypedQuantity{"ZeroGivesNothing", "0", "0", 0},
                                           TTypedQuantity{"LettersCannotBeTyped", "a1b2-", "12",
                                                          12},
                                           TTypedQuantity{"SpacedDigitsGiveOne", "5 2", "5 2", 1},
                                           TTypedQuantity{"BeyondThirtyTwoBitsGivesOne",
                                                          "99999999999", "99999999999", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GiftPanelTest, GroupAndFairyGiftsNeedNoRecipientButChequesAndPlainGiftsDo) {
  QSignalSpy group(&panel, &TGiftPanel::OnGiveGroupGift);
  QSignalSpy fairy(&panel, &TGiftPanel::OnGiveGiftXianNv);
  QSignalSpy cheque(&panel, &TGiftPanel::OnGiveEventSpecial);
  QSignalSpy given(&panel, &TGiftPanel::OnGiveGift);
  // Nobody is in the recipient box yet. Of the four clicks, the group gift and the fairy gift get
  // through; the cheque and the plain gift raise nothing.
  ClickGift(207);
  ClickGift(505);
  ClickGift(401);
  ClickGift(101);
  EXPECT_EQ(group.size(), 1);
  EXPECT_EQ(fairy.size(), 1);
  EXPECT_EQ(cheque.size(), 0);
  EXPECT_EQ(given.size(), 0);

  panel.AddRecipient(20002, QStringLiteral("小红"));
  ClickGift(401);
  ASSERT_EQ(cheque.size(), 1);
  EXPECT_EQ(cheque[0][0].toInt(), 20002);
  EXPECT_EQ(cheque[0][1].toString(), QStringLiteral("小红"));
  // The cheque signal hands over the catalogue entry itself, where OnGiveGift carries the gift's
  // number.
  EXPECT_EQ(cheque[0][2].value<PGiftInfo>(), GiftOf(401));
  EXPECT_EQ(given.size(), 0);
}

TEST_F(GiftPanelTest, RemovingTheSelectedRecipientLeavesNoneSoAPlainGiftDoesNothing) {
  QSignalSpy given(&panel, &TGiftPanel::OnGiveGift);
  panel.AddRecipient(1, QStringLiteral("甲"));
  panel.AddRecipient(2, QStringLiteral("乙"));
  panel.AddRecipient(3, QStringLiteral("丙"));
  panel.AddRecipient(2, QStringLiteral("乙"));  // listed once, selected again
  EXPECT_EQ(panel.RecipientIDs(), QStringList({"1", "2", "3"}));
  panel.RenameRecipient(2, QStringLiteral("乙乙"));
  EXPECT_EQ(panel.cbbUser->currentText(), QStringLiteral("乙乙"));

  panel.RemoveRecipient(1);  // not the selected one: the selection stays
  EXPECT_EQ(panel.SelectedRecipient(), 2);
  panel.RemoveRecipient(2);
  // User 3 is still listed, but the selection must not slide on to a neighbour, or the next click
  // would give the gift to somebody the user never chose.
  EXPECT_EQ(panel.cbbUser->currentIndex(), -1);
  EXPECT_EQ(panel.RecipientIDs(), QStringList({"3"}));
  ClickGift(101);
  EXPECT_EQ(given.size(), 0);
}

TEST_F(GiftPanelTest, HintsNameThePriceUnlessItIsZeroAndPromiseTheLuckyWin) {
  EXPECT_EQ(GiftPanelHint(*GiftOf(101)), QStringLiteral("玫瑰花朵,价格:10币"));
  EXPECT_EQ(GiftPanelHint(*GiftOf(102)), QStringLiteral("免费花"));
  // Gift 601 is of kind 6 and costs 10, so its hint has both the price and the words on the win.
  EXPECT_EQ(GiftPanelHint(*GiftOf(601)),
            QStringLiteral("幸运星,价格:10币,送出有机会获赠最高500倍金币"));

  panel.show();
  TGiftIconList* list = panel.GiftList(0);
  const QRect second = list->visualRect(list->model()->index(1, 0));
  QTest::mouseMove(list->viewport(), second.center());
  // The hint is expected straight after the move, without waiting out a tooltip delay.
  EXPECT_TRUE(panel.HintWindow()->isVisible());
  EXPECT_EQ(panel.HintWindow()->text(), QStringLiteral("免费花"));
}

TEST_F(GiftPanelTest, RollsUpToItsTabsAndBottomBarAndDownAgainWithItsButton) {
  panel.show();
  // The open height is taken before the click, because the size hint shrinks once the panel is
  // rolled up.
  const int openHeight = panel.sizeHint().height();
  panel.btnRoll->click();
  EXPECT_TRUE(panel.RolledUp());
  EXPECT_FALSE(panel.GiftList(0)->isVisible());
  EXPECT_TRUE(panel.cbbCount->isVisible());
  // The button has to stay in sight while the panel is rolled up, as it is what opens it again.
  EXPECT_TRUE(panel.btnRoll->isVisible());
  EXPECT_LT(panel.sizeHint().height(), openHeight);
  panel.btnRoll->click();
  EXPECT_FALSE(panel.RolledUp());
  EXPECT_TRUE(panel.GiftList(0)->isVisible());
  EXPECT_TRUE(panel.cbbCount->isVisible());
}

TEST_F(GiftPanelTest, ShowsTheBalancesAndRaisesTheLinks) {
  QSignalSpy exchange(&panel, &TGiftPanel::OnExchange);
  QSignalSpy myGift(&panel, &TGiftPanel::OnMyGift);
  panel.SetBalance(123456, 7890);
  EXPECT_EQ(panel.lblGold->text(), QStringLiteral("123456"));
  EXPECT_EQ(panel.lblScore->text(), QStringLiteral("7890"));
  // The label's signal is raised directly, so this checks the connection to the panel's own signal
  // without having to hit the link text with the mouse.
  emit panel.lnkExchange->linkActivated(QStringLiteral("#"));
  emit panel.lnkMyGift->linkActivated(QStringLiteral("#"));
  EXPECT_EQ(exchange.size(), 1);
  EXPECT_EQ(myGift.size(), 1);

  panel.AddRecipient(20001, QStringLiteral("小明"));
  panel.show();
  // The picture is taken last, so it includes the balances and a recipient.
  EXPECT_TRUE(testpaths::KeepPicture(panel.grab().toImage(), "giftpanel.png"));
}

}  // namespace
