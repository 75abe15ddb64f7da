// The viewers of the own private microphone and their form: one record per
// user in arrival order, the nickname's byte limit, the form's rows and
// the cut of the checked ones.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include "common/gbk.h"
#include "media/frmpersonmic.h"
#include "media/personmicmanage.h"
#include "support/testpaths.h"

namespace {

// Tests two layers: TPersonMicManage holds the records, and TfrmPersonMic turns them into rows
// when ShowViewers is called, so the tests call it again after changing the records. A cut runs
// the other way: the form emits OnCutViewer for the checked rows and drops them, while removing
// the records is left to whoever answers the signal. Records are made with a fixed date and time
// so that the row texts can be compared exactly.
TPersonMicViewer Viewer(uint32_t id, const QString& nick, uint16_t vip = 1010,
                        QTime at = QTime(9, 5, 7)) {
  TPersonMicViewer v;
  v.UserID = id;
  v.NickName.Set(nick);
  v.VipKind = vip;
  v.ViewerExtra = 3;
  v.ConnectTime = QDateTime(QDate(2026, 12, 21), at);
  return v;
}

// Reads from the top row down, so one comparison checks both the texts and the order of the rows.
QStringList Column(const QTreeWidget* list, int column) {
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
  return texts;
}

// The row must exist, because topLevelItem returns null past the end.
void Check(QTreeWidget* list, int row) {
  list->topLevelItem(row)->setCheckState(TfrmPersonMic::colUserID, Qt::Checked);
}

}  // namespace

TEST(PersonMicManage, OneRecordPerUserInArrivalOrder) {
  TPersonMicManage viewers;
  viewers.AddViewer(Viewer(5, QStringLiteral("甲")));
  viewers.AddViewer(Viewer(3, QStringLiteral("乙")));
  // A repeated ID is dropped whole: user 5 keeps the first nickname and the first place.
  viewers.AddViewer(Viewer(5, QStringLiteral("甲的第二次")));
  ASSERT_EQ(viewers.Count(), 2);
  EXPECT_EQ(viewers.Viewer(0)->UserID, 5u);
  EXPECT_EQ(viewers.Viewer(0)->NickName.Get(), QStringLiteral("甲"));
  EXPECT_EQ(viewers.Viewer(1)->UserID, 3u);
  EXPECT_EQ(viewers.Viewer(2), nullptr);
  EXPECT_EQ(viewers.Viewer(-1), nullptr);

  viewers.RemoveViewer(5);
  // Removing an unknown ID must leave the other records alone.
  viewers.RemoveViewer(77);
  ASSERT_EQ(viewers.Count(), 1);
  EXPECT_EQ(viewers.Viewer(0)->UserID, 3u);
  EXPECT_FALSE(viewers.Contains(5));
  viewers.AddViewer(Viewer(5, QStringLiteral("甲")));  // back, now last
  EXPECT_EQ(viewers.Viewer(1)->UserID, 5u);
}

TEST(PersonMicManage, NicknamesKeepAtMost31BytesOfWholeCharacters) {
  const QString sixteen = QString(16, QChar(0x4E2D));  // 32 bytes
  // In GBK the letter takes one byte and the Chinese character two. "a" and 15 characters make 1 +
  // 30 = 31 and stay. Sixteen characters make 32 and drop to 15, or 30 bytes. "ab" and 15
  // characters make 32, with the limit falling inside the last one, so it goes whole and 2 + 28 =
  // 30 bytes remain.
  const struct {
    const char* name;
    QString nick;
    QString kept;
  } cases[] = {
      {"31 bytes stay", "a" + QString(15, QChar(0x4E2D)), "a" + QString(15, QChar(0x4E2D))},
      {"32 bytes lose a whole character", sixteen, QString(15, QChar(0x4E2D))},
      {"a character across the limit goes", "ab" + QString(15, QChar(0x4E2D)),
       "ab" + QString(14, QChar(0x4E2D))},
  };
  for (const auto& c : cases) {
    const TPersonMicViewer v = Viewer(1, c.nick);
    EXPECT_EQ(v.NickName.Get(), c.kept) << c.name;
    // Counted in GBK bytes, since 16 characters would pass a limit of 31 by QString length
    // although they take 32 bytes.
    EXPECT_LE(gbk::byteLength(v.NickName.Get()), 31) << c.name;
  }
}

