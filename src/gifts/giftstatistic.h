#pragma once
// TGiftStatistic: the gifts the user received and gave during one room
// visit, merged by gift and by the other user, in order of first
// occurrence.

#include <QString>
#include <cstdint>
#include <vector>

struct TGiftTally {
  static constexpr int MaxNickBytes = 31;
  static constexpr int MaxGiftNameBytes = 30;

  int32_t OtherUserID = 0;  // the giver (received) or the receiver (given)
  QString OtherNickName;    // at most 31 GBK bytes
  int32_t TallyGiftID = 0;
  int32_t TallyGiftKind = 0;
  QString TallyGiftName;  // at most 30 GBK bytes
  int32_t Quantity = 0;
  int32_t CoinsSpent = 0;  // coins deducted from the giver
  int32_t Gained = 0;      // coins or points gained by the receiver
};

class TGiftStatistic {
 public:
  // Adds a notice to the received or the given list: to the entry of the
  // same gift and other user when there is one, else as a new entry.
  void AddTally(const TGiftTally& entry, bool received);
  int TallyCount(bool received) const;
  // nullptr past the end.
  const TGiftTally* TallyAt(int index, bool received) const;
  TGiftTally* TallyAt(int index, bool received);
  bool IsEmpty() const { return FReceived.empty() && FGiven.empty(); }

 private:
  std::vector<TGiftTally>& ListOf(bool received) { return received ? FReceived : FGiven; }
  const std::vector<TGiftTally>& ListOf(bool received) const {
    return received ? FReceived : FGiven;
  }

  std::vector<TGiftTally> FReceived;
  std::vector<TGiftTally> FGiven;
};

// Whether a received gift's gain is coins (cheques and money gifts) rather
// than points.
constexpr bool GainIsCoins(int32_t giftKind) { return giftKind == 3 || giftKind == 5; }
