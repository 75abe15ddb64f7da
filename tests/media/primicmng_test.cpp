// The table of private microphone windows: slots and places, closing,
// renaming, the eleventh window, and that every window is freed once.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <vector>

#include "media/frameavshow.h"
#include "media/primicmng.h"
#include "mediatestsupport.h"
#include "platform/mediax/avengine.h"

namespace {

constexpr QSize kWindow(242, 206);

void ProcessDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class PriMicMngTest : public ::testing::Test {
 protected:
  // A window of the room (its parent), showing userID as a private
  // microphone on a port where no relay answers.
  TframeAVShow* Window(int userID, bool start = false) {
    auto* window = new TframeAVShow(&Room);
    window->MakeFloating();
    if (start) {
      window->StartShow(false, userID, QStringLiteral("私麦%1").arg(userID), 2, 1, 100,
                        mediatest::kNoRelayAddress, mediatest::kNoRelayPort);
    }
    return window;
  }
  mediatest::TProgramFolder Folder;
  QWidget Room;
};

}  // namespace

TEST_F(PriMicMngTest, WindowsTakeTheLowestEmptySlotAndOnePerUser) {
  TPriMicMng table(kWindow);
  EXPECT_EQ(table.AddWindow(11, Window(11)), 0);
  EXPECT_EQ(table.AddWindow(12, Window(12)), 1);
  EXPECT_EQ(table.AddWindow(13, Window(13)), 2);

  // A second window for a held user is refused and stays the caller's;
  // the first one is kept.
  TframeAVShow* first = table.Window(12);
  auto* second = Window(12);
  EXPECT_EQ(table.AddWindow(12, second), TPriMicMng::kHeld);
  EXPECT_EQ(table.Window(12), first);
  delete second;

  table.CloseWindow(12);
  EXPECT_FALSE(table.Holds(12));
  EXPECT_EQ(table.AddWindow(14, Window(14)), 1);  // the emptied slot, lowest first
  EXPECT_EQ(table.AddWindow(12, Window(12)), 3);
  EXPECT_EQ(table.Count(), 4);
}

TEST_F(PriMicMngTest, SlotsArePlacedInThreeColumnsAWindowApart) {
  TPriMicMng table(kWindow);
  const struct {
    const char* name;
    int slot;
    QPoint at;
  } cases[] = {
      {"first", 0, {248, 105}},
      {"second column", 1, {248 + 242, 105}},
      {"third column", 2, {248 + 2 * 242, 105}},
      {"second row", 3, {248, 105 + 206}},
      {"seventh window, third row", 6, {248, 105 + 2 * 206}},
      {"last slot, fourth row", 9, {248, 105 + 3 * 206}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table.WindowLeft(c.slot), c.at.x()) << c.name;
    EXPECT_EQ(table.WindowTop(c.slot), c.at.y()) << c.name;
  }
}

TEST_F(PriMicMngTest, AnEleventhWindowIsRefusedAndTheTenStayClosable) {
  TPriMicMng table(kWindow);
  std::vector<QPointer<TframeAVShow>> held;
  for (int i = 0; i < TPriMicMng::kSlots; ++i) {
    held.emplace_back(Window(100 + i));
    ASSERT_EQ(table.AddWindow(100 + i, held.back()), i);
  }
  auto* eleventh = Window(200);
  EXPECT_EQ(table.AddWindow(200, eleventh), TPriMicMng::kNoSlot);
  EXPECT_FALSE(table.Holds(200));
  EXPECT_EQ(table.Window(100), held[0]);
  delete eleventh;

  // Every one of the ten can still be closed through the table.
  for (int i = 0; i < TPriMicMng::kSlots; ++i) table.CloseWindow(100 + i);
  ProcessDeletes();
  for (int i = 0; i < TPriMicMng::kSlots; ++i) EXPECT_TRUE(held[i].isNull()) << i;
  EXPECT_EQ(table.Count(), 0);
}

TEST_F(PriMicMngTest, ClosingStopsAndFreesOnlyThatUsersWindow) {
  TPriMicMng table(kWindow);
  QPointer<TframeAVShow> a = Window(21, true);
  QPointer<TframeAVShow> b = Window(22, true);
  table.AddWindow(21, a);
  table.AddWindow(22, b);
  a->show();
  ASSERT_TRUE(a->avngn->IsOpen());

  table.CloseWindow(21);
  // Stopped and out of sight at once, freed once the event loop runs.
  ASSERT_FALSE(a.isNull());
  EXPECT_EQ(a->ShownUserID(), 0);
  EXPECT_FALSE(a->avngn->IsOpen());
  EXPECT_FALSE(a->isVisible());
  ProcessDeletes();
  EXPECT_TRUE(a.isNull());
  ASSERT_FALSE(b.isNull());
  EXPECT_EQ(b->ShownUserID(), 22);
  EXPECT_TRUE(b->avngn->IsOpen());

  table.CloseWindow(21);  // nothing left to close
  table.CloseWindow(99);
  EXPECT_EQ(table.Count(), 1);
}

TEST_F(PriMicMngTest, RenamingChangesTheNameBarOfThatWindow) {
  TPriMicMng table(kWindow);
  TframeAVShow* a = Window(31, true);
  TframeAVShow* b = Window(32, true);
  table.AddWindow(31, a);
  table.AddWindow(32, b);
  table.RenameUser(31, QStringLiteral("新名字"));
  table.RenameUser(99, QStringLiteral("没有窗口"));
  EXPECT_EQ(a->ShownNickName(), QStringLiteral("新名字"));
  EXPECT_EQ(a->lblName->text(), QStringLiteral("新名字"));
  EXPECT_EQ(b->ShownNickName(), QStringLiteral("私麦32"));
}

TEST_F(PriMicMngTest, CloseAllAndTheTablesEndFreeEveryWindow) {
  const struct {
    const char* name;
    bool closeAll;  // else the table is destroyed
  } cases[] = {{"CloseAll", true}, {"destruction", false}};
  for (const auto& c : cases) {
    auto table = std::make_unique<TPriMicMng>(kWindow);
    QPointer<TframeAVShow> a = Window(41, true);
    QPointer<TframeAVShow> b = Window(42, true);
    table->AddWindow(41, a);
    table->AddWindow(42, b);
    if (c.closeAll) {
      table->CloseAll();
      EXPECT_EQ(table->Count(), 0) << c.name;
    } else {
      table.reset();
    }
    ASSERT_FALSE(a.isNull()) << c.name;
    EXPECT_EQ(a->ShownUserID(), 0) << c.name;
    EXPECT_EQ(b->ShownUserID(), 0) << c.name;
    ProcessDeletes();
    EXPECT_TRUE(a.isNull()) << c.name;
    EXPECT_TRUE(b.isNull()) << c.name;
  }
}

TEST_F(PriMicMngTest, AWindowFreedElsewhereEmptiesItsSlot) {
  TPriMicMng table(kWindow);
  TframeAVShow* a = Window(51);
  table.AddWindow(51, a);
  table.AddWindow(52, Window(52));
  delete a;
  EXPECT_FALSE(table.Holds(51));
  table.CloseWindow(51);  // nothing to touch
  EXPECT_EQ(table.AddWindow(53, Window(53)), 0);
}
