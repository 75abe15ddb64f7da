/*
 * Drives TUserListPanel and its helper functions and checks what comes out: users go in through
 * Add, setters change them, and the result is read from the shown rows, the TRoomUser records, the
 * tab captions, the signals or a grabbed picture. FindUser and UserList reach everyone who is
 * listed, while RowCount and RowUser see just the rows of the current tab, so a user can exist
 * without a row. The caption counts are a third view, with rules of their own for entering and for
 * changing. Tests that need coordinates resize and show the panel before they measure a row.
 * Panels are local to their test or case, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include "common/gbk.h"
#include "media/userlistdelegate.h"
#include "media/userlistpanel.h"
#include "support/testpaths.h"

namespace {

// The defaults describe a plain user: role 1 with vip 100 ranks at 10 and counts as neither a
// manager nor a microphone user, so a test names only what differs. Designated initializers must
// follow the order of these fields; inserting or moving one can break the calls below.
struct TNewUser {
  int id;
  uint16_t role = 1;
  uint16_t vip = 100;
  uint16_t star = 0;
  int16_t mic = 0;
  int16_t face = 3;
  bool camera = false;
  bool hidden = false;
  bool muted = false;
  int32_t seal = -1;
};

// An empty nick becomes "user" plus the ID, for example "user8", which the mouse selection test
// expects to get back from the signal.
void Add(TUserListPanel& panel, const TNewUser& u, const QString& nick = QString()) {
  panel.AddUser(u.id, nick.isEmpty() ? QStringLiteral("user%1").arg(u.id) : nick, u.role, u.vip,
                u.star, u.mic, u.face, u.camera, u.hidden, u.muted, u.seal);
}

// Top to bottom, for the current tab only. RowUser's result is used without a null check, so each
// row below RowCount must have a user.
QList<int> ShownIDs(const TUserListPanel& panel) {
  QList<int> ids;
  for (int row = 0; row < panel.RowCount(); ++row) ids.append(panel.RowUser(row)->UserID);
  return ids;
}

TIconAnim Anim(int base) { return TIconAnim::Animated(base); }

}  // namespace

// Which input decides depends on the role. Vip 1050 gives 230 with role 1, but 160 with role 49
// and 40 with role 255, where the role takes over; role 29 still leaves the decision to the vip
// kind (1040 gives 220).
TEST(UserPriority, RanksByVipStarAndRole) {
  struct Case {
    uint16_t role, vip, star;
    int16_t expected;
  } cases[] = {
      {1, 100, 0, 10},      {1, 1050, 0, 230},    {1, 1090, 0, 12},    {1, 2030, 0, 155},
      {1, 2500, 0, 68},     {1, 2012, 2019, 130},  // a host with a star rises to 130
      {1, 2015, 2016, 130}, {1, 2025, 2016, 150},  // already above 130: kept
      {1, 1010, 2019, 60},                         // not a host: the star changes nothing
      {29, 1040, 0, 220},   {30, 100, 0, 10},      // temporary and room managers keep it
      {49, 1050, 0, 160},   {50, 100, 0, 170},    {100, 1010, 0, 280}, {200, 100, 0, 270},
      {255, 1050, 0, 40},   {235, 100, 0, 35},    {25, 100, 0, 68},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UserPriority(c.role, c.vip, c.star), c.expected)
        << c.role << "/" << c.vip << "/" << c.star;
  }
}

// The mark is narrower than the manager count of the tabs: it starts at role 25, but 49, 50 and
// 100 do not get it, and vip 1060 takes it away from role 30 while vip 1010 does not.
TEST(UserPriority, ManagerMark) {
  EXPECT_FALSE(HasManagerMarkFor(24, 100));
  EXPECT_TRUE(HasManagerMarkFor(25, 100));
  EXPECT_TRUE(HasManagerMarkFor(30, 1010));
  EXPECT_FALSE(HasManagerMarkFor(30, 1060));
  EXPECT_FALSE(HasManagerMarkFor(49, 100));
  EXPECT_FALSE(HasManagerMarkFor(50, 100));
  EXPECT_FALSE(HasManagerMarkFor(100, 100));
  EXPECT_TRUE(HasManagerMarkFor(255, 100));
}

// Several states compete for one column, and these users pin down which one wins. All of them are
// added before the first lookup, so no pointer here has to survive an insertion.
TEST(UserListPictures, ColumnsFollowRoleVipAndState) {
  TUserListPanel panel;
  Add(panel, {.id = 1, .role = 50, .muted = true});                 // room owner, muted
  Add(panel, {.id = 2, .vip = 2012, .star = 2019});                 // host with a star
  Add(panel, {.id = 3, .role = 100, .vip = 1010, .camera = true});  // city lord
  Add(panel, {.id = 4, .face = 77, .camera = true});                // face out of range
  Add(panel, {.id = 5, .mic = 2, .muted = true});
  Add(panel, {.id = 6, .role = 49});
  Add(panel, {.id = 7, .vip = 1060, .mic = 1, .camera = true});  // premium on a microphone

  const TRoomUser* owner = panel.FindUser(1);
  EXPECT_EQ(owner->Icons[ucRank], Anim(127));
  EXPECT_EQ(owner->Icons[ucHead], Anim(151));  // wins over the muted mark
  const TRoomUser* host = panel.FindUser(2);
  EXPECT_EQ(host->SortKey, 130);
  EXPECT_EQ(host->Icons[ucRank], Anim(107));
  const TRoomUser* lord = panel.FindUser(3);
  EXPECT_EQ(lord->Icons[ucRank], TIconAnim::None());
  EXPECT_EQ(lord->Icons[ucMic], TIconAnim::None());  // no camera mark for the premium set
  EXPECT_EQ(lord->Icons[ucHead], Anim(143));
  const TRoomUser* plain = panel.FindUser(4);
  EXPECT_EQ(plain->Icons[ucRank], Anim(47));
  EXPECT_EQ(plain->Icons[ucMic], TIconAnim::Static(41));
  // Face 77 falls back to picture 0 instead of indexing past the faces.
  EXPECT_EQ(plain->Icons[ucHead], TIconAnim::Static(0));
  const TRoomUser* onMic = panel.FindUser(5);
  EXPECT_EQ(onMic->Icons[ucMic], TIconAnim::Static(43));
  // The muted mark 39 replaces the user's face 3 in the head column.
  EXPECT_EQ(onMic->Icons[ucHead], TIconAnim::Static(39));
  EXPECT_EQ(panel.FindUser(6)->Icons[ucHead], Anim(123));
  const TRoomUser* premium = panel.FindUser(7);
  EXPECT_EQ(premium->Icons[ucRank], TIconAnim::None());
  // The premium set hides the camera mark, as for user 3, but not the microphone: state 1 shows 42
  // although the camera is on too.
  EXPECT_EQ(premium->Icons[ucMic], TIconAnim::Static(42));
  EXPECT_EQ(premium->Icons[ucHead], Anim(79));
}

// Rows run from the highest key down, and equal keys keep their order of arrival: 280, 230, 12,
// then 10 and 12, which both have key 10.
TEST(UserListOrder, RankThenArrivalAndReplacedRowsGoLast) {
  TUserListPanel panel;
  Add(panel, {.id = 10});               // key 10
  Add(panel, {.id = 11, .vip = 1050});  // 230
  Add(panel, {.id = 12});               // 10
  Add(panel, {.id = 13, .role = 100});  // 280
  Add(panel, {.id = 14, .vip = 1090});  // 12
  EXPECT_EQ(ShownIDs(panel), (QList<int>{13, 11, 14, 10, 12}));
  // Role 29 keeps the key of 10: the row is placed again, after its equal.
  panel.SetUserRole(10, 29);
  EXPECT_EQ(ShownIDs(panel), (QList<int>{13, 11, 14, 12, 10}));
  // Moving the row of 10 to the end leaves UserList as it was; it does not follow the display
  // order.
  EXPECT_EQ(panel.UserList(), (QStringList{"10", "11", "12", "13", "14"}));
}

// The three tab captions, as the panel shows them.
QStringList Captions(const TUserListPanel& panel) {
  return {panel.pcUserList->tabText(0), panel.pcUserList->tabText(1), panel.pcUserList->tabText(2)};
}

// Builds the expected captions, each a label, a slash and the count, in tab order: all, managers,
// microphone.
QStringList Counted(int all, int managers, int mic) {
  return {QStringLiteral("全部/%1").arg(all), QStringLiteral("管理/%1").arg(managers),
          QStringLiteral("麦序/%1").arg(mic)};
}

TEST(UserListCounters, CountsCaptionsAndRemoval) {
  TUserListPanel panel;
  EXPECT_EQ(Captions(panel), Counted(0, 0, 0));
  Add(panel, {.id = 0});  // listed, not counted
  Add(panel, {.id = 5, .role = 30, .mic = 1});
  Add(panel, {.id = 6});
  // The repeat carries role 1 and microphone 0. If it overwrote the first entry, the captions
  // would fall from 2, 1, 1 to 2, 0, 0.
  Add(panel, {.id = 5});  // already listed: ignored
  EXPECT_EQ(panel.UserList().size(), 3);
  EXPECT_EQ(Captions(panel), Counted(2, 1, 1));

  panel.SetUserMicState(6, 2);
  panel.SetUserRole(6, 25);
  EXPECT_EQ(Captions(panel), Counted(2, 2, 2));
  panel.RemoveUser(5);
  // An ID that is not listed must not lower a count; only the removal of 5 takes 2, 2, 2 down to
  // 1, 1, 1.
  panel.RemoveUser(999);
  EXPECT_EQ(Captions(panel), Counted(1, 1, 1));
  EXPECT_EQ(panel.FindUser(5), nullptr);
  // User 6 now has role 25 and so key 68, which puts it above user 0 with key 10, though 0 arrived
  // first.
  EXPECT_EQ(ShownIDs(panel), (QList<int>{6, 0}));

  panel.ClearUsers();
  EXPECT_EQ(panel.RowCount(), 0);
  EXPECT_TRUE(panel.UserList().isEmpty());
  EXPECT_EQ(Captions(panel), Counted(0, 0, 0));
}

// On entry a user counts with an ID above 0, as a manager with role 25 to 255, and on the
// microphone with state 1 to 20. Leaving must apply the same ranges: role 256 adds nothing to the
// managers, so its removal must not take that count to -1.
TEST(UserListCounters, EnteringAndLeavingCountWhatTheUserIs) {
  const struct {
    TNewUser user;
    int all, managers, mic;
  } cases[] = {
      {{.id = 0}, 0, 0, 0},
      {{.id = -3}, 0, 0, 0},
      {{.id = 1}, 1, 0, 0},
      {{.id = 1, .role = 24}, 1, 0, 0},
      {{.id = 1, .role = 25}, 1, 1, 0},
      {{.id = 1, .role = 255}, 1, 1, 0},
      {{.id = 1, .role = 256}, 1, 0, 0},
      {{.id = 1, .mic = -1}, 1, 0, 0},
      {{.id = 1, .mic = 1}, 1, 0, 1},
      {{.id = 1, .mic = 20}, 1, 0, 1},
      {{.id = 1, .mic = 21}, 1, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string what = "id " + std::to_string(c.user.id) + " role " +
                             std::to_string(c.user.role) + " mic " + std::to_string(c.user.mic);
    TUserListPanel panel;
    Add(panel, c.user);
    EXPECT_EQ(Captions(panel), Counted(c.all, c.managers, c.mic)) << what;
    panel.RemoveUser(c.user.id);
    EXPECT_EQ(Captions(panel), Counted(0, 0, 0)) << what;
  }
}

// A change tests only the lower limit, unlike entry. Going from role 1 to 256 gives one manager
// and from microphone 0 to 21 gives one on the microphone, while a user who enters with 256 or 21
// is not counted there.
TEST(UserListCounters, ChangesCountTheStepAcrossTheLine) {
  // Microphone: +1 from 0 or less to above 0, -1 back.
  const struct {
    int16_t from, to;
    int mic;
  } states[] = {{0, 1, 1},  {-1, 4, 1}, {0, 21, 1}, {1, 0, 0},
                {2, -1, 0}, {1, 2, 1},  {0, -1, 0}, {20, 21, 1}};
  for (const auto& c : states) {
    TUserListPanel panel;
    Add(panel, {.id = 1, .mic = c.from});
    panel.SetUserMicState(1, c.to);
    EXPECT_EQ(panel.pcUserList->tabText(2), QStringLiteral("麦序/%1").arg(c.mic))
        << c.from << " -> " << c.to;
  }
  // Role: -1 for an old role above 24, +1 for a new one above 24.
  const struct {
    uint16_t from, to;
    int managers;
  } roles[] = {{24, 25, 1}, {25, 24, 0}, {1, 256, 1},   {30, 50, 1},
               {29, 1, 0},  {1, 24, 0},  {255, 300, 1}, {25, 25, 1}};
  // The two steps are independent, so a role that stays above 24 cancels out: 30 to 50 enters as
  // 1, loses 1 and gains 1. The same holds for 25 set to 25 again.
  for (const auto& c : roles) {
    TUserListPanel panel;
    Add(panel, {.id = 1, .role = c.from});
    panel.SetUserRole(1, c.to);
    EXPECT_EQ(panel.pcUserList->tabText(1), QStringLiteral("管理/%1").arg(c.managers))
        << c.from << " -> " << c.to;
  }
}

// Rows are chosen when a tab is built, not when a user changes. After the two microphone changes
// the tab still shows user 2, whose state is now 0, and not user 1, whose state is now 3.
TEST(UserListTabs, FilterRowsAndKeepThemUntilRebuilt) {
  TUserListPanel panel;
  Add(panel, {.id = 1});
  Add(panel, {.id = 2, .mic = 1});
  Add(panel, {.id = 3, .role = 30});
  panel.pcUserList->setCurrentIndex(2);
  EXPECT_EQ(panel.CurrentTab(), 2);
  EXPECT_EQ(ShownIDs(panel), QList<int>{2});
  // Changes of the microphone state do not move rows in or out of the tab.
  panel.SetUserMicState(1, 3);
  panel.SetUserMicState(2, 0);
  EXPECT_EQ(ShownIDs(panel), QList<int>{2});
  EXPECT_EQ(panel.FindUser(2)->Icons[ucMic], TIconAnim::None());
  // Choosing the tab that is already current still rebuilds it, and this is what swaps user 2 for
  // user 1.
  panel.SetCurrentTab(2);
  EXPECT_EQ(ShownIDs(panel), QList<int>{1});
  panel.SetCurrentTab(1);
  EXPECT_EQ(ShownIDs(panel), QList<int>{3});
  // Changes of users outside the tab store their state without a row.
  panel.SetUserMuted(1, true);
  EXPECT_EQ(ShownIDs(panel), QList<int>{3});
  EXPECT_EQ(panel.FindUser(1)->Icons[ucHead], TIconAnim::Static(39));
}

TEST(UserListChanges, NamesCityTitlesAndUnknownIDs) {
  TUserListPanel panel;
  Add(panel, {.id = 1, .role = 100, .vip = 1010});
  Add(panel, {.id = 2, .role = 200, .vip = 100});
  Add(panel, {.id = 3, .role = 200, .vip = 2500});
  // Roles 100 and 200 are replaced by one that follows from the vip kind: 1010 gives 10, 100 gives
  // 1 and 2500 gives 25. The pictures are worked out again as well, so user 1 gains a rank
  // picture.
  panel.ResetCityTitles();
  EXPECT_EQ(panel.FindUser(1)->Role, 10);
  EXPECT_EQ(panel.FindUser(2)->Role, 1);
  EXPECT_EQ(panel.FindUser(3)->Role, 25);
  EXPECT_EQ(panel.FindUser(1)->Icons[ucRank], Anim(59));

  const QString longName = QString(20, QChar(0x4E2D));  // 40 GBK bytes
  panel.SetUserNameFace(2, longName, 7);
  // The limit is in GBK bytes, not characters: at 2 bytes each, 15 of the 20 characters remain.
  EXPECT_EQ(gbk::byteLength(panel.FindUser(2)->NickName), 30);
  EXPECT_EQ(panel.FindUser(2)->Icons[ucHead], TIconAnim::Static(7));

  panel.SetUserSeal(1, 4);
  EXPECT_EQ(panel.FindUser(1)->SealImage, 4);
  // No setter may create an entry for an unknown ID or fail on it; the list must still hold 3
  // users afterwards.
  panel.SetUserSeal(42, 4);
  panel.SetUserRole(42, 50);
  panel.SetUserMuted(42, true);
  panel.SetUserNameFace(42, "x", 1);
  EXPECT_EQ(panel.UserList().size(), 3);
}

// Each pass reads the frame before it steps, so the fifth reading follows four steps and shows the
// wrap from 130 back to 127. The ticks are called directly and no event loop runs in between, so a
// timer cannot add frames.
TEST(UserListAnimation, AnimatedColumnsCycleStaticOnesStay) {
  TUserListPanel panel;
  EXPECT_TRUE(panel.IsAnimating());
  Add(panel, {.id = 1, .role = 50, .camera = true});
  TRoomUser* owner = panel.FindUser(1);
  QList<int> ranks;
  for (int i = 0; i < 5; ++i) {
    ranks.append(owner->Icons[ucRank].Current);
    panel.DotmrUpdate();
  }
  EXPECT_EQ(ranks, (QList<int>{127, 128, 129, 130, 127}));
  EXPECT_EQ(owner->Icons[ucMic].Current, 41);
}

TEST(UserListHints, TextsByColumn) {
  TRoomUser u;
  u.UserID = 1234;
  u.NickName = QStringLiteral("小明");
  u.Role = 1;
  u.VipKind = 1010;
  u.HasCamera = true;
  EXPECT_EQ(UserHintText(u, ucNickName), QStringLiteral("小明\r(1234)"));
  EXPECT_EQ(UserHintText(u, ucID), UserHintText(u, ucNickName));
  EXPECT_EQ(UserHintText(u, ucMic), QStringLiteral("摄像头"));
  EXPECT_FALSE(UserHintText(u, ucRank).isEmpty());
  u.HasCamera = false;
  EXPECT_TRUE(UserHintText(u, ucMic).isEmpty());
  u.Role = 100;  // a city lord: no hint over the first two columns
  // With the camera off, microphone state 1 gives the column something to report, so an empty text
  // is due to the role.
  u.MicState = 1;
  EXPECT_TRUE(UserHintText(u, ucRank).isEmpty());
  EXPECT_TRUE(UserHintText(u, ucMic).isEmpty());
  EXPECT_FALSE(UserHintText(u, ucHead).isEmpty());
}

// UserHintText separates name and ID with \r, while the label must receive \n to show two lines.
// The panel is shown first because the test takes its position from the laid-out row and column.
TEST(UserListHints, HintWindowShowsTwoLinesOverTheName) {
  TUserListPanel panel;
  panel.resize(260, 300);
  panel.show();
  Add(panel, {.id = 77}, QStringLiteral("阿花"));
  const QRect row = panel.lvUserList->visualItemRect(panel.lvUserList->topLevelItem(0));
  const int nameX = panel.lvUserList->columnViewportPosition(ucNickName) + 5;
  panel.ShowHintAt(QPoint(nameX, row.center().y()));
  ASSERT_TRUE(panel.HintWindow()->isVisible());
  EXPECT_EQ(panel.HintWindow()->text(), QStringLiteral("阿花\n(77)"));
  panel.ShowHintAt(QPoint(nameX, row.bottom() + 100));  // below the last row
  EXPECT_FALSE(panel.HintWindow()->isVisible());
}

TEST(UserListSelection, LocateShowAndMouse) {
  TUserListPanel panel;
  panel.SetUserID(9);
  panel.resize(260, 300);
  panel.show();
  Add(panel, {.id = 9});
  Add(panel, {.id = 8, .role = 50});
  QSignalSpy select(&panel, &TUserListPanel::OnSelectUser);
  // Collects the row argument as a typed pointer, since it matters whether it is null: a user who
  // is listed but has no row in the current tab is still reported, with a null row and the ID.
  QList<QTreeWidgetItem*> rows;
  QObject::connect(&panel, &TUserListPanel::OnSelectUser,
                   [&](QTreeWidgetItem* row, int, const QString&) { rows.append(row); });
  QSignalSpy gift(&panel, &TUserListPanel::OnSelectUserToGift);

  panel.LocateUser(9);  // own
  panel.LocateUser(5);  // not listed
  EXPECT_EQ(select.count(), 0);
  panel.LocateUser(8);
  ASSERT_EQ(select.count(), 1);
  EXPECT_NE(rows.at(0), nullptr);
  EXPECT_EQ(panel.SelectedUser()->UserID, 8);
  panel.SetCurrentTab(2);  // user 8 is listed but not shown
  panel.LocateUser(8);
  ASSERT_EQ(select.count(), 2);
  EXPECT_EQ(rows.at(1), nullptr);
  EXPECT_EQ(select.at(1).at(1).toInt(), 8);
  // Back to the full list, because the mouse steps below need both users to have rows.
  panel.SetCurrentTab(0);

  // Unlike LocateUser, ShowUser accepts the user's own ID. It selects the row without a signal,
  // which the count of 2 after the next press confirms too.
  panel.ShowUser(9);
  EXPECT_EQ(panel.SelectedUser()->UserID, 9);
  QWidget* viewport = panel.lvUserList->viewport();
  auto rowCentre = [&](int row) {
    return panel.lvUserList->visualItemRect(panel.lvUserList->topLevelItem(row)).center();
  };
  // User 8 has role 50 and key 170, so it stands above user 9 with key 10. The clicks below rely
  // on this: row 1 is the user's own, row 0 the other one.
  ASSERT_EQ(panel.RowUser(0)->UserID, 8);
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, rowCentre(1));  // own row
  EXPECT_EQ(select.count(), 2);
  QTest::mousePress(viewport, Qt::LeftButton, Qt::ControlModifier, rowCentre(0));
  EXPECT_EQ(select.count(), 2);
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, rowCentre(0));
  EXPECT_EQ(select.count(), 3);
  EXPECT_EQ(select.at(2).at(2).toString(), QStringLiteral("user8"));
  QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, rowCentre(0));
  EXPECT_EQ(gift.count(), 1);
}

// Both events go to the same point, so the selection made between them is the only difference. The
// menu has to open without blocking, because its visibility is read after sendEvent returns.
TEST(UserListSelection, PopupMenuOnlyOverASelectedRow) {
  TUserListPanel panel;
  QMenu menu;
  menu.addAction("x");
  panel.SetPopupMenu(&menu);
  panel.resize(260, 300);
  panel.show();
  Add(panel, {.id = 3});
  QWidget* viewport = panel.lvUserList->viewport();
  QContextMenuEvent before(QContextMenuEvent::Mouse, QPoint(5, 5),
                           viewport->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(viewport, &before);
  EXPECT_FALSE(menu.isVisible());
  panel.ShowUser(3);
  QContextMenuEvent after(QContextMenuEvent::Mouse, QPoint(5, 5),
                          viewport->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(viewport, &after);
  EXPECT_TRUE(menu.isVisible());
  menu.hide();
}

// A non-empty search text makes every Add ask for a new search, even one that adds nobody. The
// receiver then clears the rows with SearchReset(false) and offers users to SearchMatch, which
// still applies the filter of the current tab.
TEST(UserListSearch, NewcomerTriggersASearchAgainAndResetRebuilds) {
  TUserListPanel panel;
  QSignalSpy again(&panel, &TUserListPanel::OnSearchAgain);
  Add(panel, {.id = 1});
  EXPECT_EQ(again.count(), 0);
  panel.edtSearch->setText("abc");
  Add(panel, {.id = 2, .mic = 1});
  Add(panel, {.id = 2});  // already listed, still searched again
  EXPECT_EQ(again.count(), 2);
  panel.SetCurrentTab(2);
  panel.SearchReset(false);
  // Only the rows are gone; the users stay listed, so FindUser can supply the matches below.
  EXPECT_EQ(panel.RowCount(), 0);
  panel.SearchMatch(panel.FindUser(1));  // not in the microphone tab
  panel.SearchMatch(panel.FindUser(2));
  EXPECT_EQ(ShownIDs(panel), QList<int>{2});
  // With true the reset also returns to the first tab and shows everyone again, including user 1,
  // whom the microphone tab had turned away.
  panel.SearchReset(true);
  EXPECT_EQ(panel.CurrentTab(), 0);
  EXPECT_EQ(ShownIDs(panel), (QList<int>{1, 2}));
  EXPECT_EQ(panel.SearchEntries().size(), 2u);
}

// The picture lists are declared before the panel and so are destroyed after it, which keeps the
// pointers given to SetImageLists valid for the panel's whole life.
TEST(UserListDrawing, StripesColoursAndAPicture) {
  TImageList ranks(16, 16);
  for (int i = 0; i < 167; ++i) {
    QImage cell(16, 16, QImage::Format_ARGB32);
    cell.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
    // No cell contains the mask colour: at value 220 no channel reaches 255, so the cells stay
    // opaque.
    ranks.AddMasked(cell, qRgb(255, 0, 255));
  }
  TImageList seals(45, 22);
  QImage seal(45, 22, QImage::Format_ARGB32);
  seal.fill(QColor(200, 30, 30));
  seals.AddMasked(seal, qRgb(255, 0, 255));
  QImage mark(12, 12, QImage::Format_ARGB32);
  mark.fill(QColor(20, 20, 200));
  const QList<QImage> marks{mark};

  TUserListPanel panel;
  panel.SetImageLists(&ranks, &seals, &marks);
  panel.resize(250, 260);
  panel.show();
  Add(panel, {.id = 10001, .role = 50}, QStringLiteral("房主大人"));
  Add(panel, {.id = 10002, .role = 30, .seal = 0}, QStringLiteral("管理员"));
  Add(panel, {.id = 10003, .vip = 1040, .mic = 1}, QStringLiteral("紫钻会员"));
  Add(panel, {.id = 10004, .hidden = true}, QStringLiteral("隐身人"));
  Add(panel, {.id = 10005, .camera = true}, QStringLiteral("游客"));
  // User 10005 is not in the first two rows, since 10001 ranks higher and 10002 has the same key
  // 10 but came earlier. Rows 0 and 1 therefore keep their stripe colours for the checks below.
  panel.ShowUser(10005);
  const QImage shot = panel.grab().toImage();
  EXPECT_TRUE(testpaths::KeepPicture(shot, "userlist.png"));

  // Samples one pixel below the row's top edge, where the background shows rather than text. The
  // point is mapped from the viewport to the panel because the picture covers the whole panel.
  auto pixelAt = [&](int row, int x) {
    const QRect r = panel.lvUserList->visualItemRect(panel.lvUserList->topLevelItem(row));
    const QPoint p = panel.lvUserList->viewport()->mapTo(&panel, QPoint(x, r.top() + 1));
    return QColor(shot.pixel(p));
  };
  const int idX = panel.lvUserList->columnViewportPosition(ucID) + 50;
  EXPECT_EQ(pixelAt(0, idX), QColor(Qt::white));
  EXPECT_EQ(pixelAt(1, idX), QColor(234, 234, 234));
  // The row is looked up from the current item, as sorting means it need not match the order of
  // adding. Its colour replaces the stripe.
  const int selectedRow = panel.lvUserList->indexOfTopLevelItem(panel.lvUserList->currentItem());
  EXPECT_EQ(pixelAt(selectedRow, idX), QColor(177, 225, 248));

  TRoomUser u;
  u.Role = 29;
  EXPECT_EQ(TUserListDelegate::TextColor(u), QColor(Qt::black));
  u.Role = 30;
  EXPECT_EQ(TUserListDelegate::TextColor(u), QColor(255, 0, 0));
  // The role is still 30 here, so the green shows that being hidden wins over the manager's red.
  u.IsHidden = true;
  EXPECT_EQ(TUserListDelegate::TextColor(u), QColor(2, 154, 55));
}

// Face 38 is the last valid one and stays as it is; 39 is already the muted mark.
TEST(UserListPictures, TheLastFaceAndARoleOverAStarKeepTheirPictures) {
  TUserListPanel panel;
  Add(panel, {.id = 1, .face = 38});
  Add(panel, {.id = 2, .role = 70, .star = 2019});
  EXPECT_EQ(panel.FindUser(1)->Icons[ucHead], TIconAnim::Static(38));
  // The role decides the rank picture; a star kind comes before it.
  const TRoomUser* patrol = panel.FindUser(2);
  // Premium users have no picture in the rank column, so the picture is read from the head column
  // for them. The check holds whichever way user 2 is classed.
  const TIconAnim rank = IsPremiumRoomUser(*patrol) ? patrol->Icons[ucHead] : patrol->Icons[ucRank];
  EXPECT_EQ(rank, Anim(135));
}
