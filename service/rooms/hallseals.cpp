// The room hall: seals stamped on users and cleared, paid from the purse
// of the one who asks, and taken off when their time is over.

#include <QString>

#include "service/log.h"
#include "service/rooms/hallhelpers.h"
#include "service/rooms/roomhall.h"
#include "service/rooms/roomtexts.h"

namespace rooms {

namespace vr = velora::room;
using namespace hall;

namespace {

constexpr char kNoSuchSeal[] = "该印章不存在。";
constexpr char kSealCoinsShort[] = "您的金币不足，盖此印章需要%1金币。";
constexpr char kClearCoinsShort[] = "您的金币不足，清除印章需要%1金币。";
constexpr char kNoSealToClear[] = "对方没有印章。";
constexpr char kBookingFailed[] = "操作失败，请稍后再试。";

// Expired seals are looked for once a second at most.
constexpr int64_t kSealCheckSeconds = 1;

void SendBalance(RoomOutbox& outbox, SessionId session, const BookedBalance& balance) {
  vr::ServerMessage message;
  message.mutable_balance()->set_coins(static_cast<int32_t>(balance.coins));
  message.mutable_balance()->set_points(static_cast<int32_t>(balance.points));
  outbox.Send(session, message);
}

// Puts the amount where the text has %1: with 50, "需要%1金币" becomes "需要50金币". The result is UTF-8
// again, as Notify expects it.
std::string Filled(const char* text, int64_t amount) {
  return QString::fromUtf8(text).arg(amount).toStdString();
}

}  // namespace

// Searches the list in order, so the first entry with the key wins. The pointer leads into
// FOptions.seals and holds as long as that list stays unchanged.
const TSealInfo* RoomHall::SealOffer(int32_t sealKey) const {
  for (const TSealInfo& seal : FOptions.seals) {
    if (seal.SealKey == sealKey) return &seal;
  }
  return nullptr;
}

// Payment comes before the memory: the database write travels with the booking, and FSeals learns
// of the seal after PaySeal has returned true. A refused payment therefore changes neither. RoomOf
// gives null for a member who has not entered, so this relies on Received letting no such member
// through.
void RoomHall::StampSeal(Member& member, uint32_t targetId, int32_t sealKey) {
  LiveRoom& room = *RoomOf(member);
  Member* target = MemberIn(room, targetId);
  if (!target) return Notify(member, texts::kTargetAway);
  const TSealInfo* seal = SealOffer(sealKey);
  // A negative price would turn the charge into a credit, because PaySeal books -price. Zero is
  // accepted and means a free seal, while a duration of zero or less would be over at once.
  if (!seal || seal->SealPrice < 0 || seal->SealMinutes <= 0) {
    return Notify(member, kNoSuchSeal);
  }
  const int64_t account = target->account.number;
  // The minutes are widened before the multiplication so that it runs in 64 bits. A seal of 90
  // minutes stamped at second 1000 lasts until 1000 + 5400 = 6400.
  const int64_t until = FOptions.nowSeconds() + int64_t{seal->SealMinutes} * 60;
  // The write captures account and until by reference, so it has to run before this method
  // returns.
  if (!PaySeal(member, BookingKind::Seal, seal->SealPrice,
               "seal " + std::to_string(sealKey) + " on " + std::to_string(targetId),
               kSealCoinsShort,
               [&](Database& db) { SealBook::WriteStamp(db, account, sealKey, until); })) {
    return;
  }
  FSeals.Remember(account, sealKey, until);
  servicelog::Info(kModule, "user " + std::to_string(member.account.number) + " stamped seal " +
                                std::to_string(sealKey) + " on user " + std::to_string(targetId));
  TellSeal(target->account.number);
}

void RoomHall::ClearSeal(Member& member, uint32_t targetId) {
  LiveRoom& room = *RoomOf(member);
  Member* target = MemberIn(room, targetId);
  if (!target) return Notify(member, texts::kTargetAway);
  // Asked before the payment, so that nobody is charged for clearing a user who has no seal.
  if (FSeals.SealOf(target->account.number, FOptions.nowSeconds()) <= 0) {
    return Notify(member, kNoSealToClear);
  }
  const int64_t account = target->account.number;
  if (!PaySeal(member, BookingKind::SealClearing, kClearSealPrice,
               "clearing the seal of " + std::to_string(targetId), kClearCoinsShort,
               [&](Database& db) { SealBook::WriteClear(db, account); })) {
    return;
  }
  FSeals.Forget(account);
  TellSeal(target->account.number);
}

bool RoomHall::PaySeal(Member& member, BookingKind kind, int64_t price, const std::string& memo,
                       const char* shortText, std::function<void(Database&)> alongside) {
  // A free seal skips the booking: the change runs by itself, and no balance is sent because none
  // has moved.
  if (price == 0) {
    FStore.WithDatabase(alongside);
    return true;
  }
  CoinBooking booking;
  booking.kind = kind;
  booking.alongside = std::move(alongside);
  booking.memo = memo;
  booking.atSeconds = FOptions.nowSeconds();
  // The price enters the booking as a negative amount: a seal of 200 coins adds -200 to the asking
  // member's account.
  booking.Add(member.account.number, -price);
  const BookingOutcome outcome = FStore.Book(booking);
  if (outcome.status == BookingOutcome::Status::NotEnoughCoins) {
    Notify(member, Filled(shortText, price));
    return false;
  }
  // A failure other than a short purse gets the general text. Returning false keeps the caller
  // from touching FSeals.
  if (!outcome.Booked()) {
    Notify(member, kBookingFailed);
    return false;
  }
  if (const BookedBalance* balance = outcome.BalanceOf(member.account.number)) {
    SendBalance(FOutbox, member.session, *balance);
  }
  return true;
}

// The message is built from FSeals, so callers change the book first and call this afterwards; it
// serves stamping, clearing and expiry alike. The walk goes over sessions, not rooms, so an
// account with two entered sessions is announced for both, and one with none is passed over.
void RoomHall::TellSeal(int64_t account) {
  vr::ServerMessage message;
  message.mutable_user_seal()->set_user_id(static_cast<uint32_t>(account));
  message.mutable_user_seal()->set_seal_id(FSeals.SealOf(account, FOptions.nowSeconds()));
  for (auto& [session, member] : FSessions) {
    if (!member.entered || member.account.number != account) continue;
    LiveRoom* room = RoomOf(member);
    if (!room) continue;
    const std::vector<SessionId> audience = Audience(*room, &member, 0);
    if (!audience.empty()) FOutbox.Broadcast(audience, message);
  }
}

void RoomHall::Tick() {
  const int64_t now = FOptions.nowSeconds();
  if (now < FNextSealCheck) return;
  // A check at second 100 sets the next one to 101, so further calls within second 100 return at
  // the comparison above. The initial 0 lets the first call through.
  FNextSealCheck = now + kSealCheckSeconds;
  for (int64_t account : FSeals.TakeExpired(now)) TellSeal(account);
}

}  // namespace rooms
