// The room hall: colour words relayed with both users' records, loudspeaker
// lines charged and sent to every room of the service, and the tickers of
// the service's announcements.

#include <QString>

#include "common/loudspeaker.h"
#include "service/log.h"
#include "service/rooms/chathtmlcleaner.h"
#include "service/rooms/hallhelpers.h"
#include "service/rooms/roomhall.h"
#include "service/rooms/roomtexts.h"
#include "service/store/coinbooking.h"

namespace rooms {

namespace vr = velora::room;
using namespace hall;

namespace {

// The message as typed is at most 200 bytes; its FONT element and emotion
// codes add some. More than this no honest client sends.
constexpr size_t kMaxLoudspeakerHtmlBytes = 1024;

}  // namespace

void RoomHall::RelayColorWord(Member& member, LiveRoom& room, const Member* target,
                              const std::string& code) {
  if (!room.record.switches.AllowColorWord()) return Notify(member, texts::kNoColorWord);
  member.lastChatTick = Now();
  member.hasChatted = true;
  vr::ServerMessage message;
  vr::ColorWordLine* line = message.mutable_color_word();
  *line->mutable_from() = UserOf(member);
  if (target) *line->mutable_to() = UserOf(*target);
  line->set_text(code);
  // The sender sees the word too: sending it shows nothing by itself.
  FOutbox.Broadcast(Audience(room, nullptr, 0), message);
}

void RoomHall::SendLoudspeaker(Member& member, const vr::LoudspeakerRequest& request) {
  LiveRoom& room = *RoomOf(member);
  if (!rights::MaySendLoudspeaker(static_cast<uint16_t>(member.account.vipKind))) {
    return Notify(member, texts::kVipOnly);
  }
  if (request.html().size() > kMaxLoudspeakerHtmlBytes) return Notify(member, texts::kTooLong);
  // Every room shows it: cleaned as chat lines are. Nothing left to show
  // costs nothing.
  const std::string html = CleanChatHtml(request.html());
  if (Trimmed(html).empty()) return;
  const int64_t price = LoudspeakerCost(request.world());
  CoinBooking booking;
  booking.kind = BookingKind::Loudspeaker;
  booking.memo = request.world() ? "world loudspeaker" : "loudspeaker";
  booking.atSeconds = FOptions.nowSeconds();
  booking.Add(member.account.number, -price);
  const BookingOutcome outcome = FStore.Book(booking);
  if (outcome.status == BookingOutcome::Status::NotEnoughCoins) {
    return Notify(member, QString::fromUtf8(texts::kLoudspeakerNoCoins).arg(price).toStdString());
  }
  if (!outcome.Booked()) return Notify(member, texts::kServerBusy);
  if (const BookedBalance* balance = outcome.BalanceOf(member.account.number)) {
    vr::ServerMessage message;
    message.mutable_balance()->set_coins(static_cast<int32_t>(balance->coins));
    message.mutable_balance()->set_points(static_cast<int32_t>(balance->points));
    FOutbox.Send(member.session, message);
  }
  vr::ServerMessage message;
  vr::LoudspeakerLine* line = message.mutable_loudspeaker();
  *line->mutable_from() = UserOf(member);
  line->set_html(html);
  line->set_world(request.world());
  line->set_room_id(static_cast<uint32_t>(room.record.number));
  line->set_room_name(ToWire(room.record.name));
  PublishToEveryRoom(message);
}

void RoomHall::PublishTicker(const std::string& html, int32_t amount) {
  vr::ServerMessage message;
  message.mutable_ticker()->set_text(html);
  message.mutable_ticker()->set_amount(amount);
  PublishToEveryRoom(message);
}

}  // namespace rooms
