// The room hall: gifts, cheques and the points exchange. Each is one
// booking of the store: the giver's coins, the receivers' gains and a
// lucky prize move together or not at all. Prices and kinds come from the
// service's own catalogues; of a request only the gift's ID, the
// receiver, the quantity and the giver's words count, and each is checked.

#include <QString>
#include <algorithm>
#include <random>

#include "common/gbk.h"
#include "room/giftrules.h"
#include "service/rooms/hallhelpers.h"
#include "service/rooms/roomhall.h"
#include "service/rooms/roomtexts.h"

namespace rooms {

namespace vr = velora::room;
using namespace hall;

// One checked giving, filled by GiveGift or GiveCheque and carried out by BookGift. It holds plain
// pointers to members and to a catalogue entry, so it must not outlive the call. BookGift expects
// a gift and at least one receiver.
struct RoomHall::GiftGiving {
  const GiftPrice* gift = nullptr;
  std::vector<Member*> receivers;
  int32_t count = 1;
  int64_t unitPrice = 0;  // coins for one; a cheque's amount
  std::string message;    // GBK, cut to its limit
  bool world = false;
  int32_t target = 0;  // a group's code, 0 for one user
  BookingKind booking = BookingKind::Gift;
};

namespace {

std::string CutMessage(const std::string& gbkBytes) {
  const QByteArray bytes(gbkBytes.data(), static_cast<qsizetype>(gbkBytes.size()));
  return gbk::cutBytes(bytes, giftrules::kGiftMessageBytes).toStdString();
}

// Turns a refused booking into the giver's text. A full purse reads differently depending on whose
// it is: the giver's own or a receiver's. Booked and Empty are no refusals and fall through to the
// general text, which the caller does not use for them.
const char* RefusalText(const BookingOutcome& outcome, int64_t giver) {
  using Status = BookingOutcome::Status;
  switch (outcome.status) {
    case Status::NotEnoughCoins:
    case Status::NotEnoughPoints:
      return texts::kNotEnoughCoins;
    case Status::TooMany:
      return outcome.account == giver ? texts::kExchangeTooMany : texts::kReceiverFull;
    case Status::UnknownAccount:
      return texts::kNoSuchReceiver;
    case Status::Booked:
    case Status::Empty:
      break;
  }
  return texts::kNoSuchGift;
}

}  // namespace

double RoomHall::LuckyDraw() {
  // A draw supplied through the options replaces the random one, which makes the result
  // predictable where that is wanted.
  if (FOptions.luckyDraw) return FOptions.luckyDraw();
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  // The value is at least 0 and below 1.
  return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

// Finds the gift in the room or world catalogue, checks who may receive it, and hands the result
// to BookGift. A fairy gift goes to a group, any other gift to one member. Nothing is booked
// before all checks have passed.
void RoomHall::GiveGift(Member& giver, const vr::GiftRequest& request) {
  LiveRoom& room = *RoomOf(giver);
  const GiftPrices* catalogue = nullptr;
  // Without loaded catalogues every gift is unknown.
  if (FOptions.gifts) catalogue = request.world() ? &FOptions.gifts->world : &FOptions.gifts->room;
  const GiftPrice* gift = catalogue ? catalogue->Find(request.gift_id()) : nullptr;
  if (!gift) return Notify(giver, texts::kNoSuchGift);
  const auto kind = static_cast<TGiftKind>(gift->kind);
  // A cheque has its own request; the group gift is only the window's icon.
  if (kind == TGiftKind::Cheque || kind == TGiftKind::Group) {
    return Notify(giver, texts::kGiftNotGivenThisWay);
  }

  GiftGiving giving;
  giving.gift = gift;
  giving.unitPrice = gift->price;
  giving.message = CutMessage(request.message());
  giving.world = request.world();
  // The count of a group gift stays 1: each receiver gets one, and the request's own count is not
  // looked at.
  if (kind == TGiftKind::Fairy) {
    if (!giftrules::IsGiftTarget(request.target())) {
      return Notify(giver, texts::kGiftNotGivenThisWay);
    }
    giving.target = request.target();
    const auto target = static_cast<TGiftTarget>(request.target());
    const bool seesHidden = rights::MaySeeHiddenUsers(giver.role);
    for (const auto& [id, session] : room.members) {
      Member* member = Find(session);
      // The giver is no receiver of its own group gift, and hidden members are left out unless the
      // giver may see them; otherwise the number of receivers would give them away.
      if (!member || member == &giver || (member->hidden && !seesHidden)) continue;
      if (giftrules::InGiftTarget(target, member->role,
                                  static_cast<uint16_t>(member->account.vipKind),
                                  member->account.guest)) {
        giving.receivers.push_back(member);
      }
    }
    if (giving.receivers.empty()) return Notify(giver, texts::kNoGroupMembers);
  } else {
    // A group code on a gift for one user is refused rather than ignored.
    if (request.target() != 0) return Notify(giver, texts::kGiftNotGivenThisWay);
    if (request.count() < 1 || request.count() > giftrules::kMaxGiftCount) {
      return Notify(giver, texts::kBadGiftCount);
    }
    Member* receiver = MemberIn(room, request.to_user_id());
    // The same answer for a hidden and an absent receiver, as in Chat.
    if (!receiver || (receiver->hidden && !rights::MaySeeHiddenUsers(giver.role))) {
      return Notify(giver, texts::kNoSuchReceiver);
    }
    if (receiver == &giver) return Notify(giver, texts::kNoGiftToSelf);
    giving.count = request.count();
    giving.receivers.push_back(receiver);
  }
  BookGift(giver, room, giving);
}

// A cheque is a gift whose price the giver names. The catalogue entry only proves that the ID is a
// cheque; its listed price is not used. Only the room catalogue is searched.
void RoomHall::GiveCheque(Member& giver, const vr::ChequeRequest& request) {
  LiveRoom& room = *RoomOf(giver);
  const GiftPrice* gift = FOptions.gifts ? FOptions.gifts->room.Find(request.gift_id()) : nullptr;
  if (!gift) return Notify(giver, texts::kNoSuchGift);
  if (static_cast<TGiftKind>(gift->kind) != TGiftKind::Cheque) {
    return Notify(giver, texts::kGiftNotGivenThisWay);
  }
  if (!giftrules::ChequeAmountValid(request.amount())) return Notify(giver, texts::kChequeAmount);
  Member* receiver = MemberIn(room, request.to_user_id());
  if (!receiver || (receiver->hidden && !rights::MaySeeHiddenUsers(giver.role))) {
    return Notify(giver, texts::kNoSuchReceiver);
  }
  if (receiver == &giver) return Notify(giver, texts::kNoGiftToSelf);
  GiftGiving giving;
  giving.gift = gift;
  // The amount is in units of kCoinsPerWan coins. The count stays 1, so this product is the whole
  // cost.
  giving.unitPrice = request.amount() * giftrules::kCoinsPerWan;
  giving.receivers.push_back(receiver);
  giving.booking = BookingKind::Cheque;
  BookGift(giver, room, giving);
}

// Books the giving first and tells people afterwards, so a refused booking shows nothing to anyone
// but the giver. After it come the new balances, the records for both sides and the line for the
// room or for all rooms.
void RoomHall::BookGift(Member& giver, LiveRoom& room, const GiftGiving& giving) {
  const GiftPrice& gift = *giving.gift;
  const int64_t giverId = giver.account.number;
  // What each receiver's share costs; a share beyond any purse cannot be
  // paid, and refusing it here keeps the sums far from overflowing.
  const int64_t each = giving.unitPrice * giving.count;
  if (giving.unitPrice < 0 || each > kMaxCoins) return Notify(giver, texts::kNotEnoughCoins);
  // Three gifts at 100 to one user cost 300; a group gift at 100 to four members costs 400, with
  // 100 as each share.
  const int64_t total = each * static_cast<int64_t>(giving.receivers.size());
  if (total > kMaxCoins) return Notify(giver, texts::kNotEnoughCoins);
  const bool gainsCoins = giftrules::GainsCoins(gift.kind);
  int multiple = 0;
  if (static_cast<TGiftKind>(gift.kind) == TGiftKind::Lucky) {
    multiple = FOptions.luckyOdds.MultipleFor(LuckyDraw());
  }
  // The prize is reckoned from the price of one gift, not from the count: at price 100 and
  // multiple 5, a giving of three costs 300 and wins 500. With multiple 0 nothing is won.
  const int64_t won = multiple * gift.price;

  CoinBooking booking;
  booking.kind = won > 0 ? BookingKind::LuckyWin : giving.booking;
  booking.atSeconds = FOptions.nowSeconds();
  booking.memo = "gift " + std::to_string(gift.id) + " x" + std::to_string(giving.count) +
                 (giving.world ? " (world)" : "") + " in room " +
                 std::to_string(room.record.number);
  booking.Add(giverId, -total);
  // The prize is an entry of its own beside the cost, within the same booking.
  if (won > 0) booking.Add(giverId, won);
  for (const Member* receiver : giving.receivers) {
    // Each receiver gains its full share, as coins or as points depending on the gift's kind,
    // never both.
    booking.Add(receiver->account.number, gainsCoins ? each : 0, gainsCoins ? 0 : each);
  }
  const BookingOutcome outcome = FStore.Book(booking);
  // Empty is not treated as a refusal, so the records and the line below still go out.
  if (!outcome.Booked() && outcome.status != BookingOutcome::Status::Empty) {
    return Notify(giver, RefusalText(outcome, giverId));
  }
  TellBalances(outcome);

  // The statistics of both sides: one record per receiver.
  for (const Member* receiver : giving.receivers) {
    vr::ServerMessage message;
    vr::GiftRecord* record = message.mutable_gift_record();
    *record->mutable_from() = UserOf(giver);
    *record->mutable_to() = UserOf(*receiver);
    record->set_gift_id(gift.id);
    record->set_gift_kind(gift.kind);
    record->set_count(giving.count);
    record->set_gift_name(ToWire(gift.name));
    record->set_coins_spent(static_cast<int32_t>(each));
    record->set_gained(static_cast<int32_t>(each));
    FOutbox.Send(giver.session, message);
    FOutbox.Send(receiver->session, message);
  }

  vr::ServerMessage shown;
  vr::GiftShown* line = shown.mutable_gift_shown();
  *line->mutable_from() = UserOf(giver);
  // A group gift names no single receiver; its code and the number of receivers are sent instead.
  if (giving.target == 0) *line->mutable_to() = UserOf(*giving.receivers.front());
  line->set_target(giving.target);
  line->set_receivers(static_cast<int32_t>(giving.receivers.size()));
  line->set_gift_id(gift.id);
  line->set_gift_kind(gift.kind);
  line->set_count(giving.count);
  line->set_gift_name(ToWire(gift.name));
  line->set_coins(total);
  // Already GBK from CutMessage, so it is not converted as the names are.
  line->set_message(giving.message);
  line->set_world(giving.world);
  line->set_room_id(static_cast<uint32_t>(room.record.number));
  line->set_room_name(ToWire(room.record.name));
  line->set_won_coins(won);
  line->set_won_multiple(multiple);
  // Measured by what the giver spent in total, without the prize.
  line->set_ticker(total >= FOptions.giftTickerCoins);
  // A hidden giver or receiver stays hidden: the line then reaches only the
  // two sides and those who see hidden users, in this room alone.
  const Member* hiddenSide = giver.hidden ? &giver : nullptr;
  // When both sides are hidden the receiver counts as the hidden side, and the giver is then added
  // below as the other one.
  if (giving.target == 0 && giving.receivers.front()->hidden) hiddenSide = giving.receivers.front();
  if (hiddenSide) {
    std::vector<SessionId> audience = Audience(room, hiddenSide, 0);
    const SessionId other = hiddenSide == &giver && giving.target == 0
                                ? giving.receivers.front()->session
                                : giver.session;
    // The other side may be in the audience already and must not get the line twice.
    if (std::find(audience.begin(), audience.end(), other) == audience.end()) {
      audience.push_back(other);
    }
    FOutbox.Broadcast(audience, shown);
  } else if (giving.world) {
    PublishToEveryRoom(shown);
  } else {
    FOutbox.Broadcast(Audience(room, nullptr, 0), shown);
  }
}

// Swaps points for coins in one booking of the member's own account, after checking the VIP kind
// and the amount.
void RoomHall::ExchangePoints(Member& member, int32_t points) {
  if (!rights::MayExchangePoints(static_cast<uint16_t>(member.account.vipKind))) {
    return Notify(member, texts::kVipOnly);
  }
  // Read from the store rather than from the member's copy, which may be out of date. An account
  // that is not found holds 0 points.
  const std::optional<Account> account = FStore.FindAccount(member.account.number);
  const int64_t held = account ? account->points : 0;
  switch (giftrules::CheckExchange(points, held)) {
    case giftrules::ExchangeRefusal::Negative:
      return Notify(member, texts::kExchangeNegative);
    case giftrules::ExchangeRefusal::AbovePoints:
      return Notify(member, texts::kExchangeAbovePoints);
    case giftrules::ExchangeRefusal::BelowMinimum:
      return Notify(member, texts::kExchangeBelowMinimum);
    case giftrules::ExchangeRefusal::None:
      break;
  }
  const int64_t coins = giftrules::ExchangedCoins(points);
  CoinBooking booking;
  booking.kind = BookingKind::PointsExchange;
  booking.atSeconds = FOptions.nowSeconds();
  booking.memo = "points exchange";
  // Coins are added and points taken in the same entry, so neither can happen without the other.
  booking.Add(member.account.number, coins, -points);
  const BookingOutcome outcome = FStore.Book(booking);
  if (!outcome.Booked()) {
    // Points spent elsewhere since the check above.
    return Notify(member, outcome.status == BookingOutcome::Status::TooMany
                              ? texts::kExchangeTooMany
                              : texts::kExchangeAbovePoints);
  }
  TellBalances(outcome);
  // The first arg call fills the lowest-numbered placeholder, so the text must name the points
  // before the coins.
  Notify(member, QString::fromUtf8(texts::kExchanged)
                     .arg(points)
                     .arg(static_cast<qint64>(coins))
                     .toStdString());
}

// Goes through all sessions of the service, not just one room's, because the account may be
// entered elsewhere too. It also renews the member's copy of the balance, which Admit otherwise
// takes from the entry. Without a break, every session of the same account is told.
void RoomHall::TellBalances(const BookingOutcome& outcome) {
  for (const BookedBalance& balance : outcome.balances) {
    for (auto& [session, member] : FSessions) {
      if (!member.entered || member.account.number != balance.account) continue;
      member.account.coins = balance.coins;
      member.account.points = balance.points;
      vr::ServerMessage message;
      message.mutable_balance()->set_coins(static_cast<int32_t>(balance.coins));
      message.mutable_balance()->set_points(static_cast<int32_t>(balance.points));
      FOutbox.Send(session, message);
    }
  }
}

}  // namespace rooms
