// The room service's hall takes well-formed protobuf messages from any
// client in any order. Three sessions enter a demo room with real
// credentials, then the input is read as a sequence of (session, length,
// message bytes) records and every message that parses is handed to the
// hall, as the transport would. Nothing may crash, whatever the order.
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <cstdint>
#include <memory>
#include <string>

#include "common/digest.h"
#include "common/ticks.h"
#include "room.pb.h"
#include "service/log.h"
#include "service/rooms/roomhall.h"
#include "service/store/store.h"

namespace {

namespace vr = velora::room;

class EncodingOutbox : public rooms::RoomOutbox {
 public:
  void Send(rooms::SessionId, const vr::ServerMessage& message) override {
    FBytes = message.SerializeAsString();
  }
  void Broadcast(const std::vector<rooms::SessionId>&, const vr::ServerMessage& message) override {
    FBytes = message.SerializeAsString();
  }
  void Disconnect(rooms::SessionId) override {}

 private:
  std::string FBytes;
};

Store& SharedStore() {
  static const std::string path = [] {
    std::string folder = QDir::tempPath().toStdString() + "/velora-fuzz-roomhall-XXXXXX";
    return std::string(mkdtemp(folder.data())) + "/rooms.db";
  }();
  static Store store(path);
  return store;
}

vr::ClientMessage EnterAs(uint32_t userId, const char* password) {
  vr::ClientMessage message;
  vr::EnterRequest* enter = message.mutable_enter();
  enter->set_room_id(1001);
  enter->set_user_id(userId);
  enter->set_login_digest(PasswordDigest(QString::fromLatin1(password)).toStdString());
  return message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    servicelog::SetSink([](servicelog::Level, const std::string&) {});
    return true;
  }();
  (void)quiet;
  ManualClock clock(1000);
  EncodingOutbox outbox;
  rooms::HallOptions options;
  options.clock = &clock;
  options.nowSeconds = [] { return int64_t{1800000000}; };
  rooms::RoomHall hall(SharedStore(), outbox, options);

  const struct {
    uint32_t id;
    const char* password;
  } members[] = {{10000, "admin123"}, {10001, "owner123"}, {10005, "alice123"}};
  for (rooms::SessionId s = 1; s <= 3; ++s) {
    hall.Connected(s, 0x0100007F);
    hall.Received(s, EnterAs(members[s - 1].id, members[s - 1].password));
  }

  size_t pos = 0;
  while (pos + 2 <= size) {
    const rooms::SessionId session = 1 + data[pos] % 4;  // 4: never entered
    const size_t length = data[pos + 1];
    pos += 2;
    if (length > size - pos) break;
    vr::ClientMessage message;
    if (message.ParseFromArray(data + pos, static_cast<int>(length)) &&
        message.body_case() != vr::ClientMessage::BODY_NOT_SET) {
      if (session == 4 && hall.SessionCount() < 4) hall.Connected(4, 0x0200007F);
      hall.Received(session, message);
    }
    pos += length;
    clock.Advance(137);
  }
  for (rooms::SessionId s = 1; s <= 4; ++s) hall.Disconnected(s);
  return 0;
}
