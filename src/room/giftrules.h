#pragma once
// The rules of giving that the client's forms and the service both apply:
// the cheque's and the exchange's limits, who a group gift reaches, where
// a gift's gain goes. Plain functions without widgets; the service checks
// again whatever the client decided.

#include <cstdint>

#include "room/clientengine.h"

namespace giftrules {

// Cheques are written in ten-thousands of coins.
inline constexpr int64_t kCoinsPerWan = 10000;
inline constexpr int32_t kChequeMinWan = 50;
inline constexpr int32_t kChequeMaxWan = 5000;

inline constexpr int32_t kExchangeMinPoints = 1000;
inline constexpr int32_t kExchangePercent = 80;

// The largest quantity one request may give (the panel's largest entry).
inline constexpr int32_t kMaxGiftCount = 999999;
// The giver's words with a gift, in GBK bytes.
inline constexpr int kGiftMessageBytes = 40;
// Tickers: amounts from this on run in the top ticker.
inline constexpr int32_t kTopTickerAmount = 500000;

inline constexpr bool ChequeAmountValid(int64_t wan) {
  return wan >= kChequeMinWan && wan <= kChequeMaxWan;
}

enum class ExchangeRefusal { None, Negative, AbovePoints, BelowMinimum };
// Checked in this order: below 0, above the points held, below the minimum.
inline constexpr ExchangeRefusal CheckExchange(int64_t points, int64_t pointsHeld) {
  if (points < 0) return ExchangeRefusal::Negative;
  if (points > pointsHeld) return ExchangeRefusal::AbovePoints;
  if (points < kExchangeMinPoints) return ExchangeRefusal::BelowMinimum;
  return ExchangeRefusal::None;
}
// The coins the points bring, rounded down.
inline constexpr int64_t ExchangedCoins(int64_t points) { return points * kExchangePercent / 100; }

// The receiver of a coin gift or a cheque gains coins; of any other gift,
// points.
inline constexpr bool GainsCoins(int32_t giftKind) {
  return giftKind == static_cast<int32_t>(TGiftKind::Coins) ||
         giftKind == static_cast<int32_t>(TGiftKind::Cheque);
}

inline constexpr bool IsGiftTarget(int32_t code) {
  return code <= static_cast<int32_t>(TGiftTarget::AllHosts) &&
         code >= static_cast<int32_t>(TGiftTarget::RegisteredAndAbove);
}

// Whether a member of the room belongs to the group a fairy gift names,
// by the group gift window's rules: hosts have a host kind (VIP kind div
// 100 is 20), managers a role of 30 or more, VIP users a VIP kind div 100
// above 9; registered users are every member but guests.
inline constexpr bool InGiftTarget(TGiftTarget target, uint16_t role, uint16_t vipKind,
                                   bool guest) {
  switch (target) {
    case TGiftTarget::AllHosts:
      return vipKind / 100 == 20;
    case TGiftTarget::AllManagers:
      return role >= 30;
    case TGiftTarget::VipAndAbove:
      return vipKind / 100 > 9;
    case TGiftTarget::RegisteredAndAbove:
      return !guest;
  }
  return false;
}

}  // namespace giftrules
