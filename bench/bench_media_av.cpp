// The AV control's delays, its resilience to loss and its CPU, through the
// real media relay on loopback. A child process (this program with
// "--serve") runs the relay and the publishing controls, with test sources
// whose pictures and tone bursts carry their capture time; this process
// runs the viewing controls and reads those times back where the picture is
// painted and where the sound is played.
//
//   glass-to-glass video: capture stamp to the viewer's paint, p50 and p99;
//   mouth-to-ear audio: burst capture to the viewer's played sample;
//   5% loss between publisher and relay (a lossy UDP proxy in the child):
//     the longest frozen picture and the longest pause of sound in a minute;
//   CPU of this process for one received stream, and for three received
//     streams plus the own one;
//   a full room: three public streams and ten private windows received at
//     once (the private streams restricted on the relay to this viewer),
//     with this process's CPU and its resident memory before and after.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "mediafixture.h"
#include "platform/mediax/avengine.h"
#include "platform/mediax/testsignal.h"
#include "service/media/mediarelay.h"

namespace {

constexpr int64_t kRoom = 9001;
constexpr uint32_t kFirstPublisher = 601;
constexpr uint32_t kFirstPrivate = 651;
constexpr uint32_t kOwnPublisher = 700;
constexpr uint32_t kViewer = 800;

mediarelay::Secret SecretOf(uint32_t user) {
  mediarelay::Secret secret;
  for (size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<uint8_t>(user * 5 + i * 11);
  return secret;
}

QByteArray TicketOf(uint32_t publisher, uint32_t holder) {
  std::string bytes = mediarelay::EncodeTicket({publisher, holder, SecretOf(holder)});
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool gEchoCancel = true;

QString AvSet(bool echoCancel) {
  return QString("TestSources=1\nEchoCancel=%1\n").arg(echoCancel ? 1 : 0);
}

uint32_t NowMs() { return static_cast<uint32_t>(testsignal::NowUs() / 1000); }

// Between the publishers and the relay: each client address gets a socket
// of its own towards the relay, and a share of the packets in both
// directions is dropped.
class LossyProxy {
 public:
  LossyProxy(uint16_t relayPort, double loss) : FLoss(loss) {
    FRelay.sin_family = AF_INET;
    FRelay.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    FRelay.sin_port = htons(relayPort);
    FListen = Bound();
    sockaddr_in self{};
    socklen_t length = sizeof self;
    getsockname(FListen, reinterpret_cast<sockaddr*>(&self), &length);
    FPort = ntohs(self.sin_port);
    FThread = std::thread([this] { Run(); });
  }
  ~LossyProxy() {
    FStop = true;
    FThread.join();
    close(FListen);
    for (auto& [key, upstream] : FUpstreams) close(upstream.socket);
  }
  uint16_t Port() const { return FPort; }

 private:
  struct Upstream {
    int socket;
    sockaddr_in client;
  };
  static int Bound() {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&self), sizeof self);
    return s;
  }
  bool Drop() { return std::uniform_real_distribution<double>(0, 1)(FRandom) < FLoss; }
  void Run() {
    char buffer[2048];
    while (!FStop) {
      std::vector<pollfd> fds{{FListen, POLLIN, 0}};
      std::vector<Upstream*> order{nullptr};
      for (auto& [key, upstream] : FUpstreams) {
        fds.push_back({upstream.socket, POLLIN, 0});
        order.push_back(&upstream);
      }
      if (poll(fds.data(), fds.size(), 50) <= 0) continue;
      for (size_t i = 0; i < fds.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ssize_t got = recvfrom(fds[i].fd, buffer, sizeof buffer, 0,
                               reinterpret_cast<sockaddr*>(&from), &length);
        if (got <= 0 || Drop()) continue;
        if (i == 0) {
          uint64_t key = (uint64_t{from.sin_addr.s_addr} << 16) | from.sin_port;
          auto it = FUpstreams.find(key);
          if (it == FUpstreams.end()) it = FUpstreams.emplace(key, Upstream{Bound(), from}).first;
          sendto(it->second.socket, buffer, static_cast<size_t>(got), 0,
                 reinterpret_cast<sockaddr*>(&FRelay), sizeof FRelay);
        } else {
          sendto(FListen, buffer, static_cast<size_t>(got), 0,
                 reinterpret_cast<sockaddr*>(&order[i]->client), sizeof order[i]->client);
        }
      }
    }
  }

  double FLoss;
  sockaddr_in FRelay{};
  int FListen = -1;
  uint16_t FPort = 0;
  std::map<uint64_t, Upstream> FUpstreams;  // proxy thread only
  std::mt19937 FRandom{20240601};
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

// The child: relay, proxy and publishers, until its standard input closes.
// The private streams are restricted on the relay and allow the viewer
// alone, as an admitted private window's are.
int Serve(int streams, int privateStreams, double loss, const QString& avSet) {
  mediatest::ProgramFolder folder(avSet);
  media::MediaRelay relay;
  if (!relay.Start("127.0.0.1", 0)) return 1;
  std::vector<uint32_t> users;
  for (uint32_t user = kFirstPublisher; user < kFirstPublisher + streams; ++user) {
    relay.AddMember(kRoom, user, SecretOf(user));
    relay.OpenStream(kRoom, user);
    users.push_back(user);
  }
  relay.AddMember(kRoom, kOwnPublisher, SecretOf(kOwnPublisher));
  relay.OpenStream(kRoom, kOwnPublisher);
  relay.AddMember(kRoom, kViewer, SecretOf(kViewer));
  for (uint32_t user = kFirstPrivate; user < kFirstPrivate + privateStreams; ++user) {
    relay.AddMember(kRoom, user, SecretOf(user));
    relay.OpenStream(kRoom, user, true);
    relay.AllowViewer(kRoom, user, kViewer);
    users.push_back(user);
  }
  std::unique_ptr<LossyProxy> proxy;
  if (loss > 0) proxy = std::make_unique<LossyProxy>(relay.Port(), loss);
  std::vector<std::unique_ptr<TAVEngine2>> publishers;
  for (uint32_t user : users) {
    publishers.push_back(std::make_unique<TAVEngine2>());
    mediatest::Open(*publishers.back(), proxy ? proxy->Port() : relay.Port(), TicketOf(user, user),
                    true);
  }
  std::printf("ready %u\n", relay.Port());
  std::fflush(stdout);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [] {
    char c;
    if (read(STDIN_FILENO, &c, 1) <= 0) QCoreApplication::quit();
  });
  QCoreApplication::exec();
  for (auto& publisher : publishers) publisher->CloseStream();
  relay.Stop();
  return 0;
}

// The child process serving Streams public streams and PrivateStreams
// private ones.
class Server {
 public:
  Server(int streams, double loss, int privateStreams = 0) {
    if (!gEchoCancel)
      FProcess.setEnvironment(QProcess::systemEnvironment() << "VELORA_BENCH_NO_AEC=1");
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start(QCoreApplication::applicationFilePath(),
                   {"--serve", QString::number(streams), QString::number(loss),
                    QString::number(privateStreams)});
    if (!QTest::qWaitFor([&] { return FProcess.canReadLine(); }, 30000)) return;
    QByteArray line = FProcess.readLine().trimmed();
    if (line.startsWith("ready ")) FPort = static_cast<uint16_t>(line.mid(6).toUInt());
  }
  ~Server() {
    FProcess.closeWriteChannel();
    if (!FProcess.waitForFinished(20000)) FProcess.kill();
  }
  uint16_t Port() const { return FPort; }

