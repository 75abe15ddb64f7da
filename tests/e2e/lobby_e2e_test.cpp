// The lobby end to end: its directory filled from the service with the
// users online, the bank window after a deposit, and a user list filtered
// by the initials of a Chinese nickname.

#include "e2efixture.h"

namespace e2e {
namespace {

// The lobby at the top left of a 1280x1024 screen: its directory, the coin
// label and the bank button.
const QRect kDirectory(4, 115, 230, 100);
const QRect kLobbyCoins(128, 44, 60, 16);
constexpr QPoint kBankButton(824, 42);
// The bank window over the lobby: its amount and password boxes, its
// confirm button and its two balances.
constexpr QPoint kBankOrigin(334, 146);
constexpr QPoint kBankAmount(kBankOrigin.x() + 186, kBankOrigin.y() + 97);
constexpr QPoint kBankPassword(kBankOrigin.x() + 186, kBankOrigin.y() + 128);
constexpr QPoint kBankConfirm(kBankOrigin.x() + 153, kBankOrigin.y() + 235);
const QRect kBankBalances(kBankOrigin.x() + 70, kBankOrigin.y() + 10, 60, 36);
// The room window: the user list's search box and its second row.
constexpr QPoint kUserSearch(1045, 486);
const QRect kSecondUserRow(900, 250, 220, 16);

class LobbyEndToEnd : public EndToEnd {};

TEST_F(LobbyEndToEnd, DirectoryBankAndPinyinSearch) {
  // Bob is in the first room already.
  TClient bob("bob", Service, Runtime.path());
  ASSERT_NO_FATAL_FAILURE(LogIn(bob, "bob", "bob123"));
  ASSERT_NO_FATAL_FAILURE(EnterFirstRoom(bob));
  ASSERT_TRUE(bob.Out().WaitFor(QString::fromUtf8("进入房间"), kStepMs))
      << bob.Out().Output().toStdString();

  // Alice's lobby counts him in the open rooms' area.
  TClient alice("alice", Service, Runtime.path());
  ASSERT_NO_FATAL_FAILURE(LogIn(alice, "alice", "alice123"));
  ASSERT_TRUE(alice.Out().WaitFor("window shown: TfrmHall", kStepMs))
      << alice.Out().Output().toStdString();
  ASSERT_TRUE(alice.Out().WaitFor("room directory: 2 areas, 1 online", kStepMs))
      << alice.Out().Output().toStdString();
  ASSERT_TRUE(alice.Out().WaitFor("lobby page loaded: ok", kStepMs));
  ASSERT_TRUE(WaitForDrawing(kDirectory, 300, kStepMs));
  ASSERT_TRUE(WaitForDrawing(kPageHeading, 100, kStepMs));
  Shot("lobby-directory");

  // A deposit of 100 coins through the bank window.
  X.Click(kBankButton.x(), kBankButton.y());
  ASSERT_TRUE(alice.Out().WaitFor("window shown: TfrmPersonBank", kStepMs))
      << alice.Out().Output().toStdString();
  QTest::qWait(1500);  // connected, the boxes enabled
  const QImage beforeDeposit = X.Screenshot();
  // The first click brings the window forward, the next ones go to its boxes.
  X.Click(kBankAmount.x(), kBankAmount.y());
  QTest::qWait(300);
  X.Click(kBankAmount.x(), kBankAmount.y());
  X.Type("100");
  X.Click(kBankPassword.x(), kBankPassword.y());
  X.Type("alice123");
  X.Click(kBankConfirm.x(), kBankConfirm.y());
  ASSERT_TRUE(WaitForChange(beforeDeposit, kBankBalances, 10, kStepMs, 1));
  ASSERT_TRUE(WaitForChange(beforeDeposit, kLobbyCoins, 10, kStepMs, 1));
  Shot("bank-after-deposit");
  X.Key("Escape");

  // In the room, "bb" (鲍勃's initials) leaves Bob alone in Alice's list.
  ASSERT_NO_FATAL_FAILURE(EnterFirstRoom(alice));
  QTest::qWait(1500);  // both users are listed
  ASSERT_GT(DrawnPixels(X.Screenshot(), kSecondUserRow), 20);
  X.Click(kUserSearch.x(), kUserSearch.y());
  QTest::qWait(300);
  X.Click(kUserSearch.x(), kUserSearch.y());
  X.Type("bb");
  QDeadlineTimer deadline(kStepMs);
  while (DrawnPixels(X.Screenshot(), kSecondUserRow) > 5 && !deadline.hasExpired())
    QTest::qWait(100);
  Shot("room-search-bb");
  EXPECT_LE(DrawnPixels(X.Screenshot(), kSecondUserRow), 5);
}

}  // namespace
}  // namespace e2e
