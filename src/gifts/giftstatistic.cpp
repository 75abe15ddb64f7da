/*
 * Keeps two separate lists, received and given, and folds each new notice into the matching entry
 * of the list chosen by the flag. The lookups by index read the same lists, so indexes follow
 * first occurrence.
 */
#include "gifts/giftstatistic.h"

#include <utility>

#include "common/gbk.h"

namespace {

// Sums of one entry stay within 32 bits, as the fields are: a visit long
// enough to pass the limit keeps the largest value instead of wrapping.
int32_t Add(int32_t a, int32_t b) {
  // Adding in 64 bits keeps the sum exact: 2147483647 + 1 is seen as too large and gives
  // 2147483647.
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > INT32_MAX) return INT32_MAX;
  if (sum < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(sum);
}

}  // namespace

void TGiftStatistic::AddTally(const TGiftTally& entry, bool received) {
  std::vector<TGiftTally>& list = ListOf(received);
  for (TGiftTally& known : list) {
    // Both IDs must match. Only the three sums change; names and kind stay as first recorded.
    if (known.TallyGiftID == entry.TallyGiftID && known.OtherUserID == entry.OtherUserID) {
      known.Quantity = Add(known.Quantity, entry.Quantity);
      known.CoinsSpent = Add(known.CoinsSpent, entry.CoinsSpent);
      known.Gained = Add(known.Gained, entry.Gained);
      return;
    }
  }
  TGiftTally copy = entry;
  copy.OtherNickName = gbk::cut(copy.OtherNickName, TGiftTally::MaxNickBytes);
  copy.TallyGiftName = gbk::cut(copy.TallyGiftName, TGiftTally::MaxGiftNameBytes);
  list.push_back(copy);
}

int TGiftStatistic::TallyCount(bool received) const {
  return static_cast<int>(ListOf(received).size());
}

const TGiftTally* TGiftStatistic::TallyAt(int index, bool received) const {
  const std::vector<TGiftTally>& list = ListOf(received);
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  // Points into the vector, so a later AddTally that appends an entry can invalidate it.
  return &list[static_cast<size_t>(index)];
}

TGiftTally* TGiftStatistic::TallyAt(int index, bool received) {
  // as_const picks the const overload; without it this method would call itself without end.
  return const_cast<TGiftTally*>(std::as_const(*this).TallyAt(index, received));
}
