// The engine's gifts: the gift, cheque and exchange requests, the balance
// notices, the gift lines with their tickers, and the gift records of the
// statistics.

#include <algorithm>
#include <limits>

#include "common/gbk.h"
#include "platform/chatkern/roomengine.h"
#include "room/giftrules.h"

namespace chatkern {

namespace vr = velora::room;

namespace {

// Building a std::string from a null pointer is undefined, so null becomes an empty string.
std::string BytesOf(const char* zeroTerminated) { return zeroTerminated ? zeroTerminated : ""; }

QString TextOf(const std::string& gbkBytes) {
  return gbk::decode(QByteArray(gbkBytes.data(), static_cast<qsizetype>(gbkBytes.size())));
}

// Limits a value to the 32-bit range instead of letting it wrap: 3000000000 becomes 2147483647,
// where a plain cast would give -1294967296.
int32_t Clamped(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

void TRoomEngine::GiveGift(uint32_t userId, int32_t giftId, int32_t count, const char* message,
                           uint8_t world) {
  vr::ClientMessage request;
  vr::GiftRequest* gift = request.mutable_gift();
  // A group code arrives as a negative number in the user's place.
  const auto code = static_cast<int32_t>(userId);
  // The cast gives the signed reading of the same 32 bits, so 4294967293 is tested as -3. Exactly
  // one of target and to_user_id is set, depending on whether IsGiftTarget knows the code.
  if (giftrules::IsGiftTarget(code)) {
    gift->set_target(code);
  } else {
    gift->set_to_user_id(userId);
  }
  gift->set_gift_id(giftId);
  gift->set_count(count);
  gift->set_message(BytesOf(message));
  gift->set_world(world != 0);
  Send(request);
}

void TRoomEngine::GiveCheque(uint32_t userId, int32_t giftId, int32_t amount,
                             const char* nickName) {
  vr::ClientMessage request;
  vr::ChequeRequest* cheque = request.mutable_cheque();
  cheque->set_to_user_id(userId);
  cheque->set_gift_id(giftId);
  cheque->set_amount(amount);
  cheque->set_to_nick(BytesOf(nickName));
  Send(request);
}

void TRoomEngine::ExchangePoints(int32_t points) {
  vr::ClientMessage request;
  request.mutable_exchange()->set_points(points);
  Send(request);
}

void TRoomEngine::HandleBalance(const vr::Balance& balance) {
  // The record is set before the sink is told and also when there is no sink, so it is current by
  // the time the callback runs.
  FSelf.SetCoins(balance.coins());
  FSelf.SetPoints(balance.points());
  if (FSink) FSink->OnBalance(balance.coins(), balance.points());
}

// Builds the gift line in three stages: copy and decode the notice, ask the sink for what only the
// room can answer (the top gift and the unit), then show the line and, if the notice asks for it,
// the ticker. Each stage can lose the sink, hence the repeated tests.
void TRoomEngine::HandleGiftShown(const vr::GiftShown& shown) {
  if (!FSink) return;
  TGiftLine gift;
  gift.From = PartyOf(shown.from());
  // Without a receiver To keeps its default value; Target and Receivers are copied in either case.
  if (shown.has_to()) gift.To = PartyOf(shown.to());
  gift.Target = shown.target();
  gift.Receivers = shown.receivers();
  gift.GiftID = shown.gift_id();
  gift.GiftKind = shown.gift_kind();
  gift.Count = shown.count();
  gift.GiftName = TextOf(shown.gift_name());
  gift.Message = TextOf(shown.message());
  gift.Coins = shown.coins();
  gift.World = shown.world();
  gift.RoomID = shown.room_id();
  gift.RoomName = TextOf(shown.room_name());
  gift.WonCoins = shown.won_coins();
  gift.WonMultiple = shown.won_multiple();
  gift.Top = FSink->QueryTopGift(gift.GiftID);
  if (!FSink) return;  // the room may end the engine from inside any call
  const char* unit = FSink->QueryGiftUnit(gift.GiftID);
  // The unit is copied into a QString at once, so the sink's pointer is not needed after this
  // line; null gives an empty unit.
  gift.Unit = unit ? gbk::decode(QByteArray(unit)) : QString();
  if (!FSink) return;
  FSink->OnShowMessage(
      gbk::encode(FLines.Gift(gift) + TChatLineHtml::GiftRebroadcastLink(gift)).constData(), 1,
      CodeOf(TMessageKind::Gift));
  // OnShowMessage may have cleared the sink, so it is tested once more before the ticker.
  if (shown.ticker() && FSink) {
    FSink->OnTicker(gbk::encode(TChatLineHtml::GiftTicker(gift)).constData(), Clamped(gift.Coins));
  }
}

// Passes the record straight through: names stay in the received bytes and nothing is kept in the
// engine.
void TRoomEngine::HandleGiftRecord(const vr::GiftRecord& record) {
  if (!FSink) return;
  FSink->OnGiftRecord(record.from().user_id(), record.to().user_id(), record.from().nick().c_str(),
                      record.to().nick().c_str(), record.gift_id(), record.gift_kind(),
                      record.count(), record.gift_name().c_str(), record.coins_spent(),
                      record.gained());
}

}  // namespace chatkern
