// The engine's decorations of a room: colour words with both users'
// records, loudspeaker lines from every room, the tickers and the room note.

#include "common/gbk.h"
#include "platform/chatkern/roomengine.h"

namespace chatkern {

namespace vr = velora::room;

namespace {

// Takes the length from the string, so the bytes need no terminating zero.
QString Text(const std::string& gbkBytes) {
  return gbk::decode(QByteArray(gbkBytes.data(), static_cast<qsizetype>(gbkBytes.size())));
}

}  // namespace

void TRoomEngine::SendLoudspeaker(const char* html, uint8_t world) {
  vr::ClientMessage message;
  message.mutable_loudspeaker()->set_html(html ? html : "");
  message.mutable_loudspeaker()->set_world(world != 0);
  Send(message);
}

// Nicknames and text go to the sink as the bytes received, without decoding, because nothing is
// built around them here.
void TRoomEngine::HandleColorWord(const vr::ColorWordLine& line) {
  if (!FSink) return;
  const vr::User& from = line.from();
  const vr::User& to = line.to();  // an unset receiver reads as everyone (0)
  // Without a receiver the last argument is -1 instead of the default User's seal id, so the sink
  // can tell the two cases apart.
  FSink->OnColorWord(from.nick().c_str(), to.nick().c_str(), line.text().c_str(), from.user_id(),
                     to.user_id(), static_cast<uint16_t>(from.role()),
                     static_cast<uint16_t>(from.vip_kind()), static_cast<uint16_t>(to.role()),
                     static_cast<uint16_t>(to.vip_kind()), from.seal_id(),
                     line.has_to() ? to.seal_id() : -1);
}

void TRoomEngine::HandleLoudspeaker(const vr::LoudspeakerLine& line) {
  if (!FSink) return;
  const QString html = FLines.Loudspeaker(PartyOf(line.from()), Text(line.room_name()),
                                          line.world(), Text(line.html()));
  // The encoded bytes are a temporary that lives until this call returns; a sink that needs the
  // text later must copy it.
  FSink->OnLoudspeaker(gbk::encode(html).constData());
}

void TRoomEngine::HandleTicker(const vr::Ticker& ticker) {
  if (FSink) FSink->OnTicker(ticker.text().c_str(), ticker.amount());
}

void TRoomEngine::ShowRoomNote() {
  const QString note = RoomNoteHtml(FTexts);
  // Blank notices raise no event here, whereas HandleRoomSettings passes an empty note on, so that
  // notices just removed also vanish from view.
  if (FSink && !note.isEmpty()) FSink->OnRoomNote(gbk::encode(note).constData());
}

}  // namespace chatkern
