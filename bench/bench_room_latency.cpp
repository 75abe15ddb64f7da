// Chat latency through the room service on loopback: SendChatText of one
// engine until the other engine's sink shows the line, beside the raw ENet
// round trip measured in the same run. The service runs in this process
// on its own thread, with the chat spacing rule and the flood budget off
// so lines can follow each other at once.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "bench_room_kit.h"
#include "common/digest.h"
#include "platform/chatkern/chatkernapi.h"
#include "service/rooms/roomservice.h"
#include "service/store/store.h"

namespace {
using SteadyClock = std::chrono::steady_clock;
constexpr int kSamples = 2000;
constexpr int kBoundMs = 5000;

// Takes the samples by value, so sorting leaves the caller's order alone. The index is cut down to
// a whole number: with 2000 samples, p = 0.50 gives 999.5 and picks index 999, and p = 0.99 gives
// 1979.01 and picks 1979. There must be at least one sample, since size() - 1 wraps around on an
// empty vector.
double Percentile(std::vector<double> samples, double p) {
  std::sort(samples.begin(), samples.end());
  const size_t at = static_cast<size_t>(p * static_cast<double>(samples.size() - 1));
  return samples[at];
}

void Report(benchmark::State& state, const std::vector<double>& micros) {
  state.counters["p50_us"] = Percentile(micros, 0.50);
  state.counters["p99_us"] = Percentile(micros, 0.99);
}

// A bare ENet echo server on its own thread, serviced like the room service.
class EchoServer {
 public:
  EchoServer() {
    ENetAddress address{};
    address.host = roombench::Loopback();
    FHost = enet_host_create(&address, 4, 1, 0, 0);
    // The address asked for port 0, so the kernel chose one and ENet reports it here. It is copied
    // before the thread starts, so Port() never touches the host the thread is using.
    FPort = FHost->address.port;
    FThread = std::thread([this] {
      ENetEvent event;
      while (!FStop) {
        // Waits at most 20 ms for an event, which also bounds how long the destructor waits for
        // the thread to see FStop. The inner loop then takes whatever else is ready without
        // waiting.
        int got = enet_host_service(FHost, &event, 20);
        while (got > 0) {
          if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            // Queuing hands the packet to ENet, which frees it once sent, so it is not destroyed
            // here.
            enet_peer_send(event.peer, 0, event.packet);  // the packet goes back as it came
          }
          got = enet_host_service(FHost, &event, 0);
        }
        // Sends the queued answers now; otherwise they would wait for the next service call.
        enet_host_flush(FHost);
      }
    });
  }
  // The order matters: an ENet host may not be used from two threads at once, so the thread has to
  // be finished before the host is destroyed.
  ~EchoServer() {
    FStop = true;
    FThread.join();
    enet_host_destroy(FHost);
  }
  uint16_t Port() const { return FPort; }

 private:
  ENetHost* FHost = nullptr;
  uint16_t FPort = 0;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

void BM_RawEnetRoundTrip(benchmark::State& state) {
  EchoServer echo;
  ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
  ENetAddress address{};
  address.host = roombench::Loopback();
  address.port = echo.Port();
  ENetPeer* peer = enet_host_connect(client, &address, 1, 0);
  ENetEvent event;
  if (enet_host_service(client, &event, kBoundMs) <= 0 || event.type != ENET_EVENT_TYPE_CONNECT) {
    state.SkipWithError("no connection to the echo server");
    return;
  }
  std::vector<double> micros;
  const std::string payload(120, 'x');  // about one short chat line
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      const auto start = SteadyClock::now();
      enet_peer_send(peer, 0,
                     enet_packet_create(payload.data(), payload.size(), ENET_PACKET_FLAG_RELIABLE));
      // enet_peer_send only queues. The flush puts the packet on the wire at once, so the sample
      // starts with the real send.
      enet_host_flush(client);
      bool answered = false;
      while (!answered && enet_host_service(client, &event, kBoundMs) > 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
          enet_packet_destroy(event.packet);
          answered = true;
        }
      }
      micros.push_back(
          std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count());
    }
  }
  enet_host_destroy(client);
  Report(state, micros);
}

void BM_ChatThroughRoomService(benchmark::State& state) {
  QTemporaryDir dir;
  Store store(dir.filePath("bench.db").toStdString());
  rooms::RoomServiceOptions options;
  options.hall.enforceChatSpacing = false;
  options.hall.burstMessages = 1000000;
  rooms::RoomService service(store, options);
  // Port 0 lets the kernel choose; the engines get the result from service.Port() below.
  if (!service.Start("127.0.0.1", 0)) {
    state.SkipWithError("the room service did not start");
    return;
  }
  roombench::CountingSink senderSink, receiverSink;
  IClientEngine* sender = nullptr;
  IClientEngine* receiver = nullptr;
  CreateClientEngine(&sender);
  CreateClientEngine(&receiver);
  sender->SetSink(&senderSink);
  receiver->SetSink(&receiverSink);
  const auto enter = [&](IClientEngine* engine, uint32_t user, const char* password) {
    const QByteArray digest = PasswordDigest(QString::fromLatin1(password)).toLatin1();
    engine->AddServer(roombench::Loopback());
    engine->EnterRoom(1001, user, "", digest.constData(), service.Port(), 0, 0);
  };
  enter(sender, 10001, "owner123");  // the owner may speak at once
  enter(receiver, 10003, "patrol123");
  if (!roombench::RunUntil([&] { return senderSink.entered && receiverSink.entered; }, kBoundMs)) {
    state.SkipWithError("the engines did not enter");
    return;
  }
  roombench::RunUntil([] { return false; }, 200);  // enter lines and greetings pass first
  const QByteArray html("<FONT STYLE=\"font:10pt; color:#000000\">benchmark line</FONT>");
  std::vector<double> micros;
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      // Any line the receiver shows after this point ends the sample, whatever its text. This is
      // why the quiet 200 ms above are needed: a late greeting would be taken for the answer.
      // Lines go one at a time, so no sample includes waiting behind an earlier line.
      const int before = receiverSink.lines;
      const auto start = SteadyClock::now();
      sender->SendChatText(0, "", 0, 0, html.constData());
      if (!roombench::RunUntil([&] { return receiverSink.lines > before; }, kBoundMs)) {
        state.SkipWithError("a line did not arrive");
        break;
      }
      micros.push_back(
          std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count());
    }
  }
  sender->ReleaseEngine();
  receiver->ReleaseEngine();
  // Percentile needs at least one sample, and there is none when the very first line fails to
  // arrive.
  if (!micros.empty()) Report(state, micros);
}

// One iteration already holds kSamples round trips. The framework's own time covers the whole
// batch, while the latency of a single trip is in the p50 and p99 counters.
BENCHMARK(BM_RawEnetRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatThroughRoomService)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // ENet must be initialized before the first host is created, and the Qt application must exist
  // before RunUntil runs its event loop.
  enet_initialize();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
