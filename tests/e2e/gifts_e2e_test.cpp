// Gifts end to end: Bob picks Alice from his user list's menu as the
// recipient and gives her a rose from the gift panel; both rooms show the
// gift line, Bob's coins go down and Alice's points go up on the screens.

#include "e2efixture.h"

namespace e2e {
namespace {

// The room window on a 1280x1024 screen: the user list's second row, and
// the gift panel under the list - its first tab's first gift (the rose)
// and the balance line with the points and the coins.
constexpr QPoint kSecondUserRow(993, 259);
constexpr QPoint kFirstTab(912, 511);
constexpr QPoint kFirstGiftIcon(902, 549);
const QRect kRecipientBox(905, 632, 115, 20);
const QRect kPointsValue(918, 655, 40, 16);
const QRect kCoinsValue(985, 655, 60, 16);

class GiftsEndToEnd : public TwoUsersEndToEnd {
 protected:
  void MeetInTheRoom() {
    ASSERT_NO_FATAL_FAILURE(TwoUsersEndToEnd::MeetInTheRoom());
    QTest::qWait(1000);  // both lists have both users
  }
};

TEST_F(GiftsEndToEnd, BobGivesAliceARoseFromTheGiftPanel) {
  ASSERT_NO_FATAL_FAILURE(MeetInTheRoom());
  TXDisplay& bobsX = BobsScreen->X;
  Shot("gifts-1-alice-room");
  Shot("gifts-1-bob-room", BobsScreen.get());

  // "选中赠送用户", the second of the six items a user of his rank sees,
  // puts Alice into the gift panel's recipient box.
  const QImage beforePick = bobsX.Screenshot();
  const QRect menu = OpenedMenu(bobsX, kSecondUserRow, true);
  ASSERT_GT(menu.height(), 50);
  Shot("gifts-2-bob-menu", BobsScreen.get());
  bobsX.Click(menu.left() + 60, menu.top() + menu.height() * 3 / 12);
  EXPECT_TRUE(WaitForChange(beforePick, kRecipientBox, 20, kStepMs, 1, &bobsX));
  Shot("gifts-3-bob-recipient", BobsScreen.get());

  // A click on the rose gives one rose to Alice.
  bobsX.Click(kFirstTab.x(), kFirstTab.y());
  QTest::qWait(300);
  const QImage bobBefore = bobsX.Screenshot();
  const QImage aliceBefore = X.Screenshot();
  const qsizetype bobMark = Bob->Out().Mark();
  const qsizetype aliceMark = Alice->Out().Mark();
  bobsX.Click(kFirstGiftIcon.x(), kFirstGiftIcon.y());

  const QString rose = QString::fromUtf8("玫瑰");
  EXPECT_TRUE(Bob->Out().WaitFor(rose, kStepMs, bobMark))
      << Bob->Out().Output().mid(bobMark).toStdString();
  EXPECT_TRUE(Alice->Out().WaitFor(rose, kStepMs, aliceMark))
      << Alice->Out().Output().mid(aliceMark).toStdString();
  EXPECT_TRUE(
      FirstLineWith(Alice->Out().Output().mid(aliceMark), rose).contains(QString::fromUtf8("鲍勃")))
      << Alice->Out().Output().mid(aliceMark).toStdString();

  // The balance notices: Bob's coins and Alice's points change on screen.
  EXPECT_TRUE(WaitForChange(bobBefore, kCoinsValue, 5, kStepMs, 1, &bobsX));
  EXPECT_TRUE(WaitForChange(aliceBefore, kPointsValue, 5, kStepMs, 1));
  QTest::qWait(500);
  Shot("gifts-4-bob-after-gift", BobsScreen.get());
  Shot("gifts-4-alice-after-gift");
  EXPECT_TRUE(Bob->Out().Running());
  EXPECT_TRUE(Alice->Out().Running());
}

}  // namespace
}  // namespace e2e
