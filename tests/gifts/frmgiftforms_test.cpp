/*
 * Exercises the gift windows against small catalogues written to a test folder, without any
 * server. A test fills a form's boxes, calls its button handler directly and checks what reached
 * the callback, the manager or the message box recorder. The fixture loads a room and a world
 * catalogue before each of its tests; tests about loading make a manager of their own and bracket
 * the load with BeginLoading and EndLoading. The cheque and exchange windows need no catalogue and
 * run through tables of boundary values.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/messageboxrecorder.h"
#include "giftfixtures.h"
#include "gifts/frmexchangemoney.h"
#include "gifts/frmgiftattachmessage.h"
#include "gifts/frmgiftxiannv.h"
#include "gifts/frmgivecheque.h"
#include "gifts/frmsimplegift.h"
#include "gifts/frmworldgiftprop.h"
#include "gifts/gifticonlist.h"
#include "gifts/giftinfomanager.h"
#include "support/testpaths.h"

namespace {

using namespace giftfixtures;

// Holds the arguments of the last send, while calls counts them all, so a test can tell a repeated
// send from a single one.
struct TSent {
  int receiver = 0;
  int giftId = 0;
  int quantity = 0;
  QString message;
  int calls = 0;
};

// The returned function keeps a reference, so the TSent must still exist whenever the form sends.
// The new value is built in full before it is assigned, which lets calls + 1 read the old count.
TGiftSendForm::TOnSendGift Recorder(TSent& sent) {
  return [&sent](int receiver, int giftId, int quantity, const QString& message) {
    sent = {receiver, giftId, quantity, message, sent.calls + 1};
  };
}

// The room catalogue: plain, message and fairy gifts, two of them quick.
class GiftFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only these three gifts get a picture file; the others are listed without one.
    for (int id : {101, 102, 506}) folder.WritePicture(id);
    // The entries that should stay out matter as much as those listed. 509 shares category 5 with
    // the message gifts but lacks their 4, and 308 has the 4 but sits in category 3. The last
    // argument, true, makes 101 and 102 quick gifts.
    ASSERT_TRUE(room.LoadFromFile(folder.WriteList(
        "gift.xml", List(Category(1, Gift(101, "玫瑰", 0, 10, true) +
                                         Gift(102, "香吻", 0, 20, true) + Gift(103, "爱心")) +
                         Category(5, Gift(506, "告白气球", 4, 100) + Gift(507, "祝福卡", 4, 50) +
                                         Gift(509, "皇冠") + Gift(505, "仙女散花", 8, 3000)) +
                         Category(3, Gift(308, "不是赠言", 4))))));
    ASSERT_TRUE(world.LoadFromFile(folder.WriteList(
        "WorldGift.xml", List(Category(1, Gift(901, "世界之花") + Gift(902, "环球烟花"))))));
  }

  // Reads the ids in row order from the list's model, so comparisons check the order as well as
  // the content.
  static QList<int> Listed(TGiftIconList* list) {
    QList<int> ids;
    for (int row = 0; row < list->model()->rowCount(); ++row)
      ids.append(TGiftListModel::GiftAt(list->model()->index(row, 0))->GiftID);
    return ids;
  }

  TFolder folder;
  TGiftInfoManager room;
  TGiftInfoManager world;
};

TEST_F(GiftFormsTest, TheQuickWindowOffersTheQuickGiftsAndLeavesTheOtherPlacesEmpty) {
  TfrmSimpleGift quick(room, folder.Path());
  quick.ShowAt(QPoint(100, 100));
  // The catalogue has two quick gifts for four places, and an unfilled place holds id 0.
  EXPECT_EQ(quick.PlaceGifts(), (std::array<int, 4>{101, 102, 0, 0}));
  EXPECT_FALSE(quick.imgGift[0]->pixmap().isNull());
  EXPECT_FALSE(quick.imgGift[1]->pixmap().isNull());
  EXPECT_TRUE(quick.imgGift[2]->pixmap().isNull());
  EXPECT_FALSE(quick.rbGift[3]->isEnabled());
  EXPECT_TRUE(quick.rbGift[0]->isChecked());
  EXPECT_TRUE(testpaths::KeepPicture(quick.grab().toImage(), "frmsimplegift.png"));

  QTest::mouseClick(quick.imgGift[1], Qt::LeftButton);
  EXPECT_TRUE(quick.rbGift[1]->isChecked());
  // A click on an empty place must not move the choice, or OK would have no gift to store.
  QTest::mouseClick(quick.imgGift[3], Qt::LeftButton);  // an empty place
  EXPECT_TRUE(quick.rbGift[1]->isChecked());
  quick.cbbCount->setCurrentText(QStringLiteral("99"));
  // OK sends nothing here; it closes the window and leaves the choice and the count in the
  // manager, where they are read back.
  quick.btnOKClick();
  EXPECT_FALSE(quick.isVisible());
  EXPECT_EQ(room.QuickGiftID(), 102);
  EXPECT_EQ(room.CurrentCount(), 99);
}

TEST_F(GiftFormsTest, TheQuickWindowRemembersTheGiftsOfItsFirstShowing) {
  TfrmSimpleGift quick(room, folder.Path());
  quick.ShowAt(QPoint(0, 0));
  quick.close();
  // The second catalogue has quick gifts too, so a window that collected again on showing would
  // offer 111 and 112 instead.
  ASSERT_TRUE(room.LoadFromFile(folder.WriteList(
      "more.xml", List(Category(1, Gift(111, "a", 0, 1, true) + Gift(112, "b", 0, 1, true))))));
  quick.ShowAt(QPoint(0, 0));
  EXPECT_EQ(quick.PlaceGifts(), (std::array<int, 4>{101, 102, 0, 0}));
  // Text that is no number becomes a count of 1. The gift stays 101 because the first place is
  // checked by default.
  quick.cbbCount->setCurrentText(QStringLiteral("lots"));
  quick.btnOKClick();
  EXPECT_EQ(room.CurrentCount(), 1);
  EXPECT_EQ(room.QuickGiftID(), 101);
}

TEST_F(GiftFormsTest, TheQuickWindowOpenedDuringTheLoadCollectsOnceItHasEnded) {
  TGiftInfoManager loading;
  loading.BeginLoading();
  TfrmSimpleGift quick(loading, folder.Path());
  quick.ShowAt(QPoint(0, 0));
  // Showing the window in the middle of a load must not count as its first showing, or it would
  // remember an empty set for good.
  EXPECT_FALSE(quick.Collected());
  quick.close();
  // SetUp has already written this file, so the new manager reads the same room catalogue.
  ASSERT_TRUE(loading.LoadFromFile(folder.Path() + "gift.xml"));
  loading.EndLoading();
  quick.ShowAt(QPoint(0, 0));
  EXPECT_EQ(quick.PlaceGifts(), (std::array<int, 4>{101, 102, 0, 0}));
}

TEST_F(GiftFormsTest, TheMessageGiftListsMessageGiftsAndSendsWhatTheBoxesHold) {
  TfrmGiftAttachMessage form(room);
  TSent sent;
  form.SetOnSendGift(Recorder(sent));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("赠言"));
  EXPECT_EQ(form.size(), QSize(278, 344));
  EXPECT_EQ(Listed(form.GiftList()), QList<int>({506, 507}));
  form.PrepareRecipient(20001, QStringLiteral("小明"));
  EXPECT_EQ(form.lblNickName()->text(), QStringLiteral("小明"));
  EXPECT_EQ(form.SelectedGift()->GiftID, 506);
  EXPECT_EQ(form.cbbCount()->count(), 13);

  // The limit is in bytes, not characters: two spaces and 19 Chinese characters at two bytes each
  // make 40. The twentieth character and the two after it are dropped.
  form.edtMessage()->insert(QStringLiteral("  一二三四五六七八九十一二三四五六七八九十多余"));
  EXPECT_EQ(form.edtMessage()->text(),
            QStringLiteral("  一二三四五六七八九十一二三四五六七八九"));  // 40 bytes
  // A count of 0 is passed on unchanged by this form, so whoever receives the callback has to deal
  // with it.
  form.cbbCount()->setCurrentText(QStringLiteral("0"));
  form.show();
  EXPECT_TRUE(testpaths::KeepPicture(form.grab().toImage(), "frmgiftattachmessage.png"));
  form.btnSendClick();
  EXPECT_EQ(sent.calls, 1);
  EXPECT_EQ(sent.receiver, 20001);
  EXPECT_EQ(sent.giftId, 506);
  EXPECT_EQ(sent.quantity, 0);
  // The leading spaces counted towards the limit while typing but are trimmed off before sending.
  EXPECT_EQ(sent.message, QStringLiteral("一二三四五六七八九十一二三四五六七八九"));
  EXPECT_FALSE(form.isVisible());

  // Preparing for another user empties the message, so text meant for the first one can't go to
  // the second.
  form.PrepareRecipient(20002, QStringLiteral("小红"));
  EXPECT_TRUE(form.edtMessage()->text().isEmpty());
  // Preparing selects a gift, so the selection has to be cleared to reach the case without one.
  // The count staying at 1 shows that nothing was sent.
  form.GiftList()->clearSelection();
  form.btnSendClick();  // no gift chosen
  EXPECT_EQ(sent.calls, 1);
}

TEST_F(GiftFormsTest, TheWorldGiftListsTheWholeWorldCatalogue) {
  TfrmWorldGiftProp form(world);
  TSent sent;
  form.SetOnSendGift(Recorder(sent));
  EXPECT_EQ(form.size(), QSize(281, 415));
  EXPECT_EQ(Listed(form.GiftList()), QList<int>({901, 902}));
  form.PrepareRecipient(20001, QStringLiteral("小明"));
  EXPECT_EQ(form.lblNickName()->text(), QStringLiteral("小明(20001)"));
  const auto boxes = form.findChildren<QCheckBox*>();
  ASSERT_EQ(boxes.size(), 2);
  // The boxes are shown checked but can't be changed by the user.
  for (const QCheckBox* box : boxes) EXPECT_TRUE(box->isChecked() && !box->isEnabled());
  // "5 2" is no number as a whole, so the quantity falls back to 1 and not to the leading 5.
  form.cbbCount()->setCurrentText(QStringLiteral("5 2"));
  form.show();
  EXPECT_TRUE(testpaths::KeepPicture(form.grab().toImage(), "frmworldgiftprop.png"));
  form.btnSendClick();
  EXPECT_EQ(sent.quantity, 1);
  EXPECT_EQ(sent.giftId, 901);
}

TEST_F(GiftFormsTest, TheFairyGiftGoesToTheCheckedGroupOnce) {
  TfrmGiftXianNv form(room);
  TSent sent;
  form.SetOnSendGift(Recorder(sent));
  EXPECT_EQ(Listed(form.GiftList()), QList<int>({505}));
  form.show();
  EXPECT_TRUE(testpaths::KeepPicture(form.grab().toImage(), "frmgiftxiannv.png"));
  form.btnSendClick();
  // The receiver argument carries a TGiftTarget value here, not a user id. All hosts are the group
  // when no radio button has been touched.
  EXPECT_EQ(sent.receiver, static_cast<int>(TGiftTarget::AllHosts));
  EXPECT_EQ(sent.quantity, 1);
  EXPECT_EQ(sent.giftId, 505);
  form.rbVip()->setChecked(true);
  form.show();
  form.btnSendClick();
  EXPECT_EQ(sent.receiver, static_cast<int>(TGiftTarget::VipAndAbove));
  form.rbRegistered()->setChecked(true);
  form.show();
  form.btnSendClick();
  EXPECT_EQ(sent.receiver, static_cast<int>(TGiftTarget::RegisteredAndAbove));
  // Three clicks made three calls, so each send goes out once for the group and not once per
  // member.
  EXPECT_EQ(sent.calls, 3);
}

// A form opened while the catalogue loads lists its gifts once the load ends.
TEST_F(GiftFormsTest, AFormMadeDuringTheLoadListsItsGiftsWhenItEnds) {
  TGiftInfoManager loading;
  loading.BeginLoading();
  TfrmGiftXianNv form(loading);
  // The form is made while the load is running and must start empty; it then has to fill itself
  // without being opened again.
  EXPECT_EQ(form.GiftList()->GiftCount(), 0);
  ASSERT_TRUE(loading.LoadFromFile(folder.Path() + "gift.xml"));
  loading.EndLoading();
  // Runs pending events first, so a refill that is queued when the load ends is counted as well.
  QCoreApplication::processEvents();
  EXPECT_EQ(Listed(form.GiftList()), QList<int>({505}));
}

// The hint decides the whole outcome: an empty one expects a send and a closed window, any other
// expects no send and a window left open.
struct TChequeCase {
  const char* name;
  const char* amount;
  const char* confirmation;
  const char* hint;  // empty: sent
};

class ChequeTest : public ::testing::TestWithParam<TChequeCase> {};

TEST_P(ChequeTest, SendsOnlyAnAmountInRangeToTheConfirmedUser) {
  const TChequeCase& c = GetParam();
  TfrmGiveCheque form;
  int calls = 0;
  int amount = 0;
  // The user, gift and name are checked inside the callback, so they are tested only in the rows
  // that send. The count of calls catches a callback that never ran.
  form.SetOnSendCheque([&](int userId, int giftId, int wan, const QString& nick) {
    ++calls;
    amount = wan;
    EXPECT_EQ(userId, 20001);
    EXPECT_EQ(giftId, 401);
    EXPECT_EQ(nick, QStringLiteral("小明"));
  });
  form.PrepareCheque(20001, 401, QStringLiteral("小明"));
  EXPECT_EQ(form.lblUser()->text(), QStringLiteral("(20001)小明"));
  EXPECT_EQ(form.edtMoney()->text(), QStringLiteral("50"));
  // setText bypasses any filter on typed keys, which is how "5 0" gets as far as the check behind
  // OK.
  form.edtMoney()->setText(QString::fromUtf8(c.amount));
  form.edtConfirmID()->setText(QString::fromUtf8(c.confirmation));
  form.show();
  form.btnOKClick();
  const QString hint = QString::fromUtf8(c.hint);
  EXPECT_EQ(form.lblHint()->text(), hint);
  EXPECT_EQ(calls, hint.isEmpty() ? 1 : 0);
  EXPECT_EQ(form.isVisible(), !hint.isEmpty());
  if (hint.isEmpty()) EXPECT_EQ(amount, QString::fromUtf8(c.amount).toInt());
}

// Amounts just outside the range, 49 and 5001, come with the right id, so only the amount can be
// at fault. The wrong and missing ids come with a valid 50, and both ends of the range, 50 and
// 5000, are accepted.
INSTANTIATE_TEST_SUITE_P(
    Cheques, ChequeTest,
    ::testing::Values(TChequeCase{"FortyNine", "49", "20001", "提示：支票金额只能是50到5000万"},
                      TChequeCase{"FiveThousandOne", "5001", "20001",
                                  "提示：支票金额只能是50到5000万"},
                      TChequeCase{"NotANumber", "5 0", "20001", "提示：支票金额只能是50到5000万"},
                      TChequeCase{"FiftyWithAWrongId", "50", "20002", "提示：请重新输入确认ID"},
                      TChequeCase{"FiftyWithoutId", "50", "", "提示：请重新输入确认ID"},
                      TChequeCase{"FiftyWithTheId", "50", "20001", ""},
                      TChequeCase{"FiveThousandWithTheId", "5000", "20001", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChequeFormTest, TheAmountBoxTakesOnlyDigits) {
  TfrmGiveCheque form;
  form.PrepareCheque(1, 401, QStringLiteral("a"));
  form.edtMoney()->clear();
  // Keys are sent one by one, so the box can refuse each by itself: "x" and "." are dropped and
  // the digits around them stay.
  QTest::keyClicks(form.edtMoney(), QStringLiteral("1x2.3"));
  EXPECT_EQ(form.edtMoney()->text(), QStringLiteral("123"));
  form.show();
  EXPECT_TRUE(testpaths::KeepPicture(form.grab().toImage(), "frmgivecheque.png"));
}

// An empty box text means that the exchange goes through; caption and icon are then not looked at.
struct TExchangeCase {
  const char* name;
  const char* typed;
  const char* box;      // empty: exchanged, no box
  const char* caption;  // of the box
  TMsgIcon icon;
};

class ExchangeTest : public ::testing::TestWithParam<TExchangeCase> {};

TEST_P(ExchangeTest, ExchangesFromAThousandPointsUpToThoseHeld) {
  const TExchangeCase& c = GetParam();
  // While installed is in scope the message boxes go to this recorder, which keeps their text,
  // caption and icon for the checks below.
  TMessageBoxRecorder boxes;
  TScopedMessageBoxes installed(boxes);
  // The form frees itself after a successful exchange, so it must live on the heap. QPointer turns
  // null when that happens, which makes the deletion visible to the test.
  QPointer<TfrmExchangeMoney> form = new TfrmExchangeMoney;
  // -1 shows that the callback never ran; no row expects it as a result.
  int exchanged = -1;
  form->SetOnExchangePoints([&](int points) { exchanged = points; });
  form->PrepareExchange(1500);
  form->edtPoints()->setText(QString::fromUtf8(c.typed));
  form->show();
  form->btnOKClick();
  const QString box = QString::fromUtf8(c.box);
  if (box.isEmpty()) {
    EXPECT_TRUE(boxes.Shown().isEmpty());
    EXPECT_EQ(exchanged, QString::fromUtf8(c.typed).toInt());
    // Deferred deletions wait for an event loop, and none runs here, so they have to be delivered
    // by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());  // closed and freed
    return;
  }
  ASSERT_EQ(boxes.Shown().size(), 1);
  EXPECT_EQ(boxes.Shown()[0].Text, box);
  EXPECT_EQ(boxes.Shown()[0].Caption, QString::fromUtf8(c.caption));
  EXPECT_EQ(boxes.Shown()[0].Icon, c.icon);
  EXPECT_EQ(exchanged, -1);
  EXPECT_TRUE(form->isVisible());
  // A refused exchange leaves the form open, so nothing else frees it.
  delete form;
}

// With 1500 points held, 1000 and 1500 are both accepted, while 999 and 1501 each get their own
// box. -5 is also below 1000 but must get the text for negative values, so that check has to win
// over the minimum. Text that is no number is answered like too small an amount.
INSTANTIATE_TEST_SUITE_P(
    Exchanges, ExchangeTest,
    ::testing::Values(
        TExchangeCase{"ExactlyAThousand", "1000", "", "", TMsgIcon::None},
        TExchangeCase{"AllPointsHeld", "1500", "", "", TMsgIcon::None},
        TExchangeCase{"NineHundredNinetyNine", "999", "积分大于1000才能兑换！", "注意",
                      TMsgIcon::Information},
        TExchangeCase{"NotANumber", "many", "积分大于1000才能兑换！", "注意",
                      TMsgIcon::Information},
        TExchangeCase{"AboveThePointsHeld", "1501", "兑换的积分不能超过现有礼品积分！", "兑换错误",
                      TMsgIcon::Error},
        TExchangeCase{"Negative", "-5", "兑换的礼品价值不能小于0！", "兑换错误", TMsgIcon::Error}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExchangeFormTest, LooksAsItShould) {
  TfrmExchangeMoney form;
  // This form lives on the stack, so closing it must not delete it.
  form.setAttribute(Qt::WA_DeleteOnClose, false);
  form.PrepareExchange(1500);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("积分兑换"));
  EXPECT_EQ(form.size(), QSize(311, 159));
  form.show();
  EXPECT_TRUE(testpaths::KeepPicture(form.grab().toImage(), "frmexchangemoney.png"));
}

}  // namespace
