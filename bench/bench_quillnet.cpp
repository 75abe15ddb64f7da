// Round trip of one small message on loopback: through a Quillnet session
// (Send, the server's answer, OnReceive on the GUI thread) beside a bare
// ENet client serviced by the calling thread, first to an echo server, then
// to the service's lobby server (hello in, welcome back). The session's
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
#include "common/lobbymessages.h"
#include "quillnet/quillnethelper.h"
#include "service/bank/bankhandler.h"
#include "service/lobby/lobbydispatcher.h"
#include "service/lobby/lobbyserver.h"
#include "service/lobby/loginhandler.h"
#include "service/log.h"
#include "service/store/store.h"

#include <QTemporaryDir>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kPayloadBytes = 64;
// Upper limit in milliseconds for each single wait, whether for the connection or for one answer,
// not for a whole run.
constexpr int kBoundMs = 5000;

// Answers every message with the same bytes, on its own thread.
class EchoServer {
 public:
  // The zeroed port in the address lets the system choose a free one, which is read back from the
  // bound socket. The thread starts last, so Serve finds FHost already set. If the host can't be
  // created, no thread runs and the port stays 0.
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
  // The thread is joined before the host is destroyed, because Serve uses the host until it sees
  // FStop. Its 1 ms service wait keeps the join short.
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
        // The received packet is itself queued as the answer, so ENet then owns it and it must not
        // be destroyed here. The flush sends it at once instead of at the next service call.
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
  // The reference count is a constant, since the sink lives on the stack of QuillnetRoundTrip and
  // must never be deleted through Release.
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  int32_t OnConnect(int32_t result, int32_t, IQuillnet*) override {
    connected = result == 0 ? 1 : -1;
    return 0;
  }
  // Counts messages without looking at their bytes, so an echo and a lobby welcome both serve as
  // an answer.
  int32_t OnReceive(const void*, uint16_t, IQuillnet*) override {
    ++answers;
    return 0;
  }
  int32_t OnClose(IQuillnet*, int32_t) override { return 0; }

  // 0 until OnConnect is called, then 1 for success or -1 for failure, so a refused connection
  // also ends the wait.
  int connected = 0;
  int answers = 0;
};

