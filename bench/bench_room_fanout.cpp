// Fan-out: one public line to a room of 1,000 connected engines, timed
// until the last sink has shown it, and the service's memory per connected
// user. The service is the real program, started on kernel-given ports
// over a database of its own with 1,000 extra accounts.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_room_kit.h"
#include "common/digest.h"
#include "common/gbk.h"
#include "platform/chatkern/chatkernapi.h"
#include "service/store/store.h"

namespace {
using SteadyClock = std::chrono::steady_clock;
constexpr int kUsers = 1000;
constexpr int64_t kFirstAccount = 200000;
constexpr int kBoundMs = 60000;

// VmRSS of a process in KiB, 0 when unreadable.
long ResidentKiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  }
  return 0;
}

class Service {
 public:
  bool Start() {
    const QString db = FDir.filePath("fanout.db");
    {
      Store store(db.toStdString());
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
    QFile config(FDir.filePath("service.conf"));
    if (!config.open(QIODevice::WriteOnly)) return false;
    // The crowd comes from one address.
    config.write(QStringLiteral("lobby_port = 0\nroom_port = 0\nweb_port = 0\n"
                                "sessions_per_address = 5000\ndatabase = %1\n")
                     .arg(db)
                     .toUtf8());
    config.close();
    FProcess.setProgram(QStringLiteral(VELORA_SERVICE_PROGRAM));
    FProcess.setArguments({QStringLiteral("--config"), config.fileName()});
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start();
    QByteArray out;
    while (!out.contains('\n') && FProcess.waitForReadyRead(15000))
      out += FProcess.readAllStandardOutput();
    const qsizetype at = out.indexOf("rooms=");
    if (at < 0) return false;
    FPort = static_cast<uint16_t>(out.mid(at + 6).split(' ').first().trimmed().toUInt());
    return FPort != 0;
  }
  ~Service() {
    FProcess.terminate();
    FProcess.waitForFinished(10000);
  }
  uint16_t Port() const { return FPort; }
  long ResidentKiB() const { return ::ResidentKiB(FProcess.processId()); }

 private:
  QTemporaryDir FDir;
  QProcess FProcess;
  uint16_t FPort = 0;
};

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
  const long before = service.ResidentKiB();

  std::vector<std::unique_ptr<Listener>> listeners;
  for (int i = 0; i < kUsers; ++i) {
    auto listener = std::make_unique<Listener>();
    CreateClientEngine(&listener->engine);
    listener->engine->SetSink(&listener->sink);
    enter(listener->engine, static_cast<uint32_t>(kFirstAccount + i), "fan123");
    listeners.push_back(std::move(listener));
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
  state.counters["service_KiB_per_user"] =
      static_cast<double>(after - before) / static_cast<double>(kUsers);
  state.counters["service_rss_KiB"] = static_cast<double>(after);
  for (auto& l : listeners) l->engine->ReleaseEngine();
  speaker->ReleaseEngine();
}

BENCHMARK(BM_FanOutToThousandEngines)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
