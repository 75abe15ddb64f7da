// Gift bookings: 100 engines in one room send 10 gifts each at once, timed
// until every giver has its gift record; the rate of booked gifts, and the
// change of the sum of all coins and points (0 when nothing was made or
// lost). The service is the real program, started on kernel-given ports
// over a database of its own with 100 extra accounts and a gift list of its
// own.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_room_kit.h"
#include "bench_service_kit.h"
#include "common/digest.h"
#include "platform/chatkern/chatkernapi.h"
#include "service/store/store.h"

namespace {
using SteadyClock = std::chrono::steady_clock;
constexpr int kGivers = 100;
constexpr int kGiftsEach = 10;
constexpr int64_t kFirstAccount = 400000;
constexpr int kBoundMs = 120000;
// Must match the gift id in the list below.
constexpr int32_t kRose = 101;

const char kGifts[] = R"(<?xml version="1.0" encoding="utf-8"?>
<gifts><category id="1">
  <gift id="101" name="玫瑰" unit="朵" type="0" value="10" simple="1"/>
</category></gifts>
)";

class Service {
 public:
  // Prepares the accounts and the gift list, then starts the program on them. The inner block
  // closes this process's store before the service opens the same database file.
  bool Start() {
    {
      Store store(DatabasePath());
      const std::string digest = PasswordDigest(QStringLiteral("giver123")).toStdString();
      for (int i = 0; i < kGivers; ++i) {
        NewAccount account;
        account.account.number = kFirstAccount + i;
        account.account.name = "giver" + std::to_string(i);
        account.account.nickname = "送礼人" + std::to_string(i);
        account.account.coins = 100000000;
        account.passwordDigest = digest;
        store.CreateAccount(account);
      }
    }
    const QString gifts = FDir.filePath("GiftItem");
    QDir().mkpath(gifts);
    QFile list(gifts + "/gift.xml");
    if (!list.open(QIODevice::WriteOnly)) return false;
    list.write(kGifts);
    // Closing flushes the buffered text, so the list is complete on disk before the service
    // starts.
    list.close();
    return FProcess.Start(QString::fromStdString(DatabasePath()),
                          QStringLiteral("gift_folder = %1\n").arg(gifts));
  }
  uint16_t Port() const { return FProcess.RoomPort(); }
  std::string DatabasePath() const { return FDir.filePath("gifts.db").toStdString(); }

 private:
  // Declared before the process, so it is destroyed after it: the folder is removed only once the
  // process object is gone.
  QTemporaryDir FDir;
  benchservice::TServiceProcess FProcess;
};

// Kept on the heap, because the engine holds a pointer to the sink and the callback one to the
// giver; both must stay valid while the vector grows.
struct Giver {
  IClientEngine* engine = nullptr;
  roombench::CountingSink sink;
  uint32_t self = 0;
  int booked = 0;  // gift records of the own gifts
};

void BM_ThousandConcurrentGifts(benchmark::State& state) {
  Service service;
  if (!service.Start()) {
    state.SkipWithError("velora-service did not start");
    return;
  }
  const QByteArray digest = PasswordDigest(QStringLiteral("giver123")).toLatin1();
  std::vector<std::unique_ptr<Giver>> givers;
  for (int i = 0; i < kGivers; ++i) {
    auto giver = std::make_unique<Giver>();
    giver->self = static_cast<uint32_t>(kFirstAccount + i);
    giver->sink.onGiftRecord = [g = giver.get()](uint32_t sender) {
      // Records of gifts from other senders are left out, so the count reaches 10 only through
      // this giver's own gifts.
      if (sender == g->self) ++g->booked;
    };
    CreateClientEngine(&giver->engine);
    giver->engine->SetSink(&giver->sink);
    giver->engine->AddServer(roombench::Loopback());
    giver->engine->EnterRoom(1001, giver->self, "", digest.constData(), service.Port(), 0, 0);
    givers.push_back(std::move(giver));
  }
  // Gifts start only when all engines are in the room; otherwise a receiver could still be absent.
  const bool entered = roombench::RunUntil(
      [&] {
        for (const auto& g : givers)
          if (!g->sink.entered) return false;
        return true;
      },
      kBoundMs);
  if (!entered) {
    state.SkipWithError("not every engine entered");
    return;
  }
  // The condition never holds, so this runs for the full 1,000 ms.
  roombench::RunUntil([] { return false; }, 1000);  // the enter lines settle

  // The temporary store is closed again at the end of this statement, before any gift is sent.
  const int64_t sumBefore = Store(service.DatabasePath()).TotalValue().Sum();
  double elapsedMs = 0;
  int rounds = 0;
  for (auto _ : state) {
    // Counts start afresh each round, since the wait below compares them with the gifts of a
    // single round.
    for (const auto& g : givers) g->booked = 0;
    const auto start = SteadyClock::now();
    for (int gift = 0; gift < kGiftsEach; ++gift) {
      for (int i = 0; i < kGivers; ++i) {
        // The receiver moves on by one with each gift: giver 0 sends to 400001, then 400002, and
        // giver 99 wraps round to 400000. The offset runs from 1 to 10, so nobody gives to
        // themselves; with 100 gifts each, the last offset would be 100 and hit the giver.
        const auto to = static_cast<uint32_t>(kFirstAccount + (i + 1 + gift) % kGivers);
        givers[i]->engine->GiveGift(to, kRose, 1 + i % 7, "", 0);
      }
    }
    // The clock keeps running until the slowest giver has all its records, so a round's time
    // covers booking and not just sending.
    const bool done = roombench::RunUntil(
        [&] {
          for (const auto& g : givers)
            if (g->booked < kGiftsEach) return false;
          return true;
        },
        kBoundMs);
    if (!done) state.SkipWithError("not every gift was booked");
    elapsedMs += std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
    ++rounds;
  }
  const int64_t sumAfter = Store(service.DatabasePath()).TotalValue().Sum();
  state.counters["gifts_booked_per_s"] =
      static_cast<double>(rounds * kGivers * kGiftsEach) / (elapsedMs / 1000.0);
  // One round is 100 * 10 = 1,000 gifts, so the time per round is the time per 1,000; changing
  // either constant breaks that.
  state.counters["ms_per_1000_gifts"] = elapsedMs / rounds;
  state.counters["value_sum_change"] = static_cast<double>(sumAfter - sumBefore);
  // The engines are released while their sinks and the service still exist, as both outlive this
  // loop.
  for (auto& g : givers) g->engine->ReleaseEngine();
}

BENCHMARK(BM_ThousandConcurrentGifts)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