 private:
  QProcess FProcess;
  uint16_t FPort = 0;
};

// Watches a viewer's paints: the delay of each new picture from its capture
// and the longest time the painted picture stood still.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(TAVEngine2& engine) : FEngine(engine) { engine.installEventFilter(this); }
  std::vector<double> delays;
  uint32_t longestStillMs = 0;
  void ResetStill() { FLastNewMs = 0; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto stamp = testsignal::ReadStamp(FEngine.CurrentPicture());
    if (!stamp || *stamp == FLastStamp) return false;
    const uint32_t now = NowMs();
    FLastStamp = *stamp;
    delays.push_back(static_cast<double>(now - *stamp));
    if (FLastNewMs) longestStillMs = std::max(longestStillMs, now - FLastNewMs);
    FLastNewMs = now;
    return false;
  }

 private:
  TAVEngine2& FEngine;
  uint32_t FLastStamp = 0;
  uint32_t FLastNewMs = 0;
};

double Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return -1;
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<size_t>(p * static_cast<double>(samples.size() - 1))];
}

std::vector<double> ToDoubles(const std::vector<int>& values) {
  return std::vector<double>(values.begin(), values.end());
}

void Run(int ms) { QTest::qWait(ms); }

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Resident memory of this process from /proc/self/status ("VmRSS",
// "VmHWM"), in kB; -1 when it cannot be read.
long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// Starts VmHWM again from the current resident size.
bool ResetPeakRss() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5" << std::flush;
  return static_cast<bool>(clear);
}

