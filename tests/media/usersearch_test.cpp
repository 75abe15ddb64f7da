// Finding users while typing: GetPinyin's readings and symbol forms, and the
// search box of the user list as a user types into it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include "common/gbk.h"
#include "media/datacollection.h"
#include "media/pinyin.h"
#include "media/userlistpanel.h"
#include "support/testpaths.h"

namespace {

// The name becomes the last part of the generated test's name, so it must be unique within the
// list and hold only letters, digits and underscores.
struct PinyinCase {
  const char* name;
  QString text;
  int flags;
  QString expected;
};

class PinyinReading : public ::testing::TestWithParam<PinyinCase> {};

TEST_P(PinyinReading, GivesTheKnownForm) {
  // The limit of 255 lies far above the longest expected form, so these cases never touch the
  // cutting that TheResultIsCutToTheMaximum checks.
  const PinyinCase& c = GetParam();
  EXPECT_EQ(GetPinyin(c.text, c.flags, 255), c.expected);
}

// Several texts come twice with different flags, so that a pair shows what the flag alone changes:
// 张三 gives ZHANGSAN with pfWhole and ZS with 0. The case with -1 expects an empty result although
// every flag bit is set in it, so a negative value must not be read as a set of flags.
INSTANTIATE_TEST_SUITE_P(
    KnownReadings, PinyinReading,
    ::testing::Values(
        PinyinCase{"whole_syllables", QStringLiteral("张三"), pfWhole, "ZHANGSAN"},
        PinyinCase{"initials", QStringLiteral("张三"), 0, "ZS"},
        PinyinCase{"six_letters", QStringLiteral("双庄"), pfWhole, "SHUANGZHUANG"},
        PinyinCase{"umlaut_reading", QStringLiteral("绿"), pfWhole, "LU"},
        PinyinCase{"host_nickname", QStringLiteral("主持人小雨"), pfWhole, "ZHUCHIRENXIAOYU"},
        PinyinCase{"ascii_upper_cased", QStringLiteral("abc\t123"), pfWhole, "ABC123"},
        PinyinCase{"others_dropped", QStringLiteral("a-b c"), 0, "ABC"},
        PinyinCase{"others_kept", QStringLiteral("a-b c"), pfKeepOthers, "A-B C"},
        PinyinCase{"full_width", QStringLiteral("ＡＢ１！"), 0, "AB1"},
        PinyinCase{"full_width_kept", QStringLiteral("Ａ！"), pfKeepOthers, "A!"},
        PinyinCase{"numbered_symbols", QStringLiteral("①⑽⒈Ⅻⅲ"), 0, "1(10)1.XIIiii"},
        PinyinCase{"greek", QStringLiteral("Ωβ"), 0, "OMEGABETA"},
        PinyinCase{"symbol_without_reading", QStringLiteral("张※"), pfUnknown, "Z?"},
        PinyinCase{"unknown_dropped", QStringLiteral("张※"), 0, "Z"},
        PinyinCase{"negative_flags", QStringLiteral("张三"), -1, ""}),
    [](const ::testing::TestParamInfo<PinyinCase>& info) { return std::string(info.param.name); });

TEST(Pinyin, EveryGbkHanCharacterHasAReading) {
  int han = 0, missing = 0;
  for (int lead = 0xB0; lead <= 0xF7; ++lead) {  // GB2312's characters
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      // Row 0xD7 ends at 0xF9; without this skip its five empty cells would be counted as
      // characters.
      if (lead == 0xD7 && trail > 0xF9) continue;  // the row's unused end
      ++han;
      if (PinyinSyllable(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))
              .isEmpty())
        ++missing;
    }
  }
  // Guards the loop bounds themselves: 72 rows of 94 cells are 6768, less the five skipped cells
  // is 6763. A wrong range would otherwise let the check for missing readings pass on too few
  // characters.
  EXPECT_EQ(han, 6763);
  EXPECT_EQ(missing, 0);
}

// The maximum counts letters of the result, not characters of the text, and may fall inside a
// syllable: ZHANGSANLISI cut to 7 is ZHANGSA.
TEST(Pinyin, TheResultIsCutToTheMaximum) {
  EXPECT_EQ(GetPinyin(QStringLiteral("张三李四"), pfWhole, 7), "ZHANGSA");
  EXPECT_EQ(GetPinyin(QStringLiteral("张三李四"), 0, 3), "ZSL");
}

