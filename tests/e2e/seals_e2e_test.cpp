// Seals and group gifts end to end: Bob stamps a seal on Alice from his
// user list's menu and both lists show it; Bob gives a group gift from the
// gift panel's group gift window and sees it in "我的礼物".

#include "e2efixture.h"

namespace e2e {
namespace {

// The room window on a 1280x1024 screen: the rows of its user list.
constexpr QPoint kSecondUserRow(993, 259);
// The nickname column of the user list's first two rows, where a seal's
// picture sits at the right end.
const QRect kUserRows(880, 225, 240, 50);
// The gift panel under the user list: its second tab, the group gift's
// icon there (the seventh), and the "消费明细" link.
constexpr QPoint kBlessingsTab(950, 511);
constexpr QPoint kGroupGiftIcon(959, 594);
constexpr QPoint kMyGiftLink(971, 680);
// The room's windows open centred on it.
constexpr QPoint kRoomCentre(640, 512);
QRect CentredForm(int width, int height) {
  return {kRoomCentre.x() - width / 2, kRoomCentre.y() - height / 2, width, height};
}

class SealsEndToEnd : public TwoUsersEndToEnd {
 protected:
  void MeetInTheRoom() {
    ASSERT_NO_FATAL_FAILURE(TwoUsersEndToEnd::MeetInTheRoom());
    QTest::qWait(1000);  // both lists have both users
  }
};

TEST_F(SealsEndToEnd, BobStampsASealOnAliceAndGivesAGroupGift) {
  ASSERT_NO_FATAL_FAILURE(MeetInTheRoom());
  TXDisplay& bobsX = BobsScreen->X;
  const QImage alicesListBefore = X.Screenshot();
  const QImage bobsListBefore = bobsX.Screenshot();

  // Bob's menu over Alice's row: "盖章" is the fourth of the six items a
  // user of his rank sees.
  const QRect menu = OpenedMenu(bobsX, kSecondUserRow, true);
  Shot("seals-1-bob-menu", BobsScreen.get());
  ASSERT_GT(menu.height(), 50);
  const qsizetype beforeForm = Bob->Out().Mark();
  bobsX.Click(menu.left() + 60, menu.top() + menu.height() * 7 / 12);
  ASSERT_TRUE(Bob->Out().WaitFor("window shown: TfrmSeal", kStepMs, beforeForm))
      << Bob->Out().Output().mid(beforeForm).toStdString();
  QTest::qWait(500);
  const QImage withForm = bobsX.Screenshot();
  Shot("seals-2-bob-seal-window", BobsScreen.get());
  // The window, centred on the room: its first tab's first seal.
  const QRect form = CentredForm(441, 253);
  EXPECT_LT(SameShare(withForm, bobsListBefore, form), 0.5);
  bobsX.Click(form.left() + 45, form.top() + 60);

  // The seal costs Bob its price and comes onto Alice's row on both screens.
  const QString booked = QString::fromUtf8("stamped seal 1101 on user 10005");
  QDeadlineTimer stamped(kStepMs);
  while (!Service.Log().contains(booked) && !stamped.hasExpired()) QTest::qWait(100);
  EXPECT_TRUE(Service.Log().contains(booked)) << Service.Log().toStdString();
  EXPECT_TRUE(WaitForChange(alicesListBefore, kUserRows, 40, kStepMs, 1));
  Shot("seals-3-alice-list-with-seal");
  bobsX.Key("Escape");
  EXPECT_TRUE(WaitForChange(bobsListBefore, kUserRows, 40, kStepMs, 1, &bobsX));
  Shot("seals-4-bob-list-with-seal", BobsScreen.get());
  EXPECT_TRUE(Bob->Out().Running());
  EXPECT_TRUE(Alice->Out().Running());

  // Bob opens the group gift window from its icon, checks everybody and
  // sends the first gift of the first category, a rose, to each.
  bobsX.Click(kBlessingsTab.x(), kBlessingsTab.y());
  QTest::qWait(500);
  const QImage beforeGroup = bobsX.Screenshot();
  const qsizetype beforeGroupForm = Bob->Out().Mark();
  bobsX.Click(kGroupGiftIcon.x(), kGroupGiftIcon.y());
  ASSERT_TRUE(Bob->Out().WaitFor("window shown: TfrmGiveGroupGift", kStepMs, beforeGroupForm))
      << Bob->Out().Output().mid(beforeGroupForm).toStdString();
  QTest::qWait(500);
  const QRect group = CentredForm(453, 444);
  EXPECT_LT(SameShare(bobsX.Screenshot(), beforeGroup, group), 0.5);
  bobsX.Click(group.left() + 120, group.top() + 20);  // "全选"
  QTest::qWait(500);
  Shot("seals-5-bob-group-gift", BobsScreen.get());
  const qsizetype beforeSend = Alice->Out().Mark();
  bobsX.Click(group.left() + 317, group.top() + 419);  // "发送"
  EXPECT_TRUE(Alice->Out().WaitFor(QString::fromUtf8("玫瑰"), kStepMs, beforeSend))
      << Alice->Out().Output().mid(beforeSend).toStdString();
  bobsX.Key("Escape");
  QTest::qWait(500);

  // "消费明细" shows what Bob gave in this visit.
  const qsizetype beforeMine = Bob->Out().Mark();
  bobsX.Click(kMyGiftLink.x(), kMyGiftLink.y());
  ASSERT_TRUE(Bob->Out().WaitFor("window shown: TfrmMyGift", kStepMs, beforeMine))
      << Bob->Out().Output().mid(beforeMine).toStdString();
  QTest::qWait(500);
  Shot("seals-6-bob-my-gifts", BobsScreen.get());
  EXPECT_TRUE(Bob->Out().Running());
  EXPECT_TRUE(Alice->Out().Running());
}

}  // namespace
}  // namespace e2e
