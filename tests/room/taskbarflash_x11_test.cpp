// The task-bar flash of a room window that receives a private line while
// another window is active, seen through the X server: the window's
// urgency hint is set and stays until the window is activated.
#include "app/taskbarflash.h"
#include "frmroomfixture.h"

namespace {

class TaskBarFlashTest : public RoomTest {};

TEST_F(TaskBarFlashTest, APrivateLineInAnInactiveRoomAsksForAttentionUntilActivated) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  TfrmRoom* room = Enter();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(room));
  QWidget other;
  other.setGeometry(0, 0, 120, 80);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_FALSE(taskbar::HasUrgencyHint(room));

  // A public line asks for nothing.
  room->ShowRoomMessage("public", true, 1);
  EXPECT_FALSE(taskbar::HasUrgencyHint(room));
  room->ShowRoomMessage("private", false, 2);
  EXPECT_EQ(room->FlashCount(), 1);
  EXPECT_TRUE(taskbar::HasUrgencyHint(room));
  // Still asking after the event loop has run on.
  QCoreApplication::processEvents();
  EXPECT_TRUE(taskbar::HasUrgencyHint(room));

  room->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(room));
  EXPECT_FALSE(taskbar::HasUrgencyHint(room));
  // A line to the active window asks for nothing.
  room->ShowRoomMessage("private again", false, 2);
  EXPECT_EQ(room->FlashCount(), 1);
  EXPECT_FALSE(taskbar::HasUrgencyHint(room));
}

}  // namespace
