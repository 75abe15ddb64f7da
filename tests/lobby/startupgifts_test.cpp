// The program's start-up and the gift catalogues: the lobby's loader fills
// both from the program folder on a thread of its own, and nothing reads
// them as finished before it has; the quick gift window made at start-up is
// the one the rooms find.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <thread>

#include "app/gdorvane.h"
#include "common/apppath.h"
#include "gifts/frmsimplegift.h"
#include "gifts/giftinfomanager.h"
#include "lobby/startupwindows.h"
#include "room/catalogues.h"
#include "support/testpaths.h"

namespace {

TEST(StartupGiftsTest, TheProgramsLoaderFillsBothCataloguesAndTheQuickWindowIsTheProgramsOwn) {
  SetAppPath(testpaths::ProgramDir());
  TgDorvane module(&TCatalogues::Create);
  gDorvane = &module;
  TCatalogues& catalogues = *ProgramCatalogues();

  TStartupWindows::TSetup setup = TStartupWindows::TSetup::ForProgram();
  ASSERT_TRUE(setup.Hall.LoadGiftCatalogues);
  EXPECT_FALSE(catalogues.RoomGifts.IsReady());
  EXPECT_FALSE(catalogues.WorldGifts.IsReady());
  QObject room;
  int listed = -1;
  catalogues.RoomGifts.WhenReady(&room, [&] { listed = catalogues.RoomGifts.Count(); });

  std::thread(setup.Hall.LoadGiftCatalogues).join();
  QCoreApplication::processEvents();
  EXPECT_TRUE(catalogues.RoomGifts.IsReady());
  EXPECT_TRUE(catalogues.WorldGifts.IsReady());
  EXPECT_GT(listed, 0);
  EXPECT_GT(catalogues.WorldGifts.Count(), 0);

  ASSERT_TRUE(setup.CreateQuickGiftWindow);
  std::unique_ptr<QWidget> quick = setup.CreateQuickGiftWindow();
  EXPECT_EQ(TfrmSimpleGift::Program(), quick.get());
  quick.reset();
  EXPECT_EQ(TfrmSimpleGift::Program(), nullptr);
  gDorvane = nullptr;
  SetAppPath(QString());
}

}  // namespace
