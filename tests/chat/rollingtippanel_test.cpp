/*
 * Checks the ticker panel, which moves one line of tip text from right to left. SetTip cleans the
 * markup and puts the tip at the right edge, Step moves it, and Offset gives its left position.
 * Most tests never show the panel and call Step themselves, which keeps the positions exact, since
 * it rolls by itself only while shown. Others send key and context menu events straight to the
 * panel and look at what becomes of them.
 */
#include "chat/rollingtippanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QKeyEvent>
#include <QTest>

#include "common/apppath.h"
#include "support/testpaths.h"

namespace {

TEST(RollingTipPanel, ANewTipReplacesTheOldOneAndStartsAtTheRight) {
  TRollingTipPanel panel;
  panel.resize(200, 64);
  panel.SetTip("<b>first</b> tip");
  for (int i = 0; i < 5; ++i) panel.Step();
  EXPECT_EQ(panel.Offset(), 200 - 5 * TRollingTipPanel::kStepPixels);
  panel.SetTip("<font color=red>second</font>");
  EXPECT_EQ(panel.TipText(), "second");
  // Back at the panel's width, so the new tip does not take over the old one's position.
  EXPECT_EQ(panel.Offset(), 200);
}

TEST(RollingTipPanel, TheTipMovesLeftUntilItHasLeftThenEntersAgain) {
  TRollingTipPanel panel;
  panel.resize(120, 64);
  panel.SetTip("走马灯 ticker");
  const int width = panel.TipWidth();
  ASSERT_GT(width, 0);
  int steps = 0;
  int last = panel.Offset();
  // Only the jump back to the right edge makes the offset grow, and that ends the loop. The step
  // limit keeps a panel that never wraps from hanging the test.
  while (panel.Offset() <= last && steps < 10000) {
    last = panel.Offset();
    panel.Step();
    ++steps;
  }
  // The last position before re-entering had the tip just outside the left
  // edge; then it starts again at the right edge.
  EXPECT_GT(last + width, 0);
  EXPECT_LE(last - TRollingTipPanel::kStepPixels + width, 0);
  EXPECT_EQ(panel.Offset(), 120);
  // Rounds (120 + width) / 2 up, 2 being the pixels of one step. With a width of 75, 97 steps
  // reach -74 and leave one pixel visible, so step 98 wraps.
  EXPECT_EQ(steps, (120 + width + 1) / 2);
}

TEST(RollingTipPanel, ALongTipStaysOnOneLine) {
  TRollingTipPanel panel;
  panel.resize(200, 64);
  QString one = "公告";
  panel.SetTip(one);
  const int oneWidth = panel.TipWidth();
  QString longTip;
  for (int i = 0; i < 50; ++i) longTip += "公告 ";
  panel.SetTip(longTip);
  // Fifty repeats against a factor of 20 leaves room for font differences, while a tip wrapped to
  // the 200-pixel panel would fall far short.
  EXPECT_GT(panel.TipWidth(), 20 * oneWidth);
}

TEST(RollingTipPanel, TipsAreCleaned) {
  SetAppPath(QDir::tempPath());
  TRollingTipPanel panel;
  panel.SetTip("<script>alert(1)</script><a href=\"javascript:x\" onclick=\"y\">tip</a>");
  EXPECT_EQ(panel.TipText(), "tip");
  EXPECT_FALSE(panel.Tip().contains("javascript"));
  EXPECT_FALSE(panel.Tip().contains("onclick"));
  SetAppPath(QString());
}

TEST(RollingTipPanel, SwallowsTheKeysWithTheCodes65To126) {
  // The codes are Windows virtual-key codes, not Qt's: F15 is 126 and swallowed, F16 is 127 and
  // not. The modifiers matter because the keypad 5 is 101 while the 5 of the main row is 53.
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    bool swallowed;
  } cases[] = {
      {Qt::Key_A, {}, true},
      {Qt::Key_Z, Qt::ShiftModifier, true},
      {Qt::Key_F1, {}, true},
      {Qt::Key_F5, {}, true},
      {Qt::Key_F15, {}, true},
      {Qt::Key_5, Qt::KeypadModifier, true},
      {Qt::Key_Plus, Qt::KeypadModifier, true},
      {Qt::Key_Meta, Qt::MetaModifier, true},  // the left Windows key, as Windows reports it
      {Qt::Key_Super_L, {}, true},
      {Qt::Key_Super_R, {}, true},
      {Qt::Key_Menu, {}, true},
      {Qt::Key_Sleep, {}, true},
      {Qt::Key_F16, {}, false},
      {Qt::Key_5, {}, false},
      {Qt::Key_Plus, {}, false},
      {Qt::Key_Space, {}, false},
      {Qt::Key_Return, {}, false},
      {Qt::Key_Left, {}, false},
      {Qt::Key_Control, Qt::ControlModifier, false},
      {Qt::Key_Alt, Qt::AltModifier, false},
  };
  TRollingTipPanel panel;
  for (const auto& c : cases) {
    EXPECT_EQ(TRollingTipPanel::SwallowsKey(c.key, c.modifiers), c.swallowed) << c.key;
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
    // Cleared first because a new key event starts out accepted, which would hide whether the
    // panel took it.
    press.setAccepted(false);
    QApplication::sendEvent(&panel, &press);
    EXPECT_EQ(press.isAccepted(), c.swallowed) << c.key;
  }
}

// Qt passes a context menu event that a child ignores on to its parent, so a count of zero shows
// that the panel kept the event.
class MenuRecorder : public QWidget {
 public:
  int Menus = 0;

 protected:
  void contextMenuEvent(QContextMenuEvent*) override { ++Menus; }
};

TEST(RollingTipPanel, HasNoContextMenu) {
  MenuRecorder parent;
  auto* panel = new TRollingTipPanel(&parent);
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), panel->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(panel, &event);
  EXPECT_EQ(parent.Menus, 0);
}

TEST(RollingTipPanel, RollsWhileShownAndLooksLikeThePage) {
  TRollingTipPanel panel;
  panel.resize(240, 64);
  panel.SetTip("<b>欢迎</b>来到本房间 <font color=\"#FF0000\">Welcome</font>");
  EXPECT_FALSE(panel.IsRolling());
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  EXPECT_TRUE(panel.IsRolling());
  // Brings the tip into view, as it starts just beyond the right edge.
  for (int i = 0; i < 100; ++i) panel.Step();
  const QImage shot = panel.grab().toImage();
  EXPECT_TRUE(testpaths::KeepPicture(shot, "ticker.png"));
  EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::white));
  int dark = 0;
  int red = 0;
  for (int x = 0; x < shot.width(); ++x) {
    for (int y = 0; y < shot.height(); ++y) {
      const QColor c = shot.pixelColor(x, y);
      // The thresholds are loose because smoothed glyph edges blend with the white ground. Pure
      // red has a lightness of about 127 and so does not count as dark.
      if (c.lightness() < 100 && c.red() < 100) ++dark;
      if (c.red() > 200 && c.green() < 80) ++red;
      // One line in the middle: nothing near the top or bottom edge.
      if (y < 16 || y > 48) {
        // ASSERT stops at the first stray pixel instead of reporting each one.
        ASSERT_EQ(c, QColor(Qt::white)) << x << "," << y;
      }
    }
  }
  EXPECT_GT(dark, 20);
  EXPECT_GT(red, 5);
  panel.hide();
  EXPECT_FALSE(panel.IsRolling());
}

}  // namespace
