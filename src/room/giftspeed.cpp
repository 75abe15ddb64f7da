/*
 * Sorts stored speeds into five bands by their lower bounds and gives each band one fixed speed,
 * so 150 lands on 1 and reads back as 100.
 */
#include "room/giftspeed.h"

#include <iterator>

namespace {
constexpr qint32 kSpeeds[] = {200, 100, 66, 40, 20};
}  // namespace

int GiftSpeedIndex(qint32 giftSpeed) {
  if (giftSpeed >= 200) return 0;
  if (giftSpeed >= 68) return 1;
  if (giftSpeed >= 41) return 2;
  if (giftSpeed >= 21) return 3;
  return 4;
}

qint32 GiftSpeedOf(int index) {
  return index >= 0 && index < static_cast<int>(std::size(kSpeeds)) ? kSpeeds[index] : 0;
}
