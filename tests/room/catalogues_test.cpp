#include "room/catalogues.h"

#include <gtest/gtest.h>

#include "support/scopeddorvane.h"

// The rooms and the lobby find the catalogues the program's data module
// made, and nothing once the module is gone.
TEST(ProgramCataloguesTest, AreThoseOfTheDataModuleWhileItLives) {
  EXPECT_EQ(ProgramCatalogues(), nullptr);
  {
    TgDorvane module(TCatalogues::Create);
    const TScopedDorvane current(&module);
    TCatalogues* catalogues = ProgramCatalogues();
    ASSERT_NE(catalogues, nullptr);
    EXPECT_EQ(catalogues, module.Catalogues());
    EXPECT_EQ(catalogues->Emotions.Count(), 0);
    EXPECT_NE(&catalogues->RoomGifts, &catalogues->WorldGifts);
  }
  EXPECT_EQ(ProgramCatalogues(), nullptr);
  {
    TgDorvane withoutCatalogues;
    const TScopedDorvane current(&withoutCatalogues);
    EXPECT_EQ(ProgramCatalogues(), nullptr);
  }
}