TEST(DataCollectionItem, HoldsTheSearchFieldsOfAUser) {
  TRoomUser user;
  user.UserID = 10042;
  user.NickName = "abc";
  user.Role = 50;
  user.HasCamera = true;
  const TDataCollectionItem item = TDataCollectionItem::ForUser(user);
  EXPECT_EQ(item.Key, "10042");
  // Nickname and ID are joined by a tab, which the reading drops, so both forms below run straight
  // on from ABC to 10042.
  EXPECT_EQ(item.Text, "abc\t10042");
  EXPECT_EQ(item.Initials, "ABC10042");
  EXPECT_EQ(item.Pinyin, "ABC10042");
  EXPECT_TRUE(item.Extra.startsWith(QStringLiteral("摄像头\t")));
  EXPECT_TRUE(item.Extra.contains(QStringLiteral("室主")));
}

class UserSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    Panel.resize(200, 400);
    Panel.show();
    Panel.SetUserID(1);
    // The only user with role 50. The nickname does not contain 室主, so a search for that title can
    // find this user only through the role.
    Add(10001, QStringLiteral("房主小王"), 50);
    Add(10005, QStringLiteral("爱丽丝"), 1);
    Add(10007, QStringLiteral("主持人小雨"), 1);
    Add(23456, QStringLiteral("张三"), 1);
    // The box filters only while it has the focus, and focus takes effect only in an active
    // window, hence both calls.
    Panel.edtSearch->setFocus();
    QApplication::setActiveWindow(&Panel);
  }
  void Add(int id, const QString& nick, uint16_t role) {
    Panel.AddUser(id, nick, role, 100, 0, 0, 1, false, false, false, -1);
  }
  // Sorted, so that the tests compare who is shown and do not depend on the order of the rows.
  QList<int> Shown() const {
    QList<int> ids;
    for (int row = 0; row < Panel.RowCount(); ++row) ids.append(Panel.RowUser(row)->UserID);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Keys for ASCII; Chinese arrives from the input method as one insertion.
  void Type(const QString& text) {
    Panel.edtSearch->clear();
    // True for ASCII only: toLatin1 puts one byte for each character, while UTF-8 needs several
    // beyond ASCII. 室主 gives two bytes against six.
    if (text.toLatin1() == text.toUtf8())
      QTest::keyClicks(Panel.edtSearch, text);
    else
      Panel.edtSearch->insert(text);
  }

  TUserListPanel Panel;
};

// 345 lies in the middle of 23456, so an ID matches anywhere, not just from its start. The reading
// of 爱丽丝 is AILISI, so the English spelling alice finds nobody.
TEST_F(UserSearch, TypingFindsByInitialsPinyinIdAndTitle) {
  struct Case {
    const char* typed;
    QList<int> found;
  } cases[] = {
      {"zs", {23456}},       {"ZS", {23456}},  {"zhangsan", {23456}},
      {"ZhangSan", {23456}}, {"345", {23456}}, {"1000", {10001, 10005, 10007}},
      {"zcr", {10007}},      {"alice", {}},
  };
  for (const Case& c : cases) {
    Type(QString::fromLatin1(c.typed));
    EXPECT_EQ(Shown(), c.found) << c.typed;
  }
  Type(QStringLiteral("室主"));
  EXPECT_EQ(Shown(), QList<int>{10001});
  testpaths::KeepPicture(Panel.grab().toImage(), "usersearch_initials.png");
}

TEST_F(UserSearch, ClearingTheBoxShowsEverybodyOnTheFirstTab) {
  Type("zs");
  // Shows that the filter was at work; without it, four users after clearing would prove nothing.
  ASSERT_EQ(Shown().size(), 1);
  Panel.edtSearch->clear();
  EXPECT_EQ(Shown().size(), 4);
  EXPECT_EQ(Panel.pcUserList->currentIndex(), 0);
}

TEST_F(UserSearch, TextSetWithoutFocusDoesNotFilter) {
  Panel.edtSearch->clearFocus();
  // Moves the focus to the panel itself, so that setText arrives as a change made by the program
  // and not by typing.
  Panel.setFocus();
  Panel.edtSearch->setText("zs");
  EXPECT_EQ(Shown().size(), 4);
}

TEST_F(UserSearch, AUserWhoEntersWhileTheBoxHoldsTextIsSearchedToo) {
  Type("zs");
  // 赵四 has the initials ZS as well, so the new user must show up beside 23456 without the text
  // being typed again.
  Add(30000, QStringLiteral("赵四"), 1);
  EXPECT_EQ(Shown(), (QList<int>{23456, 30000}));
}

}  // namespace
