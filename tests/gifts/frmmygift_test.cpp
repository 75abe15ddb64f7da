/*
 * Checks the window that lists received and given gifts, and the window that shows the icon
 * legend. A test fills a statistic with tallies, where the flag of AddTally is true for received
 * and false for given, and ShowStatistic turns it into one list per direction and chooses the tab
 * in front. What closing does is observed through guarded pointers after the deferred deletions
 * have been delivered. The legend window needs the global library pointer only while it is being
 * constructed.
 */
#include "gifts/frmmygift.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/gdorvane.h"
#include "app/resdll.h"
#include "common/apppath.h"
#include "gifts/frmicoinfo.h"
#include "gifts/giftstatistic.h"
#include "support/testpaths.h"

namespace {

// Spent and gained are neighbouring integers, so a swapped pair compiles unnoticed. Spent may be
// negative, as the test of given gifts passes it.
TGiftTally Notice(int peer, const QString& nick, int gift, const QString& name, int kind,
                  int quantity, int spent, int gained) {
  TGiftTally tally;
  tally.OtherUserID = peer;
  tally.OtherNickName = nick;
  tally.TallyGiftID = gift;
  tally.TallyGiftKind = kind;
  tally.TallyGiftName = name;
  tally.Quantity = quantity;
  tally.CoinsSpent = spent;
  tally.Gained = gained;
  return tally;
}

// A row that does not exist gives an empty list, so a comparison fails instead of reading through
// a null item.
QStringList Row(const QTreeWidget* list, int row) {
  QStringList texts;
  const QTreeWidgetItem* item = list->topLevelItem(row);
  for (int c = 0; item && c < list->columnCount(); ++c) texts << item->text(c);
  return texts;
}

TEST(MyGiftFormTest, ReceivedGainsGoToCoinsByKindAndTheTotalRowSumsBoth) {
  TGiftStatistic statistic;
  // Kind 5 puts its gain of 100 in the coins column, while kind 0 below puts its 45 in the points
  // column.
  statistic.AddTally(Notice(5, "阿强", 401, "支票", 5, 1, 0, 100), true);
  statistic.AddTally(Notice(6, "小红", 101, "玫瑰", 0, 9, 0, 45), true);
  QWidget room;
  // A form on the stack must be of the hiding sort, since a form that frees itself on close would
  // delete memory it does not own. It is declared after its parent and so is destroyed before it.
  TfrmMyGift form(&room, TfrmMyGift::TOnClose::Hide);
  form.ShowStatistic(statistic);
  EXPECT_EQ(form.pcMyGift->currentWidget(), form.tsReceive);
  ASSERT_EQ(form.lvReceive->topLevelItemCount(), 3);
  EXPECT_EQ(Row(form.lvReceive, 0), QStringList({"支票", "阿强(5)", "1", "100", "0"}));
  EXPECT_EQ(Row(form.lvReceive, 1), QStringList({"玫瑰", "小红(6)", "9", "0", "45"}));
  // The total adds each gain column separately, 100 + 0 and 0 + 45, and leaves the peer and the
  // quantity blank.
  EXPECT_EQ(Row(form.lvReceive, 2), QStringList({"总计", "", "", "100", "45"}));
  EXPECT_EQ(form.lvSend->topLevelItemCount(), 0) << "no given gift, no total";
  const QStringList headers = {"名称", "赠送用户", "数量", "得到金币", "得到积分"};
  for (int c = 0; c < headers.size(); ++c)
    EXPECT_EQ(form.lvReceive->headerItem()->text(c), headers[c]);
}

TEST(MyGiftFormTest, GivenCoinsReportedNegativeShowPositiveWithTheirTotal) {
  TGiftStatistic statistic;
  statistic.AddTally(Notice(5, "阿强", 101, "玫瑰", 0, 2, -20, 10), false);
  statistic.AddTally(Notice(7, "老李", 207, "群发祝福", 7, 1, -300, 0), false);
  QWidget room;
  TfrmMyGift form(&room, TfrmMyGift::TOnClose::Hide);
  form.ShowStatistic(statistic);
  EXPECT_EQ(form.pcMyGift->currentWidget(), form.tsSend) << "given entries only";
  ASSERT_EQ(form.lvSend->topLevelItemCount(), 3);
  // The given list has four columns and ends with the coins spent, so the gain of 10 passed above
  // appears nowhere in it.
  EXPECT_EQ(Row(form.lvSend, 0), QStringList({"玫瑰", "阿强(5)", "2", "20"}));
  EXPECT_EQ(Row(form.lvSend, 1), QStringList({"群发祝福", "老李(7)", "1", "300"}));
  EXPECT_EQ(Row(form.lvSend, 2), QStringList({"总计", "", "", "320"}));
  EXPECT_EQ(statistic.TallyAt(0, false)->CoinsSpent, 20) << "the entry keeps the positive value";
  EXPECT_EQ(form.lvReceive->topLevelItemCount(), 0);
  form.show();
  EXPECT_TRUE(testpaths::KeepPicture(form.grab().toImage(), "frmmygift_given.png"));
}

TEST(MyGiftFormTest, TheRoomsWindowHidesOnCloseAndAnyOtherIsFreed) {
  QWidget room;
  auto* kept = new TfrmMyGift(&room, TfrmMyGift::TOnClose::Hide);
  QPointer<TfrmMyGift> keptAlive = kept;
  kept->show();
  kept->close();
  // No event loop runs in this test, so a deletion postponed by close has to be delivered by hand.
  // Without this line the check on the kept window would pass whatever close had asked for.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(keptAlive);
  EXPECT_FALSE(kept->isVisible());

  QWidget lobby;
  // This window must come from the heap because it deletes itself; the guarded pointer turns null
  // when that happens.
  QPointer<TfrmMyGift> freed = new TfrmMyGift(&lobby, TfrmMyGift::TOnClose::Free);
  freed->show();
  freed->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(freed);
}

TEST(IcoInfoFormTest, ShowsTheLegendPictureOfTheResourceLibrary) {
  TResDLL library(testpaths::ProgramDir() + "/" + LibraryFileName("Dorvane"));
  ASSERT_TRUE(library.IsLoaded());
  gResDLL = &library;
  TfrmIcoInfo form(nullptr);
  // Reset before the first assertion that could end the test, so the global never outlives the
  // local library it points to. The checks below also show that the form keeps its picture without
  // it.
  gResDLL = nullptr;
  ASSERT_FALSE(form.imgInfo->pixmap().isNull());
  form.show();
  EXPECT_TRUE(testpaths::KeepPicture(form.grab().toImage(), "frmicoinfo.png"));
  EXPECT_EQ(form.size(), QSize(535, 465));
  EXPECT_EQ(form.imgInfo->size(), QSize(509, 420));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("图标说明"));
}

}  // namespace
