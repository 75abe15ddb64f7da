// The media relay's capacity on one core: three publishers send
// RTP-shaped packets at 600 kbit/s each (1,200-byte packets, paced every
// 10 ms) through a relay in process to more and more viewers, all plain
// UDP sockets on loopback. The relay's thread has a core of its own; the
// publishers and the viewers' receivers run on the others. Each run says
// how many copies the relay forwarded and what share the viewers missed;
// the viewers grow until the loss passes 1%, and the summary names the
// most viewers served with less.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/mediarelay.h"
#include "service/media/mediarelay.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr int64_t kRoom = 1001;
constexpr int kStreams = 3;
constexpr int kBitsPerSecond = 600000;
constexpr size_t kPacketBytes = 1200;
constexpr int kTickMs = 10;
constexpr auto kSending = std::chrono::seconds(3);
// After the last packet, the viewers are drained until nothing more comes
// for this long.
constexpr auto kQuiet = std::chrono::milliseconds(200);
constexpr uint32_t kFirstViewer = 100000;
constexpr int kViewerBufferBytes = 1 << 20;

struct RunFigures {
  int viewers = 0;
  double loss = 0;
  double forwardedPerSecond = 0;
  double megabitsPerSecond = 0;
};
std::map<int, RunFigures> gRuns;

mediarelay::Secret SecretOf(uint32_t user) {
  mediarelay::Secret secret{};
  for (size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<uint8_t>(user >> (i % 4 * 8));
  secret[15] = 0x5A;
  return secret;
}

void PinTo(const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu : cpus) CPU_SET(cpu, &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

int UdpSocket(int bufferBytes) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self);
  return fd;
}

// Says hello and waits for the answer; true when accepted.
bool Admit(int fd, const sockaddr_in& relay, mediarelay::PacketType type, uint32_t stream,
           uint32_t holder) {
  const std::string hello = mediarelay::EncodeHello({type, 0, {stream, holder, SecretOf(holder)}});
  const auto deadline = SteadyClock::now() + std::chrono::seconds(2);
  sendto(fd, hello.data(), hello.size(), 0, reinterpret_cast<const sockaddr*>(&relay),
         sizeof relay);
  uint8_t answer[64];
  while (SteadyClock::now() < deadline) {
    const ssize_t got = recv(fd, answer, sizeof answer, 0);
    if (got <= 0) {
      std::this_thread::yield();
      continue;
    }
    const auto decoded = mediarelay::DecodeAnswer(answer, static_cast<size_t>(got));
    if (decoded) return decoded->type == mediarelay::PacketType::Accepted;
  }
  return false;
}

// Drains its sockets until told to stop; counts the packets.
void Receive(const std::vector<int>& sockets, const std::atomic<bool>& stop,
             std::atomic<uint64_t>& received) {
  const int poller = epoll_create1(0);
  for (int fd : sockets) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    epoll_ctl(poller, EPOLL_CTL_ADD, fd, &event);
  }
  constexpr int kBatch = 32;
  std::vector<uint8_t> buffers(kBatch * 2048);
  mmsghdr messages[kBatch];
  iovec vectors[kBatch];
  epoll_event ready[256];
  while (!stop) {
    const int n = epoll_wait(poller, ready, 256, 20);
    for (int i = 0; i < n; ++i) {
      for (;;) {
        for (int m = 0; m < kBatch; ++m) {
          vectors[m] = {buffers.data() + m * 2048, 2048};
          messages[m].msg_hdr = {};
          messages[m].msg_hdr.msg_iov = &vectors[m];
          messages[m].msg_hdr.msg_iovlen = 1;
        }
        const int got = recvmmsg(ready[i].data.fd, messages, kBatch, MSG_DONTWAIT, nullptr);
        if (got <= 0) break;
        received += static_cast<uint64_t>(got);
      }
    }
  }
  close(poller);
}