std::vector<uint32_t> PublicStreams(int streams) {
  std::vector<uint32_t> publishers;
  for (int i = 0; i < streams; ++i) publishers.push_back(kFirstPublisher + i);
  return publishers;
}

struct Viewers {
  Viewers(uint16_t port, int streams) : Viewers(port, PublicStreams(streams), 320, 240) {}
  Viewers(uint16_t port, const std::vector<uint32_t>& publishers, int width, int height) {
    for (uint32_t publisher : publishers) {
      engines.push_back(std::make_unique<TAVEngine2>());
      engines.back()->resize(width, height);
      engines.back()->show();
      watches.push_back(std::make_unique<PaintWatch>(*engines.back()));
      mediatest::Open(*engines.back(), port, TicketOf(publisher, kViewer), false);
    }
  }
  ~Viewers() {
    for (auto& engine : engines) engine->CloseStream();
  }
  bool WaitForPictures() {
    return QTest::qWaitFor(
        [&] {
          for (auto& watch : watches)
            if (watch->delays.empty()) return false;
          return true;
        },
        30000);
  }
  std::vector<std::unique_ptr<TAVEngine2>> engines;
  std::vector<std::unique_ptr<PaintWatch>> watches;
};

void Latency(int seconds) {
  Server server(1, 0);
  Viewers viewers(server.Port(), 1);
  if (!viewers.WaitForPictures()) {
    std::printf("latency: no picture\n");
    return;
  }
  viewers.watches[0]->delays.clear();
  Run(seconds * 1000);
  const auto& video = viewers.watches[0]->delays;
  MediaStats stats = viewers.engines[0]->Stats();
  auto audio = ToDoubles(stats.burstDelaysMs);
  std::printf("glass-to-glass video, %d s: %zu pictures, p50 %.0f ms, p99 %.0f ms\n", seconds,
              video.size(), Percentile(video, 0.5), Percentile(video, 0.99));
  std::printf("mouth-to-ear audio, %d s: %zu bursts, p50 %.0f ms, p99 %.0f ms\n", seconds,
              audio.size(), Percentile(audio, 0.5), Percentile(audio, 0.99));
}

void Loss(int seconds) {
  Server server(1, 0.05);
  Viewers viewers(server.Port(), 1);
  if (!viewers.WaitForPictures()) {
    std::printf("loss: no picture\n");
    return;
  }
  // Measured from the first picture on.
  MediaStats before = viewers.engines[0]->Stats();
  viewers.watches[0]->delays.clear();
  viewers.watches[0]->longestStillMs = 0;
  Run(seconds * 1000);
  MediaStats stats = viewers.engines[0]->Stats();
  const auto& video = viewers.watches[0]->delays;
  auto audio = ToDoubles(stats.burstDelaysMs);
  const size_t bursts = stats.burstDelaysMs.size() - before.burstDelaysMs.size();
  std::printf(
      "5%% loss, %d s: %zu pictures (p50 %.0f ms, p99 %.0f ms), longest frozen picture %u ms; "
      "longest pause of sound %d ms, %zu of %d bursts heard (p50 %.0f ms)\n",
      seconds, video.size(), Percentile(video, 0.5), Percentile(video, 0.99),
      viewers.watches[0]->longestStillMs, stats.longestSoundGapMs, bursts,
      seconds * 1000 / testsignal::kBurstPeriodMs, Percentile(audio, 0.5));
}

