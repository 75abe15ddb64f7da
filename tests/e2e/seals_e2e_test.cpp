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

QRect ChangedArea(const QImage& before, const QImage& after, const QRect& area) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (before.pixel(x, y) != after.pixel(x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

class SealsEndToEnd : public EndToEnd {
 protected:
  void MeetInTheRoom() {
    Sound = std::make_unique<TNullSound>(Runtime.path());
    ASSERT_TRUE(Sound->IsRunning());
    Second = std::make_unique<TSecondScreen>();
    ASSERT_TRUE(Second->IsRunning());
    BobsScreen = std::make_unique<TScreen>(Second->Name());
    ASSERT_TRUE(BobsScreen->X.IsOpen()) << BobsScreen->X.Problem().toStdString();
    Bob = std::make_unique<TClient>("bob", Service, Runtime.path(), Second->Name());
    ASSERT_NO_FATAL_FAILURE(LogIn(*Bob, "bob", "bob123", BobsScreen.get()));
    ASSERT_NO_FATAL_FAILURE(EnterFirstRoom(*Bob, BobsScreen.get()));
    ASSERT_TRUE(Bob->Out().WaitFor(QString::fromUtf8("进入房间"), kStepMs))
        << Bob->Out().Output().toStdString();
    Alice = std::make_unique<TClient>("alice", Service, Runtime.path());
    ASSERT_NO_FATAL_FAILURE(LogIn(*Alice, "alice", "alice123"));
    ASSERT_NO_FATAL_FAILURE(EnterFirstRoom(*Alice));
    ASSERT_TRUE(Bob->Out().WaitFor(QString::fromUtf8("爱丽丝(10005)"), kStepMs))
        << Bob->Out().Output().toStdString();
    QTest::qWait(1000);  // both lists have both users
  }

  // Opens a menu with a right click at Point; where it was drawn.
  QRect OpenMenu(TXDisplay& x, QPoint point) {
    const QImage before = x.Screenshot();
    const QRect below = QRect(point.x(), point.y() + 2, 160, 500).intersected(before.rect());
    x.RightClick(point.x(), point.y());
    QDeadlineTimer deadline(kStepMs);
    QRect menu;
    while (!deadline.hasExpired()) {
      QTest::qWait(300);
      menu = ChangedArea(before, x.Screenshot(), below);
      if (menu.height() > 50) break;
    }
    return menu;
  }

  std::unique_ptr<TNullSound> Sound;
  std::unique_ptr<TSecondScreen> Second;
  std::unique_ptr<TScreen> BobsScreen;
  std::unique_ptr<TClient> Bob;
  std::unique_ptr<TClient> Alice;
};

TEST_F(SealsEndToEnd, BobStampsASealOnAliceAndGivesAGroupGift) {
  ASSERT_NO_FATAL_FAILURE(MeetInTheRoom());
  TXDisplay& bobsX = BobsScreen->X;
  const QImage alicesListBefore = X.Screenshot();
  const QImage bobsListBefore = bobsX.Screenshot();

  // Bob's menu over Alice's row: "盖章" is the fourth of the six items a
  // user of his rank sees.
  const QRect menu = OpenMenu(bobsX, kSecondUserRow);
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
