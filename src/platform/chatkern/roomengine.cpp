/*
 * Runs a room session for the room window: it turns the window's calls into protobuf messages for
 * the connection and the server's messages into calls on the sink. EnterRoom stores the entry
 * request and starts connecting, OnConnected sends it, and an accepted result moves FState from
 * Entering to Entered; only then do other requests go out and room events come in. Handlers update
 * the kept records first and tell the sink afterwards, because the sink may query, re-enter or end
 * the engine from inside its call. Reference counting, with THold around the event calls, decides
 * when the engine dies.
 */
#include "platform/chatkern/roomengine.h"

#include <openssl/crypto.h>

#include <cstring>

#include "common/apppath.h"
#include "common/gbk.h"
#include "common/proto/roomswitchwire.h"

namespace chatkern {

namespace vr = velora::room;

namespace {

QString Text(const std::string& gbkBytes) {
  return gbk::decode(QByteArray(gbkBytes.data(), static_cast<qsizetype>(gbkBytes.size())));
}

// A null pointer becomes an empty string here, since constructing a std::string from null is
// undefined.
std::string Bytes(const char* zeroTerminated) { return zeroTerminated ? zeroTerminated : ""; }

// The texts go to the sink as zero-terminated GBK, valid during the call.
struct TGbk {
  explicit TGbk(const QString& text) : Bytes(gbk::encode(text)) {}
  // A TGbk made in a call's argument list lives until that whole expression ends, so the pointer
  // outlasts the call but must not be kept after it.
  operator const char*() const { return Bytes.constData(); }
  QByteArray Bytes;
};

QString UnreachableText() { return QStringLiteral("无法连接房间服务器，请稍后再试！"); }
QString LostText() { return QStringLiteral("与房间服务器的连接已断开，正在重新连接..."); }

// Keeps the engine alive while a sink call runs: the room may end the
// engine from inside any event.
class THold {
 public:
  explicit THold(IClientEngine* engine) : FEngine(engine) { FEngine->AddRef(); }
  // This may drop the last reference and delete the engine, so a method with a THold must touch no
  // member once the hold has gone out of scope.
  ~THold() { FEngine->Release(); }
  THold(const THold&) = delete;
  THold& operator=(const THold&) = delete;

