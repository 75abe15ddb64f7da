/*
 * Feeds single gift notices into a statistic and checks the rows it makes of them. Notice builds a
 * tally, AddTally files it in one of two lists chosen by its bool, and TallyCount and TallyAt read
 * a list back with the same bool. The last test covers which gift kinds gain coins.
 */
#include "gifts/giftstatistic.h"

#include <gtest/gtest.h>

namespace {

TGiftTally Notice(int peer, int gift, int quantity, int spent, int gained, int kind = 1) {
  TGiftTally tally;
  tally.OtherUserID = peer;
  tally.OtherNickName = QStringLiteral("用户%1").arg(peer);
  tally.TallyGiftID = gift;
  tally.TallyGiftKind = kind;
  tally.TallyGiftName = QStringLiteral("玫瑰");
  tally.Quantity = quantity;
  tally.CoinsSpent = spent;
  tally.Gained = gained;
  return tally;
}

TEST(GiftStatisticTest, MergesByGiftAndOtherUserInOrderOfFirstNotice) {
  TGiftStatistic statistic;
  statistic.AddTally(Notice(5, 1, 2, 20, 10), true);
  statistic.AddTally(Notice(6, 1, 1, 10, 5), true);   // another giver: a row of its own
  statistic.AddTally(Notice(5, 2, 1, 50, 25), true);  // another gift
  // Same user 5 and gift 1 as the first notice, so row 0 adds up to 2 + 3 = 5 pieces, 20 + 30 = 50
  // spent and 10 + 15 = 25 gained.
  statistic.AddTally(Notice(5, 1, 3, 30, 15), true);  // merges into the first
  ASSERT_EQ(statistic.TallyCount(true), 3);
  const TGiftTally& first = *statistic.TallyAt(0, true);
  EXPECT_EQ(first.OtherUserID, 5);
  EXPECT_EQ(first.TallyGiftID, 1);
  EXPECT_EQ(first.Quantity, 5);
  EXPECT_EQ(first.CoinsSpent, 50);
  EXPECT_EQ(first.Gained, 25);
  EXPECT_EQ(statistic.TallyAt(1, true)->OtherUserID, 6);
  EXPECT_EQ(statistic.TallyAt(2, true)->TallyGiftID, 2);
  EXPECT_EQ(statistic.TallyCount(false), 0) << "the given list is apart";
  EXPECT_EQ(statistic.TallyAt(3, true), nullptr);
  EXPECT_EQ(statistic.TallyAt(-1, true), nullptr);
}

TEST(GiftStatisticTest, KeepsNamesWithinTheirBytesAndSumsWithinThirtyTwoBits) {
  TGiftStatistic statistic;
  // The quantity starts at the 32-bit maximum, so the 10 added below must leave it there instead
  // of wrapping round.
  TGiftTally long_ = Notice(5, 1, INT32_MAX, 0, 0);
  long_.OtherNickName = QString(20, QChar(0x738B));  // 40 bytes
  statistic.AddTally(long_, false);
  statistic.AddTally(Notice(5, 1, 10, 0, 0), false);
  const TGiftTally& entry = *statistic.TallyAt(0, false);
  // The second notice brings another name for the same user, yet the row keeps the first one, cut
  // from 20 characters to 15.
  EXPECT_EQ(entry.OtherNickName, QString(15, QChar(0x738B)));
  EXPECT_EQ(entry.Quantity, INT32_MAX);
}

TEST(GiftStatisticTest, CoinsAreTheGainOfMoneyGiftsAndCheques) {
  EXPECT_TRUE(GainIsCoins(3));
  EXPECT_TRUE(GainIsCoins(5));
  EXPECT_FALSE(GainIsCoins(0));
  EXPECT_FALSE(GainIsCoins(6));
}

}  // namespace
