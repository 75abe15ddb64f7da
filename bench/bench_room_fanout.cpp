// Fan-out: one public line to a room of 1,000 connected engines, timed
// until the last sink has shown it, and the service's memory per connected
// user. The service is the real program, started on kernel-given ports
// over a database of its own with 1,000 extra accounts.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_room_kit.h"
#include "bench_service_kit.h"
#include "common/digest.h"
#include "common/gbk.h"
#include "platform/chatkern/chatkernapi.h"
#include "service/store/store.h"

namespace {
using SteadyClock = std::chrono::steady_clock;
constexpr int kUsers = 1000;
// Listener i signs in as account 200000 + i, so the accounts run from 200000 to 200999. Start()
// creates this range and the benchmark enters with the same range.
constexpr int64_t kFirstAccount = 200000;
constexpr int kBoundMs = 60000;

class Service {
 public:
  bool Start() {
    const QString db = FDir.filePath("fanout.db");
    {
      // The store lives only inside this block. Its destructor has run before FProcess.Start, so
      // this process no longer has the database open when the service opens the same file.
      Store store(db.toStdString());
      // All accounts share one password, so its digest is worked out once, not a thousand times.
      const std::string digest = PasswordDigest(QStringLiteral("fan123")).toStdString();
      for (int i = 0; i < kUsers; ++i) {
        NewAccount account;
        account.account.number = kFirstAccount + i;
        account.account.name = "fan" + std::to_string(i);
        account.account.nickname = "听众" + std::to_string(i);
        account.passwordDigest = digest;
        store.CreateAccount(account);
      }
    }
    return FProcess.Start(db);
  }
  uint16_t Port() const { return FProcess.RoomPort(); }
  long ResidentKiB() const { return FProcess.ResidentKiB(); }

 private:
  // Declared before FProcess on purpose: members are destroyed in reverse order, so the service is
  // stopped before the directory holding its database is removed.
  QTemporaryDir FDir;
  benchservice::TServiceProcess FProcess;
};

// The engine is handed the address of sink, so a Listener must not move. That is why the vector
// holds unique_ptrs: it can grow without moving the sinks.
struct Listener {
  IClientEngine* engine = nullptr;
  roombench::CountingSink sink;
};

void BM_FanOutToThousandEngines(benchmark::State& state) {
  Service service;
  if (!service.Start()) {
    state.SkipWithError("velora-service did not start");
    return;
  }
  roombench::CountingSink speakerSink;
  IClientEngine* speaker = nullptr;
  CreateClientEngine(&speaker);
  speaker->SetSink(&speakerSink);
  const auto enter = [&](IClientEngine* engine, uint32_t user, const char* password) {
    const QByteArray digest = PasswordDigest(QString::fromLatin1(password)).toLatin1();
    engine->AddServer(roombench::Loopback());
    engine->EnterRoom(1001, user, "", digest.constData(), service.Port(), 0, 0);
  };
  enter(speaker, 10001, "owner123");
  if (!roombench::RunUntil([&] { return speakerSink.entered; }, kBoundMs)) {
    state.SkipWithError("the speaker did not enter");
    return;
  }
  // Read once the speaker is in, so the later difference counts the listeners alone.
  const long before = service.ResidentKiB();

  std::vector<std::unique_ptr<Listener>> listeners;
  for (int i = 0; i < kUsers; ++i) {
    auto listener = std::make_unique<Listener>();
    CreateClientEngine(&listener->engine);
    listener->engine->SetSink(&listener->sink);
    enter(listener->engine, static_cast<uint32_t>(kFirstAccount + i), "fan123");
    listeners.push_back(std::move(listener));
    // Runs at i = 9, 19, 29 and so on, and waits until every listener made so far has an answer. A
    // refusal counts as an answer, so one refused user does not hold the loop for the whole bound.
    if (i % 10 == 9) {  // a few at a time, as users come
      roombench::RunUntil(
          [&] {
            for (const auto& l : listeners) {
              if (!l->sink.entered && !l->sink.failed) return false;
            }
            return true;
          },
          kBoundMs);
    }
  }
  int entered = 0;
  int failed = 0;
  for (const auto& l : listeners) {
    entered += l->sink.entered ? 1 : 0;
    failed += l->sink.failed ? 1 : 0;
  }
  // The measured wait ends only at reached == kUsers, which needs every listener in the room, so a
  // partial crowd stops here.
  if (entered != kUsers) {
    std::fprintf(stderr, "entered %d, refused %d of %d\n", entered, failed, kUsers);
    for (const auto& l : listeners) {
      if (l->sink.failed) {
        std::fprintf(stderr, "first refusal: %s\n",
                     gbk::decode(l->sink.reason).toUtf8().constData());
        break;
      }
    }
    state.SkipWithError("not every engine entered");
    return;
  }
  // Let the enter lines settle before the measured line.
  roombench::RunUntil([] { return false; }, 2000);
  const long after = service.ResidentKiB();

  const QByteArray html("<FONT STYLE=\"font:10pt; color:#000000\">fan-out line</FONT>");
  double elapsedMs = 0;
  for (auto _ : state) {
    int reached = 0;
    for (const auto& l : listeners) {
      // Only lines with the marker text count, so a late enter line cannot pass for the measured
      // one. The callback is set anew in each iteration because reached is local to it.
      l->sink.onLine = [&reached](const char* text) {
        if (std::strstr(text, "fan-out line")) ++reached;
      };
    }
    const auto start = SteadyClock::now();
    speaker->SendChatText(0, "", 0, 0, html.constData());
    if (!roombench::RunUntil([&] { return reached == kUsers; }, kBoundMs)) {
      int lost = 0;
      for (const auto& l : listeners) lost += l->sink.disconnects;
      std::fprintf(stderr, "reached %d, lost connections %d\n", reached, lost);
      state.SkipWithError("the line did not reach every engine");
    }
    elapsedMs = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
  }
  state.counters["last_sink_ms"] = elapsedMs;
  // Growth spread over the listeners: 20000 KiB before and 30000 KiB after would give 10 KiB a
  // user.
  state.counters["service_KiB_per_user"] =
      static_cast<double>(after - before) / static_cast<double>(kUsers);
  state.counters["service_rss_KiB"] = static_cast<double>(after);
  // The engines go while their sinks still exist; listeners and speakerSink are destroyed only
  // when the function returns.
  for (auto& l : listeners) l->engine->ReleaseEngine();
  speaker->ReleaseEngine();
}

// One iteration, because the timed part is a single line and the counters describe that one send.
BENCHMARK(BM_FanOutToThousandEngines)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
