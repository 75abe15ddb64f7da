// Round trip of one small message to an echo server on loopback: through a
// Quillnet session (Send, the server's echo, OnReceive on the GUI thread)
// beside a bare ENet client serviced by the calling thread. The session's
// worker polls every 10 ms, which bounds how soon an answer reaches the
// sink; the bare client shows what the transport itself costs.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "common/apppath.h"
#include "quillnet/quillnethelper.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kPayloadBytes = 64;
constexpr int kBoundMs = 5000;

// Answers every message with the same bytes, on its own thread.
class EchoServer {
 public:
  EchoServer() {
    ENetAddress address{};
    address.host = ENET_HOST_TO_NET_32(0x7F000001u);
    FHost = enet_host_create(&address, 4, 1, 0, 0);
    if (!FHost) return;
    ENetAddress bound{};
    enet_socket_get_address(FHost->socket, &bound);
    FPort = bound.port;
    FThread = std::thread([this] { Serve(); });
  }
  ~EchoServer() {
    FStop = true;
    if (FThread.joinable()) FThread.join();
    if (FHost) enet_host_destroy(FHost);
  }
  uint16_t Port() const { return FPort; }

 private:
  void Serve() {
    ENetEvent event;
    while (!FStop) {
      if (enet_host_service(FHost, &event, 1) <= 0) continue;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        enet_peer_send(event.peer, 0, event.packet);
        enet_host_flush(FHost);
      }
    }
  }

  ENetHost* FHost = nullptr;
  uint16_t FPort = 0;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

class EchoSink : public IQuillnetSink {
 public:
  int32_t QueryInterface(const QuillnetGuid& iid, void** object) override {
    *object = iid == IID_IQuillnetSink ? static_cast<IQuillnetSink*>(this) : nullptr;
    return *object ? kQuillnetOk : kQuillnetNoInterface;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  int32_t OnConnect(int32_t result, int32_t, IQuillnet*) override {
    connected = result == 0 ? 1 : -1;
    return 0;
  }
  int32_t OnReceive(const void*, uint16_t, IQuillnet*) override {
    ++answers;
    return 0;
  }
  int32_t OnClose(IQuillnet*, int32_t) override { return 0; }

  int connected = 0;
  int answers = 0;
};

// Runs the GUI thread's events until the condition holds or the bound
// passes; the thread sleeps while no event comes.
template <typename Condition>
bool RunEventsUntil(Condition condition) {
  QTimer bound;
  bound.setSingleShot(true);
  bound.start(kBoundMs);
  while (!condition()) {
    if (!bound.isActive()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

void ReportPercentiles(benchmark::State& state, std::vector<double> micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double share) {
    return micros[std::min(micros.size() - 1, static_cast<size_t>(share * micros.size()))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
}

void BM_QuillnetRoundTrip(benchmark::State& state) {
  EchoServer server;
  EchoSink sink;
  TQuillnetHelper helper;
  if (!helper.Load()) {
    state.SkipWithError("the Quillnet library does not load");
    return;
  }
  IQuillnet* socket = helper.Socket();
  socket->SetSink(&sink);
  socket->Connect("127.0.0.1", server.Port());
  if (!RunEventsUntil([&] { return sink.connected != 0; }) || sink.connected != 1) {
    state.SkipWithError("no session with the echo server");
    return;
  }
  const std::vector<char> payload(kPayloadBytes, 'q');
  std::vector<double> micros;
  for (auto _ : state) {
    const int before = sink.answers;
    const auto start = Clock::now();
    socket->Send(payload.data(), kPayloadBytes);
    if (!RunEventsUntil([&] { return sink.answers > before; })) {
      state.SkipWithError("no answer");
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  ReportPercentiles(state, std::move(micros));
  socket->Close(false);
}

void BM_RawEnetRoundTrip(benchmark::State& state) {
  EchoServer server;
  ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
  ENetAddress address{};
  address.host = ENET_HOST_TO_NET_32(0x7F000001u);
  address.port = server.Port();
  ENetPeer* peer = client ? enet_host_connect(client, &address, 1, 0) : nullptr;
  ENetEvent event;
  bool connected = false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kBoundMs);
  while (peer && !connected && Clock::now() < deadline)
    connected = enet_host_service(client, &event, 5) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
  if (!connected) {
    state.SkipWithError("no ENet connection with the echo server");
    if (client) enet_host_destroy(client);
    return;
  }
  std::vector<uint8_t> payload(kPayloadBytes + 1, 'q');
  payload[0] = kQuillnetApplicationMessage;
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = Clock::now();
    enet_peer_send(peer, 0,
                   enet_packet_create(payload.data(), payload.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(client);
    bool answered = false;
    const auto bound = Clock::now() + std::chrono::milliseconds(kBoundMs);
    while (!answered && Clock::now() < bound) {
      if (enet_host_service(client, &event, 1) <= 0) continue;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        enet_packet_destroy(event.packet);
        answered = true;
      }
    }
    if (!answered) {
      state.SkipWithError("no answer");
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  ReportPercentiles(state, std::move(micros));
  enet_peer_disconnect_now(peer, kQuillnetDisconnectNotice);
  enet_host_destroy(client);
}

BENCHMARK(BM_QuillnetRoundTrip)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawEnetRoundTrip)->Iterations(5000)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the session's sink calls need an event loop
  SetAppPath(VELORA_PROGRAM_DIR);
  if (enet_initialize() != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  enet_deinitialize();
  return 0;
}
