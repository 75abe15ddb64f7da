#pragma once
// The room hall driven directly, with a set clock, a recording outbox and
// a recording media relay, over a store in a temporary folder.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/digest.h"
#include "common/gbk.h"
#include "common/ticks.h"
#include "service/rooms/roomhall.h"

namespace halltest {

namespace vr = velora::room;
using rooms::SessionId;

class RecordingOutbox : public rooms::RoomOutbox {
 public:
  std::map<SessionId, std::vector<vr::ServerMessage>> received;
  std::vector<SessionId> disconnected;

  void Send(SessionId session, const vr::ServerMessage& message) override {
    received[session].push_back(message);
  }
  void Broadcast(const std::vector<SessionId>& sessions,
                 const vr::ServerMessage& message) override {
    for (SessionId session : sessions) received[session].push_back(message);
  }
  void Disconnect(SessionId session) override { disconnected.push_back(session); }
};

// What the hall tells the media relay, kept as the relay keeps it.
class RecordingAdmission : public media::MediaAdmission {
 public:
  struct Stream {
    bool restricted = false;
    std::set<uint32_t> allowed;
  };
  std::map<std::pair<int64_t, uint32_t>, mediarelay::Secret> members;
  std::map<std::pair<int64_t, uint32_t>, Stream> streams;

  void AddMember(int64_t room, uint32_t user, const mediarelay::Secret& secret) override {
    members[{room, user}] = secret;
  }
  void RemoveMember(int64_t room, uint32_t user) override {
    members.erase({room, user});
    for (auto& [key, stream] : streams) {
      if (key.first == room) stream.allowed.erase(user);
    }
  }
  void OpenStream(int64_t room, uint32_t publisher, bool restricted) override {
    Stream& stream = streams[{room, publisher}];
    if (stream.restricted != restricted) stream = Stream{restricted, {}};
  }
  void CloseStream(int64_t room, uint32_t publisher) override { streams.erase({room, publisher}); }
  void AllowViewer(int64_t room, uint32_t publisher, uint32_t viewer) override {
    const auto found = streams.find({room, publisher});
    if (found != streams.end()) found->second.allowed.insert(viewer);
  }
  void DisallowViewer(int64_t room, uint32_t publisher, uint32_t viewer) override {
    const auto found = streams.find({room, publisher});
    if (found != streams.end()) found->second.allowed.erase(viewer);
  }

  // Whether the relay would take the viewer's hello for the stream.
  bool Admits(int64_t room, uint32_t publisher, uint32_t viewer) const {
    const auto found = streams.find({room, publisher});
    if (found == streams.end() || !members.count({room, viewer})) return false;
    return !found->second.restricted || viewer == publisher ||
           found->second.allowed.count(viewer) != 0;
  }
};

inline constexpr uint32_t kRelayAddress = 0x0A00000A;  // as the notices carry it
inline constexpr uint32_t kRelaySecondAddress = 0x0B00000B;
inline constexpr uint16_t kRelayPort = 10087;

inline QString NoticeText(const vr::ServerMessage& message) {
  return gbk::decode(QByteArray::fromStdString(message.notice().text()));
}

class RoomHallTest : public ::testing::Test {
 protected:
  void SetUp() override { Open("hall.db"); }

  // A new hall over a new store of that file name, with nobody in it.
  void Open(const QString& file) {
    FHall.reset();
    FOutbox.received.clear();
    FOutbox.disconnected.clear();
    FStore = std::make_unique<Store>(FDir.filePath(file).toStdString());
    rooms::HallOptions options;
    options.clock = &FClock;
    options.nowSeconds = [this] { return FSeconds; };
    options.media = &FMedia;
    options.mediaEndpoint = {kRelayAddress, kRelaySecondAddress, kRelayPort};
    FMedia = RecordingAdmission{};
    Configure(options);
    FHall = std::make_unique<rooms::RoomHall>(*FStore, FOutbox, options);
  }

  // A test's own options for the hall it opens.
  virtual void Configure(rooms::HallOptions&) {}

  // A new account of the site role and VIP kind, with the password "pw".
  uint32_t MakeAccount(int role, int vipKind) {
    NewAccount made;
    made.account.name = "user" + std::to_string(++FMade);
    made.account.nickname = made.account.name;
    made.account.role = role;
    made.account.vipKind = vipKind;
    made.passwordDigest = PasswordDigest("pw").toStdString();
    return static_cast<uint32_t>(FStore->CreateAccount(made));
  }

  // Connects and enters; the session's number is the account's.
  SessionId Enter(uint32_t user, const char* password, uint32_t room = 1001, bool hidden = false) {
    const SessionId session = user;
    FHall->Connected(session, 0x0100007F);
    vr::ClientMessage message;
    vr::EnterRequest* enter = message.mutable_enter();
    enter->set_room_id(room);
    enter->set_user_id(user);
    enter->set_hidden(hidden);
    enter->set_login_digest(PasswordDigest(QString::fromLatin1(password)).toStdString());
    FHall->Received(session, message);
    return session;
  }

  void Say(SessionId from, const QString& text, uint32_t to = 0, bool whisper = false) {
    vr::ClientMessage message;
    message.mutable_chat()->set_to_user_id(to);
    message.mutable_chat()->set_whisper(whisper);
    message.mutable_chat()->set_html(gbk::encode(text).toStdString());
    FHall->Received(from, message);
  }

  void Shake(SessionId from, uint32_t target) {
    vr::ClientMessage message;
    message.mutable_shake()->set_user_id(target);
    FHall->Received(from, message);
  }

  // Chat lines the session received, as their texts.
  QStringList Lines(SessionId session) {
    QStringList lines;
    for (const vr::ServerMessage& m : FOutbox.received[session]) {
      if (m.has_chat()) lines << gbk::decode(QByteArray::fromStdString(m.chat().html()));
    }
    return lines;
  }

  // The last system notice the session received, or empty.
  QString LastNotice(SessionId session) {
    QString last;
    for (const vr::ServerMessage& m : FOutbox.received[session]) {
      if (m.has_notice() && m.notice().kind() == vr::NOTICE_SYSTEM) last = NoticeText(m);
    }
    return last;
  }

  QTemporaryDir FDir;
  int FMade = 0;
  ManualClock FClock{50000};
  int64_t FSeconds = 1700000000;
  std::unique_ptr<Store> FStore;
  RecordingOutbox FOutbox;
  RecordingAdmission FMedia;
  std::unique_ptr<rooms::RoomHall> FHall;
};

}  // namespace halltest