 private:
  IClientEngine* FEngine;
};

}  // namespace

// The handlers capture a bare this and hold no reference; the Detach in the destructor is what
// stops them from reaching an engine that is gone.
TRoomEngine::TRoomEngine(TRoomTimings timings)
    : FConnection(
          new TRoomConnection({
                                  [this] { OnConnected(); },
                                  [this] { OnUnreachable(); },
                                  [this](const vr::ServerMessage& message) { OnMessage(message); },
                                  [this] { OnLost(); },
                              },
                              timings)),
      FLines(AppPath()) {}

TRoomEngine::~TRoomEngine() {
  SetSink(nullptr);
  // The engine can die inside one of the connection's own handlers, when a THold lets go. Detach
  // therefore leaves the connection alive until the event loop frees it; a plain delete would
  // destroy it under its running code.
  FConnection->Detach();
}

uint32_t TRoomEngine::AddRef() { return ++FRefCount; }

uint32_t TRoomEngine::Release() {
  // The count is copied first because FRefCount no longer exists after the delete.
  const uint32_t left = --FRefCount;
  if (left == 0) delete this;
  return left;
}

// The new sink is referenced and stored before the old one is released, so whatever the old sink
// does in its Release already finds the engine on the new sink. Setting the same sink again
// changes no count.
void TRoomEngine::SetSink(IClientViewSink* sink) {
  if (sink == FSink) return;
  if (sink) sink->AddRef();
  IClientViewSink* old = FSink;
  FSink = sink;
  if (old) old->Release();
}

// Addresses are in network byte order and are tried in the order they were added. Open takes its
// own copy of the list, so it stays here for the next EnterRoom until ClearServers.
void TRoomEngine::AddServer(uint32_t ipv4) { FServers.push_back(ipv4); }

void TRoomEngine::ClearServers() { FServers.clear(); }

void TRoomEngine::EnterRoom(uint32_t roomId, uint32_t userId, const char* roomPassword,
                            const char* loginDigest, uint16_t port, uint8_t hidden,
                            uint32_t roomsEntered) {
  if (FEnded) return;
  // Closing first also invalidates an unreachable answer still queued from the previous attempt,
  // which would otherwise be reported against the new one.
  FConnection->Close();
  ForgetRoom();
  // The request is only filled here; it waits in FEnter until OnConnected sends it. Clear keeps
  // fields of an earlier entry from leaking into this one.
  FEnter.Clear();
  FEnter.set_room_id(roomId);
  FEnter.set_user_id(userId);
  FEnter.set_room_password(Bytes(roomPassword));
  FEnter.set_login_digest(Bytes(loginDigest));
  FEnter.set_hidden(hidden != 0);
  FEnter.set_rooms_entered(roomsEntered);
  FPort = port;
  FEndAnnounced = false;
  FState = State::Connecting;
  FConnection->Open(FServers, port);
}

void TRoomEngine::LeaveRoom() {
  // The farewell must go out before the connection closes and FState changes, because Send drops
  // messages in any state but Entered. An attempt that has not got that far is closed without a
  // leave message.
  if (FState == State::Entered) {
    vr::ClientMessage message;
    message.mutable_leave();
    Send(message);
  }
  FConnection->Close();
  FState = State::Idle;
  ForgetRoom();
}

// The gate for the window's requests: outside Entered they are dropped without an error, so
// callers get no sign that nothing was sent.
void TRoomEngine::Send(const vr::ClientMessage& message) {
  if (FState == State::Entered) FConnection->Send(message);
}

void TRoomEngine::SendChatText(uint32_t AUserIDTo, const char* ANickNameTo, uint8_t AIsStealthily,
                               uint8_t AIsAutoReply, const char* AHtml) {
  vr::ClientMessage message;
  vr::ChatRequest* chat = message.mutable_chat();
  chat->set_to_user_id(AUserIDTo);
  chat->set_to_nick(Bytes(ANickNameTo));
  chat->set_whisper(AIsStealthily != 0);
  chat->set_auto_reply(AIsAutoReply != 0);
  chat->set_html(Bytes(AHtml));
  Send(message);
}

// Writes a ticket for the given user's stream into the caller's buffer and returns its length, or
// 0 with the buffer untouched when not in a room, without a media secret, or when the buffer is
// null or too small.
int32_t TRoomEngine::GetMediaTicket(uint32_t streamUserId, uint8_t* buffer, int32_t size) {
  if (FState != State::Entered || !FMediaSecret || !buffer ||
      size < static_cast<int32_t>(mediarelay::kTicketBytes)) {
    return 0;
  }
  std::string ticket = mediarelay::EncodeTicket({streamUserId, FSelf.UserID(), *FMediaSecret});
  std::memcpy(buffer, ticket.data(), ticket.size());
  // The ticket was made from the media secret, so the temporary copy is wiped; unlike a memset on
  // a dying buffer, OPENSSL_cleanse is not optimised away.
  OPENSSL_cleanse(ticket.data(), ticket.size());
  return static_cast<int32_t>(mediarelay::kTicketBytes);
}

void TRoomEngine::ShakeUser(uint32_t userId) {
  vr::ClientMessage message;
  message.mutable_shake()->set_user_id(userId);
  Send(message);
}

void TRoomEngine::PlayDice(int32_t kind) {
  vr::ClientMessage message;
  message.mutable_dice()->set_kind(kind);
  Send(message);
}

void TRoomEngine::AddFavorite() {
  vr::ClientMessage message;
  // The request has no fields to fill; calling the mutable accessor is what marks it as present,
  // and without it the message would go out empty.
  message.mutable_favorite();
  Send(message);
}

void TRoomEngine::RequestMic(int32_t kind) {
  vr::ClientMessage message;
  message.mutable_mic_request()->set_kind(kind);
  Send(message);
}

void TRoomEngine::InviteToMic(int32_t kind, uint32_t userId) {
  vr::ClientMessage message;
  // Repeated calls of the mutable accessor return the same submessage, so both values land in one
  // invitation.
  message.mutable_mic_invite()->set_kind(kind);
  message.mutable_mic_invite()->set_user_id(userId);
  Send(message);
}

void TRoomEngine::LeaveMic() {
  vr::ClientMessage message;
  message.mutable_mic_leave();
  Send(message);
}

void TRoomEngine::DropFromMic(uint32_t userId) {
  vr::ClientMessage message;
  message.mutable_mic_drop()->set_user_id(userId);
  Send(message);
}

void TRoomEngine::ManageUser(int32_t action, uint32_t userId) {
  vr::ClientMessage message;
  message.mutable_manage()->set_action(action);
  message.mutable_manage()->set_user_id(userId);
  Send(message);
}

void TRoomEngine::MuteUser(uint32_t userId, int32_t kind, uint32_t durationMs, uint8_t mute) {
  vr::ClientMessage message;
  vr::MuteRequest* request = message.mutable_mute();
  request->set_user_id(userId);
  request->set_kind(kind);
  request->set_duration_ms(durationMs);
  request->set_mute(mute != 0);
  Send(message);
}

void TRoomEngine::AddTempManager(uint32_t userId) {
  vr::ClientMessage message;
  // Adding and removing managers share one request type, and only the op tells the three methods
  // apart.
  message.mutable_manager()->set_op(vr::ADD_TEMP_MANAGER);
  message.mutable_manager()->set_user_id(userId);
  Send(message);
}

void TRoomEngine::RemoveTempManager(uint32_t userId) {
  vr::ClientMessage message;
  message.mutable_manager()->set_op(vr::REMOVE_TEMP_MANAGER);
  message.mutable_manager()->set_user_id(userId);
  Send(message);
}

void TRoomEngine::AddRoomManager(uint32_t userId) {
  vr::ClientMessage message;
  message.mutable_manager()->set_op(vr::ADD_ROOM_MANAGER);
  message.mutable_manager()->set_user_id(userId);
  Send(message);
}

// The nickname is the room window's; the service knows its members.
void TRoomEngine::SealUser(uint32_t userId, int32_t sealKey, const char*) {
  vr::ClientMessage message;
  message.mutable_seal()->set_user_id(userId);
  message.mutable_seal()->set_seal_key(sealKey);
  Send(message);
}

void TRoomEngine::ClearSeal(uint32_t userId, const char*) {
  vr::ClientMessage message;
  message.mutable_clear_seal()->set_user_id(userId);
  Send(message);
}

void TRoomEngine::QueryUserIP(uint32_t userId) {
  vr::ClientMessage message;
  message.mutable_ip_query()->set_user_id(userId);
  Send(message);
}

void TRoomEngine::RequestPrivateVideo(uint32_t userId) {
  vr::ClientMessage message;
  // In a request or a stop the id names the owner of the video; in CutMicViewer and
  // AnswerPrivateVideo it names the viewer.
  message.mutable_private_video_request()->set_owner_id(userId);
  Send(message);
}

void TRoomEngine::CloseUserVideo(uint32_t userId) {
  vr::ClientMessage message;
  message.mutable_private_video_stop()->set_owner_id(userId);
  Send(message);
}

void TRoomEngine::CutMicViewer(uint32_t userId) {
  vr::ClientMessage message;
  message.mutable_mic_viewer_cut()->set_viewer_id(userId);
  Send(message);
}

void TRoomEngine::AnswerPrivateVideo(uint32_t userId, uint8_t agree) {
  vr::ClientMessage message;
  message.mutable_private_video_answer()->set_viewer_id(userId);
  message.mutable_private_video_answer()->set_agree(agree != 0);
  Send(message);
}

// User id 0 means that no entry has been accepted yet. ForgetRoom leaves FSelf alone, so after
// leaving, the last session's values stay readable until the next accepted entry replaces them;
// GetRoomInfo and GetRoomTexts use the same test.
const TRoomSelfInfo* TRoomEngine::GetMyInfo() { return FSelf.UserID() != 0 ? &FSelf : nullptr; }

// The pointer leads into FUsers and ends with the entry, when the user leaves or the room is
// forgotten; callers must not keep it across events.
const TRoomUserInfo* TRoomEngine::GetUserInfo(uint32_t userId) {
  const auto found = FUsers.find(userId);
  return found != FUsers.end() ? &found->second : nullptr;
}

const TRoomInfo* TRoomEngine::GetRoomInfo() { return FSelf.UserID() != 0 ? &FRoom : nullptr; }

const TRoomTexts* TRoomEngine::GetRoomTexts() { return FSelf.UserID() != 0 ? &FTexts : nullptr; }

void TRoomEngine::ReleaseEngine() {
  // After its creator has ended it, nothing may reach the room window,
  // even while others still hold the engine.
  FEnded = true;
  // FEnded is already set, so an EnterRoom called from here on, for example while the sink is
  // being released, does nothing.
  LeaveRoom();
  SetSink(nullptr);
  // This may delete the engine, so it has to stay the last step.
  Release();
}

void TRoomEngine::OnConnected() {
  FState = State::Entering;
  vr::ClientMessage message;
  *message.mutable_enter() = FEnter;
  // Goes straight to the connection, because the engine's own Send would drop it: the state is
  // Entering, not yet Entered.
  FConnection->Send(message);
}

void TRoomEngine::OnUnreachable() {
  // The state is settled before the sink hears of it. A sink that calls EnterRoom from
  // OnEnterFailed would otherwise have its new Connecting state overwritten with Idle.
  FState = State::Idle;
  THold hold(this);
  if (FSink) FSink->OnEnterFailed(TGbk(UnreachableText()));
}

void TRoomEngine::OnLost() {
  // The old state is needed below to tell a session lost inside the room, reported as a
  // disconnect, from one that ended before the entry was answered, reported as a failed entry.
  const State was = FState;
  FState = State::Idle;
  ForgetRoom();
  // After a refusal or a session end the sink already has its answer, and a second one would
  // contradict it.
  if (FEndAnnounced) return;
  THold hold(this);
  if (!FSink) return;
  if (was == State::Entered) {
    FSink->OnDisconnect(TGbk(LostText()), 1);
  } else {
    FSink->OnEnterFailed(TGbk(UnreachableText()));
  }
}

void TRoomEngine::ForgetRoom() {
  FUsers.clear();
  // Wiped before the reset, since a reset only marks the secret as absent and leaves its bytes in
  // memory.
  if (FMediaSecret) OPENSSL_cleanse(FMediaSecret->data(), FMediaSecret->size());
  FMediaSecret.reset();
}

void TRoomEngine::OnMessage(const vr::ServerMessage& message) {
  // One hold covers every handler called below, so those handlers take none of their own.
  THold hold(this);
  if (message.has_enter_result()) {
    // An entry result counts only while one is awaited; a late or repeated one is dropped and
    // cannot reset a running session.
    if (FState == State::Entering) HandleEnterResult(message.enter_result());
    return;
  }
  if (FState != State::Entered) return;
  switch (message.body_case()) {
    case vr::ServerMessage::kUserEntered:
      HandleUserEntered(message.user_entered().user());
      break;
    case vr::ServerMessage::kUserLeft:
      HandleUserLeft(message.user_left().user_id());
      break;
    case vr::ServerMessage::kChat:
      HandleChat(message.chat());
      break;
    case vr::ServerMessage::kNotice:
      HandleNotice(message.notice());
      break;
    case vr::ServerMessage::kShaken:
      if (FSink)
        FSink->OnShowMessage(TGbk(FLines.Shaken(PartyOf(message.shaken().from()))), 0,
                             CodeOf(TMessageKind::System));
      // FSink is tested again because the room may have ended the engine or changed the sink while
      // showing the line above.
      if (FSink) FSink->OnShake();
      break;
    case vr::ServerMessage::kMicState:
      HandleMicState(message.mic_state().user_id(), message.mic_state().mic_state());
      break;
    case vr::ServerMessage::kRole:
      HandleRole(message.role().user_id(), message.role().role());
      break;
    case vr::ServerMessage::kMuted:
      HandleMuted(message.muted().user_id(), message.muted().muted());
      break;
    case vr::ServerMessage::kUserIp:
      if (FSink) {
        const vr::UserIp& answer = message.user_ip();
        FSink->OnShowMessage(TGbk(TChatLineHtml::UserIp(PartyOf(answer.user()), answer.ip())), 0,
                             CodeOf(TMessageKind::System));
      }
      break;
    case vr::ServerMessage::kDetail:
      if (FSink) {
        const vr::UserDetail& d = message.detail();
        FSink->OnUserDetail(d.user_id(), d.points(), d.coins(), d.ip());
      }
      break;
    case vr::ServerMessage::kSessionEnd:
      HandleSessionEnd(message.session_end());
      break;
    case vr::ServerMessage::kVideoOpened:
      HandleVideoOpened(message.video_opened());
      break;
    case vr::ServerMessage::kVideoClosed:
      if (FSink) {
        FSink->OnVideoClose(message.video_closed().user_id(),
                            static_cast<uint16_t>(message.video_closed().slot()));
      }
      break;
    case vr::ServerMessage::kPrivateVideoAsked:
      if (FSink) {
        const TLineParty viewer = PartyOf(message.private_video_asked().viewer());
        FSink->OnShowMessage(TGbk(TChatLineHtml::PrivateVideoAsked(viewer)), 0,
                             CodeOf(TMessageKind::System));
      }
      break;
    case vr::ServerMessage::kMicViewer:
      HandleMicViewer(message.mic_viewer());
      break;
    case vr::ServerMessage::kUserSeal:
      if (FSink) FSink->OnUserSeal(message.user_seal().user_id(), message.user_seal().seal_id());
      break;
    case vr::ServerMessage::kRoomSettings:
      HandleRoomSettings(message.room_settings().room());
      break;
    case vr::ServerMessage::kUserRenamed:
      HandleUserRenamed(message.user_renamed());
      break;
    case vr::ServerMessage::kPrivateMicCut:
      if (FSink) {
        const vr::User& owner = message.private_mic_cut().owner();
        FSink->OnPrivateMicCut(owner.user_id(), owner.nick().c_str());
      }
      break;
    case vr::ServerMessage::kBalance:
      HandleBalance(message.balance());
      break;
    case vr::ServerMessage::kGiftShown:
      HandleGiftShown(message.gift_shown());
      break;
    case vr::ServerMessage::kGiftRecord:
      HandleGiftRecord(message.gift_record());
      break;
    case vr::ServerMessage::kColorWord:
      HandleColorWord(message.color_word());
      break;
    case vr::ServerMessage::kLoudspeaker:
      HandleLoudspeaker(message.loudspeaker());
      break;
    case vr::ServerMessage::kTicker:
      HandleTicker(message.ticker());
      break;
    // Kinds without a case, and a message with no body at all, are ignored without ending the
    // session.
    default:
      break;
  }
}

void TRoomEngine::HandleEnterResult(const vr::EnterResult& result) {
  if (!result.ok()) {
    FState = State::Idle;
    // Set before the sink call together with the state and the close, so that the sink can start a
    // new entry from OnEnterFailed without this code disturbing it afterwards.
    FEndAnnounced = true;  // the refusal is the whole answer
    FConnection->Close();
    // Texts from the server are GBK already and go on unchanged, without the decoding and encoding
    // that TGbk lines need.
    if (FSink) FSink->OnEnterFailed(result.reason().c_str());
    return;
  }
  const vr::User& self = result.self();
  // Starting from a fresh record keeps values of an earlier session out of any field not set
  // below.
  FSelf = TRoomSelfInfo{};
  FSelf.SetUserID(self.user_id());
  FSelf.SetNickName(Text(self.nick()));
  FSelf.SetFace(static_cast<int16_t>(self.face()));
  FSelf.SetCoins(result.coins());
  FSelf.SetPoints(result.points());
  FSelf.SetRole(static_cast<uint16_t>(self.role()));
  FSelf.SetVipKind(static_cast<uint16_t>(self.vip_kind()));
  FSelf.SetPrivateMic(static_cast<int16_t>(self.mic_state()));
  FSelf.SetIsMuted(self.muted());

  const vr::RoomSettings& room = result.room();
  ReadRoomSettings(room);

  FMediaSecret.reset();
  // A secret of any other length is treated as none: the entry still succeeds, but GetMediaTicket
  // returns 0 for the whole session.
  if (result.media_secret().size() == mediarelay::kSecretBytes) {
    mediarelay::Secret secret;
    std::memcpy(secret.data(), result.media_secret().data(), secret.size());
    FMediaSecret = secret;
  }

  // Has to precede OnEnterSuccess, because requests the room makes from inside that call would be
  // dropped in any other state. The self record and room settings are filled by then, so the
  // getters answer there too.
  FState = State::Entered;
  if (FSink) {
    FSink->OnEnterSuccess(room.name().c_str(), 0, room.room_id(), result.coins(), result.points(),
                          FSelf.Role(), 0);
    ShowRoomNote();
  }
}

TLineParty TRoomEngine::PartyOf(const vr::User& user) const {
  TLineParty party;
  party.UserID = user.user_id();
  party.NickName = Text(user.nick());
  party.Role = static_cast<uint16_t>(user.role());
  party.VipKind = static_cast<uint16_t>(user.vip_kind());
  party.Seal = user.seal_id();
  return party;
}

void TRoomEngine::HandleUserEntered(const vr::User& user) {
  TRoomUserInfo info{};
  info.SetUserID(user.user_id());
  info.SetNickName(Text(user.nick()));
  info.SetRole(static_cast<uint16_t>(user.role()));
  info.SetVipKind(static_cast<uint16_t>(user.vip_kind()));
  info.SetStarKind(static_cast<uint16_t>(user.star_kind()));
  // Stored before the sink is told, so GetUserInfo already finds the user inside OnUserEnter. A
  // repeated entry for the same id replaces the old record.
  FUsers[user.user_id()] = info;
  if (!FSink) return;
  FSink->OnUserEnter(user.user_id(), user.nick().c_str(), static_cast<int16_t>(user.face()),
                     static_cast<uint16_t>(user.role()), static_cast<uint16_t>(user.vip_kind()),
                     static_cast<uint16_t>(user.star_kind()),
                     static_cast<int16_t>(user.mic_state()), user.has_camera() ? 1 : 0,
                     user.hidden() ? 1 : 0, user.muted() ? 1 : 0, user.seal_id());
}

void TRoomEngine::HandleUserLeft(uint32_t userId) {
  // Inside OnUserLeave, GetUserInfo already returns null for this user, so the sink has to rely on
  // the id alone.
  FUsers.erase(userId);
  if (FSink) FSink->OnUserLeave(userId);
}

void TRoomEngine::HandleChat(const vr::ChatLine& line) {
  const TLineParty from = PartyOf(line.from());
  TLineParty to;
  to.UserID = line.to_user_id();
  to.NickName = Text(line.to_nick());
  to.Role = static_cast<uint16_t>(line.to_role());
  to.VipKind = static_cast<uint16_t>(line.to_vip_kind());
  // Id 0 stands for no addressee and must never match. With an own id of 7, a whisper to 7 is
  // shown as private chat and then reported through OnMessageToMe; the same line to 0 or 8 is not
  // reported.
  const bool toMe = to.UserID != 0 && to.UserID == FSelf.UserID();
  // An automatic reply says so, so that nobody takes it for the sender's words.
  const QString said =
      line.auto_reply() ? TChatLineHtml::AutoReplyMark() + Text(line.html()) : Text(line.html());
  const QString html = FLines.Chat(from, to, line.whisper(), toMe, said);
  if (!FSink) return;
  if (line.whisper()) {
    FSink->OnShowMessage(TGbk(html), 0, CodeOf(TMessageKind::PrivateChat));
  } else {
    FSink->OnShowMessage(TGbk(html), 1, CodeOf(TMessageKind::PublicChat));
  }
  // An automatic reply never asks for another: two users with replies on
  // would answer each other without end.
  if (toMe && !line.auto_reply() && FSink) {
    // The condition tests FSink once more because OnShowMessage may have led the room to drop it.
    FSink->OnMessageToMe(from.UserID, line.from().nick().c_str(), 0);
  }
}

void TRoomEngine::HandleNotice(const vr::Notice& notice) {
  if (!FSink) return;
  const TLineParty subject = PartyOf(notice.subject());
  switch (notice.kind()) {
    case vr::NOTICE_ENTER:
      FSink->OnShowMessage(
          TGbk(FLines.Entered(subject) + TChatLineHtml::EnterRebroadcastLink(subject.UserID)), 1,
          CodeOf(TMessageKind::EnterLeave));
      break;
    case vr::NOTICE_LEAVE:
      FSink->OnShowMessage(TGbk(FLines.Left(subject)), 1, CodeOf(TMessageKind::EnterLeave));
      break;
    case vr::NOTICE_GREETING: {
      const QString greeting = FLines.Greeting(Text(notice.text()));
      // A greeting that comes out empty shows nothing instead of a blank line.
      if (!greeting.isEmpty())
        FSink->OnShowMessage(TGbk(greeting), 0, CodeOf(TMessageKind::System));
      break;
    }
    case vr::NOTICE_DICE:
      FSink->OnShowMessage(TGbk(FLines.Dice(subject, notice.value())), 1,
                           CodeOf(TMessageKind::PublicChat));
      break;
    case vr::NOTICE_PUBLIC:
      FSink->OnShowMessage(TGbk(TChatLineHtml::System(Text(notice.text()))), 1,
                           CodeOf(TMessageKind::System));
      break;
    case vr::NOTICE_ROOM_NOTICE:
      FSink->OnShowMessage(TGbk(FLines.RoomNotice(subject, Text(notice.text()))), 1,
                           CodeOf(TMessageKind::System));
      break;
    case vr::NOTICE_SYSTEM_NOTICE:
      FSink->OnShowMessage(TGbk(Text(notice.text())), 1, CodeOf(TMessageKind::System));
      break;
    default:
      // Notice kinds without a case of their own still reach the user as a system line instead of
      // being lost.
      FSink->OnShowMessage(TGbk(TChatLineHtml::System(Text(notice.text()))), 0,
                           CodeOf(TMessageKind::System));
      break;
  }
}

void TRoomEngine::HandleMicState(uint32_t userId, int32_t micState) {
  // Only the own record is updated, as the entries HandleUserEntered makes carry no mic state; for
  // others the sink is the one told.
  if (userId == FSelf.UserID()) FSelf.SetPrivateMic(static_cast<int16_t>(micState));
  if (FSink) FSink->OnMicState(userId, 0, 0, 0, static_cast<int16_t>(micState));
}

void TRoomEngine::HandleRole(uint32_t userId, uint32_t role) {
  // A role can be held twice, in FUsers and in FSelf, and both must change or the getters would
  // disagree. An id found in neither is still passed to the sink.
  const auto found = FUsers.find(userId);
  if (found != FUsers.end()) found->second.SetRole(static_cast<uint16_t>(role));
  if (userId == FSelf.UserID()) FSelf.SetRole(static_cast<uint16_t>(role));
  if (FSink) FSink->OnUserRole(userId, static_cast<uint16_t>(role));
}

void TRoomEngine::HandleMuted(uint32_t userId, bool muted) {
  if (userId == FSelf.UserID()) FSelf.SetIsMuted(muted);
  if (FSink) FSink->OnUserMuted(userId, 0, muted ? 1 : 0);
}

void TRoomEngine::HandleVideoOpened(const vr::VideoOpened& opened) {
  if (!FSink) return;
  const vr::User& user = opened.user();
  // The first argument tells the sink whether the opened video is the user's own, judged by
  // comparing ids with FSelf.
  const bool own = user.user_id() == FSelf.UserID();
  FSink->OnVideoOpen(own ? 1 : 0, user.user_id(), user.nick().c_str(),
                     static_cast<uint16_t>(user.role()), static_cast<uint16_t>(user.vip_kind()),
                     static_cast<int16_t>(opened.mic_kind()), static_cast<uint16_t>(opened.slot()),
                     opened.address(), opened.second_address(),
                     static_cast<uint16_t>(opened.port()));
}

void TRoomEngine::HandleMicViewer(const vr::MicViewerChanged& changed) {
  if (!FSink) return;
  const vr::User& viewer = changed.viewer();
  FSink->OnMicViewer(viewer.user_id(), viewer.nick().c_str(),
                     static_cast<uint16_t>(viewer.vip_kind()),
                     static_cast<int16_t>(changed.extra()), static_cast<int16_t>(changed.kind()));
}

void TRoomEngine::HandleSessionEnd(const vr::SessionEnd& end) {
  FEndAnnounced = true;
  FState = State::Idle;
  // Closing and forgetting come before OnDisconnect: if the sink enters a room again from that
  // call, doing them later would tear down the new session. The end text stays valid, as it
  // belongs to the received message and not to the connection.
  FConnection->Close();
  ForgetRoom();
  if (FSink) FSink->OnDisconnect(end.text().c_str(), end.kind());
}

}  // namespace chatkern