void Cpu(int streams, bool own, int seconds) {
  Server server(streams, 0);
  Viewers viewers(server.Port(), streams);
  TAVEngine2 self;
  if (own) {
    self.resize(320, 240);
    self.show();
    mediatest::Open(self, server.Port(), TicketOf(kOwnPublisher, kOwnPublisher), true);
  }
  if (!viewers.WaitForPictures()) {
    std::printf("cpu: no picture\n");
    return;
  }
  Run(1000);
  const double cpuBefore = CpuSeconds();
  const int64_t wallBefore = testsignal::NowUs();
  Run(seconds * 1000);
  const double cpu = CpuSeconds() - cpuBefore;
  const double wall = static_cast<double>(testsignal::NowUs() - wallBefore) / 1e6;
  std::printf("CPU, %d received stream%s%s: %.1f%% of one core over %.0f s\n", streams,
              streams == 1 ? "" : "s", own ? " and the own one" : "", 100 * cpu / wall, wall);
  self.CloseStream();
}

// A full room in one client: three public panels and ten private windows,
// every one a 242x186 control receiving its own stream.
void Many(int seconds) {
  constexpr int kPublic = 3;
  constexpr int kPrivate = 10;
  Server server(kPublic, 0, kPrivate);
  std::vector<uint32_t> publishers = PublicStreams(kPublic);
  for (int i = 0; i < kPrivate; ++i) publishers.push_back(kFirstPrivate + i);
  const long rssBefore = StatusKb("VmRSS");
  const bool peakReset = ResetPeakRss();
  Viewers viewers(server.Port(), publishers, 242, 186);
  if (!viewers.WaitForPictures()) {
    size_t showing = 0;
    for (auto& watch : viewers.watches) showing += watch->delays.empty() ? 0 : 1;
    std::printf("many: pictures in %zu of %zu windows\n", showing, publishers.size());
    return;
  }
  Run(1000);
  const double cpuBefore = CpuSeconds();
  const int64_t wallBefore = testsignal::NowUs();
  for (auto& watch : viewers.watches) watch->delays.clear();
  Run(seconds * 1000);
  const double cpu = CpuSeconds() - cpuBefore;
  const double wall = static_cast<double>(testsignal::NowUs() - wallBefore) / 1e6;
  const long rssAfter = StatusKb("VmRSS");
  const long peak = StatusKb("VmHWM");
  size_t fewest = SIZE_MAX;
  for (auto& watch : viewers.watches) fewest = std::min(fewest, watch->delays.size());
  std::printf(
      "CPU, %d public and %d private streams received (%zu windows of 242x186): %.1f%% of one "
      "core over %.0f s, at least %.1f new pictures a second in every window\n",
      kPublic, kPrivate, publishers.size(), 100 * cpu / wall, wall,
      static_cast<double>(fewest) / wall);
  std::printf(
      "memory, %d public and %d private streams received: VmRSS %.1f MB before opening, "
      "%.1f MB at the end (+%.1f MB); peak VmHWM %.1f MB%s\n",
      kPublic, kPrivate, static_cast<double>(rssBefore) / 1024,
      static_cast<double>(rssAfter) / 1024, static_cast<double>(rssAfter - rssBefore) / 1024,
      static_cast<double>(peak) / 1024, peakReset ? " from opening on" : " over the process");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("VELORA_MEDIA_TEST_SOURCES", "1");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() >= 5 && args[1] == "--serve")
    return Serve(args[2].toInt(), args[4].toInt(), args[3].toDouble(),
                 AvSet(qEnvironmentVariableIsEmpty("VELORA_BENCH_NO_AEC")));

  // "--quick" shortens every run for a smoke check.
  const bool quick = args.contains("--quick");
  mediatest::PulseServer pulse;
  if (!pulse.Running()) std::printf("(no PulseAudio: sound is played to a silent sink)\n");
  // "--no-echo-cancel" measures without the echo canceller and its probe.
  gEchoCancel = !args.contains("--no-echo-cancel");
  mediatest::ProgramFolder folder(AvSet(gEchoCancel));
  std::printf("echo cancellation %s\n", gEchoCancel ? "on" : "off");
  // Naming runs ("latency", "loss", "cpu", "many") does only those.
  auto wanted = [&](const char* name) {
    return !(args.contains("latency") || args.contains("loss") || args.contains("cpu") ||
             args.contains("many")) ||
           args.contains(name);
  };
  if (wanted("latency")) Latency(quick ? 5 : 30);
  if (wanted("loss")) Loss(quick ? 10 : 60);
  if (wanted("cpu")) {
    Cpu(1, false, quick ? 5 : 20);
    Cpu(3, true, quick ? 5 : 20);
  }
  if (wanted("many")) Many(quick ? 5 : 20);
  return 0;
}
