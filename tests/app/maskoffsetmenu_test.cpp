// The shielding switches' popup menu: its items, its check marks and
// clicks that save at once.
#include "app/maskoffsetmenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>

#include "common/inifile.h"
#include "common/maskoffset.h"
#include "support/testpaths.h"

namespace {

// The position is the switch number: entry i is compared with menu action i, which in turn stands
// for IsMasked(i).
const char* const kCaptions[] = {"屏蔽公聊信息",
                                 "屏蔽私聊信息",
                                 "屏蔽用户进出信息",
                                 "屏蔽礼物信息",
                                 "屏蔽礼物在小喇叭提示",
                                 "屏蔽接收礼物在私聊框提示",
                                 "屏蔽道具声音",
                                 "屏蔽道具振动",
                                 "屏蔽大型道具私聊框提示",
                                 "屏蔽幸运礼物中奖提示",
                                 "屏蔽大型道具的flash显示",
                                 "屏蔽普通道具flash显示"};

class MaskOffSetTest : public ::testing::Test {
 protected:
  // The test does not create Users/10001 itself, so the values read back after a click also show
  // that saving makes the missing folders.
  QString Config() const { return dir.path() + "/Users/10001/Config.dat"; }
  QTemporaryDir dir;
  TMaskOffSet mask;
};

TEST_F(MaskOffSetTest, MenuShowsTheCaptionsWithChecksAndAClickSavesAtOnce) {
  mask.SetFileName(Config());
  mask.LoadSwitches();
  mask.SetMasked(1, true);
  QMenu menu;
  // Filling must replace what the menu held: were this item kept, the count below would be one too
  // high and every caption would shift.
  menu.addAction("stale item");
  FillMaskOffSetMenu(mask, &menu);

  const QList<QAction*> actions = menu.actions();
  ASSERT_EQ(actions.size(), TMaskOffSet::kCount);
  for (int i = 0; i < TMaskOffSet::kCount; ++i) {
    EXPECT_EQ(actions[i]->text(), QString::fromUtf8(kCaptions[i])) << i;
    EXPECT_TRUE(actions[i]->isCheckable());
    EXPECT_EQ(actions[i]->isChecked(), i == 1) << i;
  }

  // Triggering a checkable action flips its check mark first. Switch 5 goes from off to "1" in the
  // file, and switch 1, set above, goes to "0".
  actions[5]->trigger();
  EXPECT_TRUE(actions[5]->isChecked());
  EXPECT_TRUE(mask.IsMasked(5));
  EXPECT_EQ(IniFile(Config()).ReadString("MaskOff", "GiftTipInPrivate"), QStringLiteral("1"));
  actions[1]->trigger();
  EXPECT_FALSE(mask.IsMasked(1));
  EXPECT_EQ(IniFile(Config()).ReadString("MaskOff", "PrivateChat"), QStringLiteral("0"));

  // A later load shows in the menu it filled.
  IniFile(Config()).WriteString("MaskOff", "PublicChat", "1");
  // The file was changed behind the mask's back, so the check mark can only follow if loading
  // updates the actions as well.
  mask.LoadSwitches();
  EXPECT_TRUE(actions[0]->isChecked());

  // The menu is never popped up, so it needs its size set before grab() can render it whole.
  menu.adjustSize();
  const QImage shot = menu.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(testpaths::KeepPicture(shot, "maskoff-menu.png"));
}

TEST_F(MaskOffSetTest, FillingAnotherMenuLeavesTheFirstOneAlone) {
  QMenu first, second;
  FillMaskOffSetMenu(mask, &first);
  FillMaskOffSetMenu(mask, &second);
  mask.SetMasked(4, true);
  // Only the menu filled last follows the mask. The first keeps the state it had when the second
  // was filled.
  EXPECT_TRUE(second.actions()[4]->isChecked());
  EXPECT_FALSE(first.actions()[4]->isChecked());
}

}  // namespace
