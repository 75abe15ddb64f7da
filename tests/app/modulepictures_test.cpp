// The program's own pictures: present, of the sizes their lists use.
#include <gtest/gtest.h>

#include <QImage>

#include "app/modulepictures.h"

namespace {

TEST(ModulePictures, BlankSealsHaveTheCellSizesOfTheSealLists) {
  // Each test calls Init() itself so that it can run alone. In a full run it is therefore called
  // twice in one process and has to bear that.
  modulepictures::Init();
  const QImage small(modulepictures::kSealSmallBlank), large(modulepictures::kSealLargeBlank);
  EXPECT_EQ(small.size(), QSize(modulepictures::kSealSmallWidth, modulepictures::kSealSmallHeight));
  EXPECT_EQ(large.size(), QSize(modulepictures::kSealLargeWidth, modulepictures::kSealLargeHeight));
  EXPECT_TRUE(small.hasAlphaChannel());
}

TEST(ModulePictures, TheMarkStoreStartsWithTheManagerMark) {
  modulepictures::Init();
  const QImage mark(modulepictures::UserListPicture(modulepictures::kManagerMark));
  ASSERT_FALSE(mark.isNull());
  EXPECT_EQ(mark.size(), QSize(12, 12));
  EXPECT_EQ(qAlpha(mark.pixel(0, 11)), 0);  // drawn over the head picture
  // -1 and kUserListCount lie just outside the valid range, 0 to kUserListCount - 1, and must give
  // an empty path.
  EXPECT_TRUE(modulepictures::UserListPicture(-1).isEmpty());
  EXPECT_TRUE(modulepictures::UserListPicture(modulepictures::kUserListCount).isEmpty());
}

}  // namespace