void BM_RelayForwarding(benchmark::State& state) {
  const int viewers = static_cast<int>(state.range(0));
  const int cpus = static_cast<int>(std::thread::hardware_concurrency());
  std::vector<int> others;
  for (int cpu = 1; cpu < cpus; ++cpu) others.push_back(cpu);
  if (others.empty()) others.push_back(0);

  for (auto _ : state) {
    // The relay's thread starts on core 0 and keeps it alone.
    PinTo({0});
    media::MediaRelay relay;
    if (!relay.Start("127.0.0.1", 0)) {
      state.SkipWithError("the relay did not start");
      return;
    }
    PinTo(others);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(relay.Port());

    std::vector<int> publishers;
    for (int s = 0; s < kStreams; ++s) {
      const uint32_t id = 1 + static_cast<uint32_t>(s);
      relay.AddMember(kRoom, id, SecretOf(id));
      relay.OpenStream(kRoom, id);
      publishers.push_back(UdpSocket(1 << 16));
      if (!Admit(publishers.back(), address, mediarelay::PacketType::PublishHello, id, id)) {
        state.SkipWithError("a publisher was refused");
        return;
      }
    }
    // Every viewer watches every stream, each on a socket of its own.
    const int receiverThreads = std::max(1, std::min(6, static_cast<int>(others.size()) - 1));
    std::vector<std::vector<int>> shares(receiverThreads);
    std::vector<int> all;
    for (int v = 0; v < viewers; ++v) {
      const uint32_t id = kFirstViewer + static_cast<uint32_t>(v);
      relay.AddMember(kRoom, id, SecretOf(id));
      for (int s = 0; s < kStreams; ++s) {
        const int fd = UdpSocket(kViewerBufferBytes);
        if (!Admit(fd, address, mediarelay::PacketType::ViewHello, 1 + s, id)) {
          state.SkipWithError("a viewer was refused");
          return;
        }
        shares[all.size() % receiverThreads].push_back(fd);
        all.push_back(fd);
      }
    }

    std::atomic<bool> stop{false};
    std::atomic<uint64_t> received{0};
    std::vector<std::thread> receivers;
    for (const auto& share : shares) {
      receivers.emplace_back(Receive, std::cref(share), std::cref(stop), std::ref(received));
    }
    const media::RelayCounters before = relay.Counters();

    // The publishers: packets due at 600 kbit/s, sent every 10 ms.
    std::string packet(kPacketBytes, '\0');
    packet[0] = '\x80';
    packet[1] = '\x60';
    const double packetsPerMs = kBitsPerSecond / 8.0 / kPacketBytes / 1000.0;
    uint64_t sent = 0;
    uint16_t sequence = 0;
    const auto start = SteadyClock::now();
    auto next = start;
    while (SteadyClock::now() - start < kSending) {
      next += std::chrono::milliseconds(kTickMs);
      std::this_thread::sleep_until(next);
      const double elapsedMs =
          std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
      const uint64_t due = static_cast<uint64_t>(elapsedMs * packetsPerMs);
      while (sent < due) {
        ++sequence;
        packet[2] = static_cast<char>(sequence >> 8);
        packet[3] = static_cast<char>(sequence);
        for (int fd : publishers) {
          sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                 sizeof address);
        }
        ++sent;
      }
    }
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    for (uint64_t seen = received.load();;) {
      std::this_thread::sleep_for(kQuiet);
      const uint64_t now = received.load();
      if (now == seen) break;
      seen = now;
    }
    stop = true;
    for (std::thread& receiver : receivers) receiver.join();
    const media::RelayCounters after = relay.Counters();
    relay.Stop();
    for (int fd : all) close(fd);
    for (int fd : publishers) close(fd);

    const double expected = static_cast<double>(sent) * kStreams * viewers;
    const double forwarded = static_cast<double>(after.forwardedPackets - before.forwardedPackets);
    RunFigures figures;
    figures.viewers = viewers;
    figures.loss = expected > 0 ? 1.0 - static_cast<double>(received) / expected : 0;
    figures.forwardedPerSecond = forwarded / seconds;
    figures.megabitsPerSecond = forwarded * kPacketBytes * 8 / seconds / 1e6;
    gRuns[viewers] = figures;
    state.counters["loss_percent"] = figures.loss * 100;
    state.counters["forwarded_per_s"] = figures.forwardedPerSecond;
    state.counters["forwarded_Mbit_s"] = figures.megabitsPerSecond;
    state.counters["relay_missed"] = expected - forwarded;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Each viewer holds three sockets.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  const int mostViewers = static_cast<int>((files.rlim_cur - 256) / kStreams);
  benchmark::Initialize(&argc, argv);
  // More viewers each run, a third more at a time, until the loss passes
  // 1% (or the sockets run out).
  for (int viewers = 100; viewers <= mostViewers;
       viewers = std::max(viewers + 100, viewers * 4 / 3 / 100 * 100)) {
    benchmark::RegisterBenchmark("BM_RelayForwarding", BM_RelayForwarding)
        ->Arg(viewers)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // A reporter of each run's own: the library's default one lives for a
    // single run.
    benchmark::ConsoleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
    const auto run = gRuns.find(viewers);
    if (run == gRuns.end() || run->second.loss >= 0.01) break;
  }
  benchmark::Shutdown();
  const RunFigures* best = nullptr;
  for (const auto& [viewers, figures] : gRuns) {
    if (figures.loss < 0.01) best = &figures;
  }
  std::printf("\nmedia relay on one core, %d streams of %d kbit/s in %zu-byte packets:\n", kStreams,
              kBitsPerSecond / 1000, kPacketBytes);
  for (const auto& [viewers, figures] : gRuns) {
    std::printf("  %5d viewers: %9.0f copies/s, %7.0f Mbit/s, loss %.2f%%\n", viewers,
                figures.forwardedPerSecond, figures.megabitsPerSecond, figures.loss * 100);
  }
  if (best) {
    std::printf("capacity under 1%% loss: %d streams x %d viewers (%.0f copies/s, %.0f Mbit/s)\n",
                kStreams, best->viewers, best->forwardedPerSecond, best->megabitsPerSecond);
  } else {
    std::printf("capacity under 1%% loss: below the smallest run\n");
  }
  return 0;
}
