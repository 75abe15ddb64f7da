// Running a room end to end: the owner opens "室主", adds to the greeting,
// switches public chat off and saves; his own public line is then refused,
// and Alice, entering on a second screen, is greeted with the new text.

#include "e2efixture.h"

namespace e2e {
namespace {

// The room window's top bar on a 1280x1024 screen, where "室主" sits
// between the room note and the account number.
constexpr int kTopBarY = 175;
constexpr int kOwnerButtonFrom = 1010;
constexpr int kOwnerButtonTo = 840;
// Places in the settings form, from its top left corner.
constexpr QPoint kWelcomeTab(115, 18);
constexpr QPoint kFunctionTab(43, 18);
constexpr QPoint kBelowGreeting(200, 180);      // inside the greeting memo, below its text
constexpr QPoint kDisablePublicChat(160, 273);  // "屏蔽公聊信息"
constexpr QPoint kOk(310, 331);
const QSize kFormSize(446, 350);

class ManagementEndToEnd : public EndToEnd {
 protected:
  // Clicks along the top bar until the settings form shows; its area, in
  // the middle of the screen.
  QRect OpenRoomSettings(TClient& owner) {
    const QSize screen = X.Screenshot().size();
    for (int x = kOwnerButtonFrom; x >= kOwnerButtonTo; x -= 15) {
      const qsizetype mark = owner.Out().Mark();
      X.Click(x, kTopBarY);
      if (owner.Out().WaitFor("window shown: TfrmRoomInfo", 600, mark)) {
        QTest::qWait(500);
        return QRect(QPoint((screen.width() - kFormSize.width()) / 2,
                            (screen.height() - kFormSize.height()) / 2),
                     kFormSize);
      }
    }
    return {};
  }
  void ClickIn(const QRect& form, QPoint at) { X.Click(form.left() + at.x(), form.top() + at.y()); }
};

TEST_F(ManagementEndToEnd, OwnerChangesGreetingAndSwitchAndANewcomerIsGreeted) {
  TNullSound sound(Runtime.path());
  ASSERT_TRUE(sound.IsRunning());
  TClient owner("owner", Service, Runtime.path());
  ASSERT_NO_FATAL_FAILURE(LogIn(owner, "owner", "owner123"));
  ASSERT_NO_FATAL_FAILURE(EnterFirstRoom(owner));
  ASSERT_TRUE(owner.Out().WaitFor(QString::fromUtf8("进入房间"), kStepMs))
      << owner.Out().Output().toStdString();
  QTest::qWait(500);
  Shot("management-1-owner-room");

  const QRect form = OpenRoomSettings(owner);
  ASSERT_GT(form.width(), 400) << owner.Out().Output().toStdString();
  std::printf("room settings at %d,%d %dx%d\n", form.left(), form.top(), form.width(),
              form.height());
  Shot("management-2-settings-functions");
  ClickIn(form, kDisablePublicChat);
  ClickIn(form, kWelcomeTab);
  QTest::qWait(300);
  ClickIn(form, kBelowGreeting);
  X.Type(" Tonight we sing");
  QTest::qWait(300);
  Shot("management-3-settings-greeting");
  ClickIn(form, kFunctionTab);
  QTest::qWait(300);
  Shot("management-4-settings-switch-set");
  const qsizetype beforeSave = owner.Out().Mark();
  ClickIn(form, kOk);
  ASSERT_TRUE(owner.Out().WaitFor(QString::fromUtf8("房间设置已保存。"), kStepMs, beforeSave))
      << owner.Out().Output().mid(beforeSave).toStdString();
  const QString saved = QStringLiteral("saved the settings of room 1001");
  QDeadlineTimer logged(kStepMs);
  while (!Service.Log().contains(saved) && !logged.hasExpired()) QTest::qWait(100);
  EXPECT_TRUE(Service.Log().contains(saved)) << Service.Log().toStdString();

  // The switch holds at once: the owner's own public line is refused.
  const qsizetype beforeChat = owner.Out().Mark();
  X.Click(kChatInput.x(), kChatInput.y());
  X.Type("hello");
  X.Key("Return");
  EXPECT_TRUE(owner.Out().WaitFor(QString::fromUtf8("本房间不允许公聊！"), kStepMs, beforeChat))
      << owner.Out().Output().mid(beforeChat).toStdString();
  Shot("management-5-owner-public-chat-refused");

  // Alice enters while the owner is there and gets the new greeting.
  TSecondScreen second;
  ASSERT_TRUE(second.IsRunning());
  TScreen alicesScreen(second.Name());
  ASSERT_TRUE(alicesScreen.X.IsOpen()) << alicesScreen.X.Problem().toStdString();
  TClient alice("alice", Service, Runtime.path(), second.Name());
  ASSERT_NO_FATAL_FAILURE(LogIn(alice, "alice", "alice123", &alicesScreen));
  ASSERT_NO_FATAL_FAILURE(EnterFirstRoom(alice, &alicesScreen));
  const QString greeting = QString::fromUtf8("欢迎来到欢乐大厅！ Tonight we sing");
  EXPECT_TRUE(alice.Out().WaitFor(greeting, kStepMs)) << alice.Out().Output().toStdString();
  QTest::qWait(500);
  Shot("management-6-alice-greeted", &alicesScreen);
  EXPECT_TRUE(owner.Out().Running());
  EXPECT_TRUE(alice.Out().Running());
}

}  // namespace
}  // namespace e2e
