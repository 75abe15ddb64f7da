// The program folder's own gift lists: read whole, every kind the windows
// treat apart present, and every gift with its own picture.

#include <gtest/gtest.h>

#include <set>

#include "gifts/giftinfomanager.h"
#include "gifts/giftloader.h"
#include "support/testpaths.h"

namespace {

// The slash at the end is needed, since the list names are appended as they are.
QString DataFolder() { return testpaths::SourceDir() + "/data/"; }

TEST(ProgramGiftsTest, TheRoomListHasEveryTabAndKindWithPictures) {
  TGiftInfoManager gifts;
  ASSERT_TRUE(gifts.LoadFromFile(DataFolder() + kRoomGiftList));
  // Loading can succeed and the fault list is still checked on its own; its entries are printed if
  // there are some.
  EXPECT_TRUE(gifts.Gifts().Faults().isEmpty()) << gifts.Gifts().Faults().join('\n').toStdString();
  ASSERT_GE(gifts.Count(), 36);
  std::set<int> categories;
  std::set<int> kinds;
  bool messageGift = false;
  for (int i = 0; i < gifts.Count(); ++i) {
    const TGiftInfo& gift = gifts.At(i);
    categories.insert(gift.CategoryID);
    kinds.insert(gift.GiftType);
    // Category and type must match on the same gift; two gifts with one of them each would not do.
    messageGift |= gift.CategoryID == kMessageGiftCategory && gift.GiftType == giftkind::Message;
    EXPECT_TRUE(gifts.HasOwnPicture(i)) << gift.GiftID;
    EXPECT_FALSE(gift.GiftName.isEmpty()) << gift.GiftID;
  }
  // The sets must be equal, so a category beyond the six fails just as a missing one does. The
  // kinds below need only be present, and others may join them.
  EXPECT_EQ(categories, (std::set<int>{1, 2, 3, 4, 5, 6}));
  for (int kind : {0, giftkind::Cheque, giftkind::Lucky, giftkind::Group, giftkind::Fairy})
    EXPECT_TRUE(kinds.count(kind)) << kind;
  EXPECT_TRUE(messageGift);
  EXPECT_NE(gifts.QuickGiftID(), 0);
}

TEST(ProgramGiftsTest, TheWorldListIsReadWholeWithPictures) {
  TGiftInfoManager gifts;
  ASSERT_TRUE(gifts.LoadFromFile(DataFolder() + kWorldGiftList));
  EXPECT_TRUE(gifts.Gifts().Faults().isEmpty());
  // An empty list would pass the loop below without a single check.
  ASSERT_GT(gifts.Count(), 0);
  for (int i = 0; i < gifts.Count(); ++i) EXPECT_TRUE(gifts.HasOwnPicture(i));
}

}  // namespace
