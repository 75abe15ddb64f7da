/*
 * Checks the manager that pairs each gift with a picture, the questions put to the room and world
 * catalogues together, and loading on another thread. LoadFromFile reads a list and looks for the
 * pictures in the list's own folder, by gift ID. PrepareGiftCatalogueLoad returns the work for a
 * thread to run, and the room manager is not ready until that work ends. A reader registered
 * before then is called from its own event loop; one that asks later is called at once.
 */
#include "gifts/giftinfomanager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <future>
#include <thread>

#include "giftfixtures.h"
#include "gifts/giftloader.h"

namespace {

using namespace giftfixtures;

// A gift without a picture file keeps its own place in the picture list, so
// the gifts after it keep their pictures.
TEST(GiftInfoManagerTest, EveryGiftHasThePictureAtItsOwnPosition) {
  // Pictures are written before the list is loaded, since the load is what picks them up. Gift 42
  // deliberately gets none.
  TFolder folder;
  folder.WritePicture(5);
  folder.WritePicture(123);
  const QString list = folder.WriteList(
      "gift.xml", List(Category(1, Gift(5, "a") + Gift(42, "b") + Gift(123, "c"))));
  TGiftInfoManager gifts;
  ASSERT_TRUE(gifts.LoadFromFile(list));
  ASSERT_EQ(gifts.Count(), 3);
  EXPECT_TRUE(gifts.HasOwnPicture(0));
  EXPECT_FALSE(gifts.HasOwnPicture(1));
  EXPECT_TRUE(gifts.HasOwnPicture(2));
  // BMP keeps colours exactly, so the centre pixel can be compared for equality: gift 5 gives 185,
  // 199, 9 and gift 123 gives 199, 185, 119.
  EXPECT_EQ(gifts.Picture(0).pixelColor(15, 15), PictureColour(5));
  EXPECT_EQ(gifts.Picture(1), TGiftInfoManager::PlaceholderPicture());
  EXPECT_EQ(gifts.Picture(2).pixelColor(15, 15), PictureColour(123));
  EXPECT_EQ(gifts.Picture(2).size(), QSize(kGiftPictureSize, kGiftPictureSize));
}

TEST(GiftInfoManagerTest, APictureOfAnotherSizeIsFittedAndABrokenOneReplaced) {
  TFolder folder;
  QImage large(60, 40, QImage::Format_RGB32);
  large.fill(Qt::red);
  large.save(folder.Path() + GiftPictureFileName(101), "BMP");
  QFile broken(folder.Path() + GiftPictureFileName(102));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // The file exists and begins like a bitmap but cannot be decoded, so finding a file is not
  // enough to count as having a picture.
  broken.write("BM not a bitmap");
  broken.close();
  TGiftInfoManager gifts;
  ASSERT_TRUE(gifts.LoadFromFile(
      folder.WriteList("gift.xml", List(Category(1, Gift(101, "a") + Gift(102, "b"))))));
  EXPECT_EQ(gifts.Picture(0).size(), QSize(30, 30));
  EXPECT_EQ(gifts.Picture(0).pixelColor(15, 15), QColor(Qt::red));
  EXPECT_FALSE(gifts.HasOwnPicture(1));
}

TEST(GiftInfoManagerTest, QuickGiftIsTheChoiceElseTheFirstSimpleGift) {
  TFolder folder;
  TGiftInfoManager gifts;
  // With nothing loaded and nothing chosen there is no quick gift, which reads as 0, while the
  // count already starts at 1.
  EXPECT_EQ(gifts.QuickGiftID(), 0);
  EXPECT_EQ(gifts.CurrentCount(), 1);
  ASSERT_TRUE(gifts.LoadFromFile(
      folder.WriteList("gift.xml", List(Category(1, Gift(101, "a") + Gift(102, "b", 0, 1, true) +
                                                        Gift(103, "c", 0, 1, true))))));
  // Gift 101 comes first but is not simple, so the choice falls on 102.
  EXPECT_EQ(gifts.QuickGiftID(), 102);
  gifts.SetCurrentGiftID(103);
  EXPECT_EQ(gifts.QuickGiftID(), 103);
}

TEST(GiftInfoManagerTest, TheRoomAsksTheWorldCatalogueOnlyForTheDefaultUnit) {
  TFolder folder;
  TGiftInfoManager room;
  TGiftInfoManager world;
  ASSERT_TRUE(room.LoadFromFile(folder.WriteList(
      "gift.xml",
      List(Category(1, Gift(101, "a", 0, 10, false, "朵") + Gift(102, "b", 0, 500, false, ""))))));
  EXPECT_EQ(GiftUnitOf(room, world, 101), QStringLiteral("朵"));
  EXPECT_EQ(GiftUnitOf(room, world, 901), QStringLiteral("个"));  // no world catalogue
  ASSERT_TRUE(world.LoadFromFile(
      folder.WriteList("WorldGift.xml", List(Category(1, Gift(901, "w", 0, 5, false, "场"))))));
  EXPECT_EQ(GiftUnitOf(room, world, 901), QStringLiteral("场"));
  EXPECT_TRUE(IsTopGiftOfEither(room, world, 102));
  // Each catalogue is judged by itself: 901 costs only 5 against the 500 of gift 102, but nothing
  // in its own list costs more.
  EXPECT_TRUE(IsTopGiftOfEither(room, world, 901));
  EXPECT_FALSE(IsTopGiftOfEither(room, world, 101));
}

// The loader thread is held until the test lets it go: a reader that asks
// while the load runs is answered when it ends, with the full catalogue.
TEST(GiftLoaderTest, AReaderDuringTheLoadIsAnsweredWhenItEnds) {
  TFolder folder;
  // Opening a file for writing does not create missing folders, so the folder has to exist first.
  QDir().mkpath(folder.Path() + "GiftItem");
  QFile list(folder.Path() + kRoomGiftList);
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write(List(Category(1, Gift(101, "a") + Gift(102, "b"))).toUtf8());
  list.close();

  TGiftInfoManager room;
  TGiftInfoManager world;
  std::promise<void> release;
  std::function<void()> work = PrepareGiftCatalogueLoad(room, world, folder.Path());
  // The thread waits for the promise, so both readers are certain to be registered before the load
  // can end.
  std::thread loader([&work, go = release.get_future()]() mutable {
    go.wait();
    work();
  });
  // Only non-fatal checks stand between here and the join; an early return would destroy a running
  // thread object and end the program.
  EXPECT_FALSE(room.IsReady());
  // The context object of the callbacks: they run on the thread it belongs to, which is this one.
  QObject reader;
  int seen = -1;
  room.WhenReady(&reader, [&] { seen = room.Count(); });
  int worldSeen = -1;
  world.WhenReady(&reader, [&] { worldSeen = world.Count(); });
  QCoreApplication::processEvents();
  EXPECT_EQ(seen, -1);

  release.set_value();
  loader.join();
  EXPECT_EQ(seen, -1);  // delivered on the reader's thread, not the loader's
  QCoreApplication::processEvents();
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(worldSeen, 0);  // no world list: finished and empty

  int later = -1;
  // The load is over, so the callback runs inside the call and no events need processing.
  room.WhenReady(&reader, [&] { later = room.Count(); });
  EXPECT_EQ(later, 2);
}

TEST(GiftLoaderTest, AReaderGoneBeforeTheEndIsNotCalled) {
  TGiftInfoManager room;
  TGiftInfoManager world;
  // The folder does not exist, yet the load must still end and make the manager ready, only empty.
  std::function<void()> work =
      PrepareGiftCatalogueLoad(room, world, QStringLiteral("/nonexistent/"));
  bool called = false;
  {
    // Lives only in this block, so it is gone before the work starts and its callback must go with
    // it.
    QObject reader;
    room.WhenReady(&reader, [&] { called = true; });
  }
  std::thread(work).join();
  // Delivers whatever is queued, so a call wrongly kept for the dead reader would show here.
  QCoreApplication::processEvents();
  EXPECT_FALSE(called);
  EXPECT_TRUE(room.IsReady());
  EXPECT_EQ(room.Count(), 0);
}

}  // namespace