// Runs the GUI thread's events until the condition holds or the bound
// passes; the thread sleeps while no event comes.
template <typename Condition>
bool RunEventsUntil(Condition condition) {
  // The timer is both the deadline and the wake-up: its timeout is an event, so WaitForMoreEvents
  // can't sleep past the bound when nothing else arrives. A single-shot timer is inactive once
  // fired, and the condition is tested first, so a result arriving together with the timeout still
  // counts.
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
  // Picks from the sorted samples by rank: with 1000 samples, 0.50 gives index 500 and 0.99 index
  // 990. The clamp keeps a share of 1 inside the vector.
  const auto at = [&](double share) {
    return micros[std::min(micros.size() - 1, static_cast<size_t>(share * micros.size()))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
}

// The service's lobby server in this process, with a store of its own and
// a request budget large enough that the run is never throttled.
class LobbyService {
 public:
  LobbyService()
      : FStore(FDir.filePath("bench.db").toStdString()),
        FLogin(FStore, {"1.0.0.1", {"127.0.0.1,0"}}),
        FBank(FStore),
        FDispatcher(FLogin, FBank),
        FServer(FDispatcher, Options()) {
    std::string error;
    FStarted = FServer.Start(error);
  }
  ~LobbyService() { FServer.Stop(); }
  uint16_t Port() const { return FStarted ? FServer.Port() : 0; }

 private:
  static LobbyServerOptions Options() {
    LobbyServerOptions options;
    options.port = 0;
    options.burstRequests = 1u << 30;
    options.requestsPerSecond = 1u << 30;
    return options;
  }
  // Members are built in this order and destroyed in reverse. Each takes references to or a path
  // from earlier ones, so the directory must come first and the server last.
  QTemporaryDir FDir;
  Store FStore;
  LoginHandler FLogin;
  BankHandler FBank;
  LobbyDispatcher FDispatcher;
  LobbyServer FServer;
  bool FStarted = false;
};

std::vector<char> EchoPayload() { return std::vector<char>(kPayloadBytes, 'q'); }

std::vector<char> HelloPayload() {
  const QByteArray hello = TLobbyHello().Encode();
  return std::vector<char>(hello.begin(), hello.end());
}

void QuillnetRoundTrip(benchmark::State& state, uint16_t port, const std::vector<char>& payload) {
  // Declared before the helper so that it is destroyed after it; the socket holds a pointer to
  // this sink.
  EchoSink sink;
  TQuillnetHelper helper;
  if (!helper.Load()) {
    state.SkipWithError("the Quillnet library does not load");
    return;
  }
  IQuillnet* socket = helper.Socket();
  socket->SetSink(&sink);
  socket->Connect("127.0.0.1", port);
  // The first test fails on a timeout, the second on a connection that was answered with an error.
  if (!RunEventsUntil([&] { return sink.connected != 0; }) || sink.connected != 1) {
    state.SkipWithError("no session with the server");
    return;
  }
  std::vector<double> micros;
  for (auto _ : state) {
    // Taken before sending, so only an answer that arrives after this point ends the wait. One
    // message is under way at a time.
    const int before = sink.answers;
    const auto start = Clock::now();
    socket->Send(payload.data(), static_cast<uint16_t>(payload.size()));
    if (!RunEventsUntil([&] { return sink.answers > before; })) {
      state.SkipWithError("no answer");
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  ReportPercentiles(state, std::move(micros));
  socket->Close(false);
}

void RawEnetRoundTrip(benchmark::State& state, uint16_t port, const std::vector<char>& message) {
  ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
  ENetAddress address{};
  address.host = ENET_HOST_TO_NET_32(0x7F000001u);
  address.port = port;
  ENetPeer* peer = client ? enet_host_connect(client, &address, 1, 0) : nullptr;
  ENetEvent event;
  bool connected = false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kBoundMs);
  // A null peer, from a failed host or connect call, skips the loop and ends in the error below.
  while (peer && !connected && Clock::now() < deadline)
    connected = enet_host_service(client, &event, 5) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
  if (!connected) {
    state.SkipWithError("no ENet connection with the server");
    if (client) enet_host_destroy(client);
    return;
  }
  // The bare client puts the leading message byte in front itself, so the 64-byte echo payload
  // travels as 65 bytes.
  std::vector<uint8_t> payload(1, kQuillnetApplicationMessage);
  payload.insert(payload.end(), message.begin(), message.end());
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = Clock::now();
    // ENet takes over a queued packet, so each round creates a new one, which copies the payload.
    enet_peer_send(peer, 0,
                   enet_packet_create(payload.data(), payload.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(client);
    bool answered = false;
    const auto bound = Clock::now() + std::chrono::milliseconds(kBoundMs);
    while (!answered && Clock::now() < bound) {
      if (enet_host_service(client, &event, 1) <= 0) continue;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        // A received packet belongs to the caller, who must free it.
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
  // Sends the notice immediately and waits for no reply, so the host can be destroyed right after.
  enet_peer_disconnect_now(peer, kQuillnetDisconnectNotice);
  enet_host_destroy(client);
}

void BM_QuillnetEcho(benchmark::State& state) {
  EchoServer server;
  QuillnetRoundTrip(state, server.Port(), EchoPayload());
}
void BM_RawEnetEcho(benchmark::State& state) {
  EchoServer server;
  RawEnetRoundTrip(state, server.Port(), EchoPayload());
}
void BM_QuillnetLobbyHello(benchmark::State& state) {
  LobbyService service;
  QuillnetRoundTrip(state, service.Port(), HelloPayload());
}
void BM_RawEnetLobbyHello(benchmark::State& state) {
  LobbyService service;
  RawEnetRoundTrip(state, service.Port(), HelloPayload());
}

// Fixed iteration counts fix the number of samples behind the percentiles: 1000 rounds leave 9
// samples ranked above p99, 5000 leave 49.
BENCHMARK(BM_QuillnetEcho)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawEnetEcho)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuillnetLobbyHello)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawEnetLobbyHello)->Iterations(5000)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the session's sink calls need an event loop
  SetAppPath(VELORA_PROGRAM_DIR);
  servicelog::SetSink([](servicelog::Level, const std::string&) {});
  // Must precede any host, and both the servers and the clients create theirs in this process. The
  // benchmarks hold them only in local objects, so none is left at enet_deinitialize.
  if (enet_initialize() != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  enet_deinitialize();
  return 0;
}
