#pragma once
// A coin booking: coins and points moved between accounts and the house (the
// service's own purse) as one whole. Every line is applied or none is; what
// the lines add up to is balanced by the house, so the coins and points of
// all accounts plus the house's coins stay the same whatever is booked and
// however many bookings run at once. Gifts, cheques, the points exchange,
// seals and loudspeaker lines are all bookings.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Database;

// What a booking was for, as the journal keeps it. Append new kinds; the
// numbers are stored.
enum class BookingKind : int {
  Gift = 1,
  Cheque = 2,
  PointsExchange = 3,
  LuckyWin = 4,  // what a lucky gift won for its giver
  Seal = 5,
  SealClearing = 6,
  Loudspeaker = 7,
  GroupGift = 8,
};

// One account's share: added to its purse coins and its points (negative
// amounts take).
struct BookingLine {
  int64_t account = 0;
  int64_t coins = 0;
  int64_t points = 0;
};

struct CoinBooking {
  BookingKind kind = BookingKind::Gift;
  std::string memo;       // UTF-8, for the journal only
  int64_t atSeconds = 0;  // the booking's time (the caller's clock)
  std::vector<BookingLine> lines;
  // What the coins pay for when it lives in the store too (a seal on a
  // user): written in the booking's own transaction, so the purse is never
  // charged for a change that was not made. It throwing undoes the booking.
  std::function<void(Database&)> alongside;

  // Appends a line. Lines apply in order and each must leave its account
  // within bounds, so an account may appear twice: a price taken first and
  // a prize paid after it still needs the price in the purse.
  CoinBooking& Add(int64_t account, int64_t coins, int64_t points = 0) {
    lines.push_back({account, coins, points});
    return *this;
  }
};

// An account's balances after a booking.
struct BookedBalance {
  int64_t account = 0;
  int64_t coins = 0;
  int64_t points = 0;
};

struct BookingOutcome {
  enum class Status {
    Booked,
    Empty,            // no line moves anything: nothing is booked
    UnknownAccount,   // a line names no account
    NotEnoughCoins,   // a purse would go below 0
    NotEnoughPoints,  // points would go below 0
    TooMany,          // a balance would pass the 32-bit limit of the wire
  };
  Status status = Status::Empty;
  // Refused: the account the refusal is about.
  int64_t account = 0;
  // Booked: the journal number of the booking, and the balances afterwards
  // of every account of the lines, in the order they first appear.
  int64_t bookingId = 0;
  std::vector<BookedBalance> balances;
  // Booked: what the house gained (negative: paid).
  int64_t houseCoins = 0;

  bool Booked() const { return status == Status::Booked; }
  // The balances of one account after the booking, or nothing.
  const BookedBalance* BalanceOf(int64_t account) const {
    for (const BookedBalance& balance : balances)
      if (balance.account == account) return &balance;
    return nullptr;
  }
};

// Everything of value in the store at one moment: bookings and the bank
// move value between these and never change Sum().
struct ValueTotal {
  int64_t coins = 0;  // all purses
  int64_t bankCoins = 0;
  int64_t points = 0;
  int64_t houseCoins = 0;
  int64_t Sum() const { return coins + bankCoins + points + houseCoins; }
};