TEST(PersonMicForm, TheFormItsColumnsAndRows) {
  TfrmPersonMic form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("我的私麦"));
  EXPECT_EQ(form.size(), QSize(364, 301));
  EXPECT_EQ(form.lblViewers->text(), QStringLiteral("正在观看您私麦的用户："));
  EXPECT_EQ(form.btnCut->text(), QStringLiteral("断开"));
  const struct {
    const char* caption;
    int width;
    bool centred;
  } columns[] = {
      {"用户号", 90, false}, {"昵称", 105, false}, {"等级", 60, true}, {"连接时间", 80, true}};
  ASSERT_EQ(form.lvViewers->columnCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(form.lvViewers->headerItem()->text(i), QString::fromUtf8(columns[i].caption)) << i;
    EXPECT_EQ(form.lvViewers->columnWidth(i), columns[i].width) << i;
  }

  TPersonMicManage viewers;
  viewers.AddViewer(Viewer(8001, QStringLiteral("看客"), 1010, QTime(9, 5, 7)));
  viewers.AddViewer(Viewer(8002, QStringLiteral("游客"), 100, QTime(23, 0, 59)));
  form.ShowViewers(&viewers);
  EXPECT_EQ(form.Manager(), &viewers);
  EXPECT_EQ(Column(form.lvViewers, 0), (QStringList{"8001", "8002"}));
  EXPECT_EQ(Column(form.lvViewers, 1), (QStringList{"看客", "游客"}));
  // The level column shows a title for the kind number: 1010 gives "蓝色VIP" and 100 gives "注册用户".
  EXPECT_EQ(Column(form.lvViewers, 2), (QStringList{"蓝色VIP", "注册用户"}));
  // Only the time of day is shown, padded to two digits, so 9:05:07 reads "09:05:07".
  EXPECT_EQ(Column(form.lvViewers, 3), (QStringList{"09:05:07", "23:00:59"}));
  QTreeWidgetItem* row = form.lvViewers->topLevelItem(0);
  EXPECT_TRUE(row->flags() & Qt::ItemIsUserCheckable);
  EXPECT_EQ(row->checkState(0), Qt::Unchecked);
  for (int i = 0; i < 4; ++i) {
    // The alignment value can combine horizontal and vertical flags, so only the horizontal centre
    // bit is tested.
    const bool centred = (row->textAlignment(i) & Qt::AlignHCenter) != 0;
    EXPECT_EQ(centred, columns[i].centred) << i;
  }

  // A refill follows the manager.
  viewers.RemoveViewer(8001);
  form.ShowViewers(&viewers);
  // Rows are replaced, not appended; appending would give 8001, 8002, 8002.
  EXPECT_EQ(Column(form.lvViewers, 0), QStringList{"8002"});

  form.show();
  EXPECT_TRUE(testpaths::KeepPicture(form.grab().toImage(), "frmpersonmic.png"));
}

TEST(PersonMicForm, CutAsksForEveryCheckedViewerLastRowFirst) {
  TPersonMicManage viewers;
  for (uint32_t id : {11u, 12u, 13u, 14u, 0u}) viewers.AddViewer(Viewer(id, "v"));
  TfrmPersonMic form;
  form.ShowViewers(&viewers);
  QSignalSpy cut(&form, &TfrmPersonMic::OnCutViewer);
  Check(form.lvViewers, 0);
  Check(form.lvViewers, 2);
  Check(form.lvViewers, 3);
  Check(form.lvViewers, 4);  // the row of ID 0 goes without a request
  form.btnCut->click();
  // The checked rows 4, 3, 2 and 0 hold IDs 0, 14, 13 and 11. Working from the bottom, a removed
  // row never shifts one still to be handled; from the top, removing row 0 would move 13 from row
  // 2 to row 1.
  ASSERT_EQ(cut.count(), 3);
  EXPECT_EQ(cut.at(0).at(0).toInt(), 14);
  EXPECT_EQ(cut.at(1).at(0).toInt(), 13);
  EXPECT_EQ(cut.at(2).at(0).toInt(), 11);
  EXPECT_EQ(Column(form.lvViewers, 0), QStringList{"12"});
  // The records stay until the engine reports the viewers gone.
  EXPECT_EQ(viewers.Count(), 5);
}

TEST(PersonMicForm, ARefillWhileAnsweringACutLosesNoRow) {
  TPersonMicManage viewers;
  for (uint32_t id : {21u, 22u, 23u}) viewers.AddViewer(Viewer(id, "v"));
  TfrmPersonMic form;
  form.ShowViewers(&viewers);
  QList<int> asked;
  // An owner whose engine reports the removal at once refills the form.
  QObject::connect(&form, &TfrmPersonMic::OnCutViewer, [&](int id) {
    // Runs inside btnCutClick, so the rows are rebuilt while the form is still working through its
    // checked ones.
    asked << id;
    viewers.RemoveViewer(static_cast<uint32_t>(id));
    form.ShowViewers(&viewers);
  });
  Check(form.lvViewers, 0);
  Check(form.lvViewers, 2);
  form.btnCutClick();
  // Answering 23 leaves a rebuilt list of 21 and 22 before 21 has had its turn; 21 must still be
  // asked for and 22 must stay.
  EXPECT_EQ(asked, (QList<int>{23, 21}));
  EXPECT_EQ(Column(form.lvViewers, 0), QStringList{"22"});
}
