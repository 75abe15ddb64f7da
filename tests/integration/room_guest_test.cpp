// The guest's ten seconds through real engines against the service's rooms
// server on loopback, whose clock the test sets.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>

#include "common/ticks.h"
#include "room_testkit.h"
#include "service/rooms/roomservice.h"
#include "service/store/store.h"

using namespace roomtest;

namespace {

// Set by the test, read by the server's thread.
class SharedClock : public Clock {
 public:
  uint32_t Now() const override { return FNow.load(); }
  void Set(uint32_t tick) { FNow.store(tick); }

 private:
  std::atomic<uint32_t> FNow{0};
};

constexpr DemoUser kGuest{90001, "guest123"};

// Waits for either answer to the entry, so a refused entry ends the wait at once; only a success
// makes it return true.
bool Entered(Client& client, uint16_t port, DemoUser user) {
  client.StartEnter(port, user, kPlainRoom);
  return WaitFor([&] {
           return client.sink.Has("OnEnterSuccess") || client.sink.Has("OnEnterFailed");
         }) &&
         client.sink.Has("OnEnterSuccess");
}

void Say(Client& client, const QString& text) {
  client.engine->SendChatText(0, "", 0, 0, Gbk(text).constData());
}

TEST(RoomGuestWait, AGuestSpeaksTenThousandMillisecondsAfterEntryAndNotBefore) {
  QTemporaryDir dir;
  Store store(dir.filePath("velora.db").toStdString());
  SharedClock clock;
  // Set before the service starts, so both entries below happen at tick 100000 and the ten seconds
  // end at 110000.
  clock.Set(100000);
  rooms::RoomServiceOptions options;
  options.hall.clock = &clock;
  rooms::RoomService service(store, options);
  // Port 0 lets the system pick a free port, which Port() then tells the clients.
  ASSERT_TRUE(service.Start("127.0.0.1", 0));

  Client owner, guest;
  ASSERT_TRUE(Entered(owner, service.Port(), kOwner));
  ASSERT_TRUE(Entered(guest, service.Port(), kGuest));
  ASSERT_EQ(guest.engine->GetMyInfo()->Role(), 0);

  clock.Set(100000 + 9999);
  Say(guest, QStringLiteral("太早了"));
  // The refusal must be in before the clock moves on. Otherwise the server might judge the early
  // line at 110000 and let it pass.
  ASSERT_TRUE(
      WaitFor([&] { return guest.sink.LineWith(QStringLiteral("游客进房间十秒后才能发言!")); }));
  clock.Set(100000 + 10000);
  Say(guest, QStringLiteral("正好十秒"));
  ASSERT_TRUE(WaitFor([&] { return owner.sink.LineWith(QStringLiteral("正好十秒")) != nullptr; }));
  EXPECT_EQ(owner.sink.LineWith(QStringLiteral("太早了")), nullptr);
  int refusals = 0;
  for (const Event& e : guest.sink.Named("OnShowMessage")) {
    refusals += e.Arg(0).contains(QStringLiteral("十秒后才能发言")) ? 1 : 0;
  }
  // One refusal for two lines: the line at 109999 was turned down, the one at 110000 was not.
  EXPECT_EQ(refusals, 1);
}

}  // namespace
