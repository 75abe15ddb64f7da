// The relay link's sockets against a stand-in relay made of a plain UDP
// socket: the hellos it keeps sending, what it lets through and what it
// drops. A packet that must not arrive is checked after a later packet of
// the same sender arrived: loopback keeps a sender's order.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTest>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/mediarelay.h"
#include "platform/mediax/relaylink.h"

namespace {

using mediarelay::PacketType;

constexpr uint32_t kStream = 41;
constexpr uint32_t kHolder = 42;

// A UDP socket on loopback that reads what comes and answers by hand.
class FakeRelay {
 public:
  FakeRelay() {
    FSocket = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(FSocket, reinterpret_cast<sockaddr*>(&self), sizeof self);
    socklen_t length = sizeof self;
    getsockname(FSocket, reinterpret_cast<sockaddr*>(&self), &length);
    FPort = ntohs(self.sin_port);
  }
  ~FakeRelay() { close(FSocket); }
  uint16_t Port() const { return FPort; }

  // The next packet within Ms, and its sender.
  bool Receive(std::string& packet, sockaddr_in& from, int ms = 5000) {
    pollfd fd{FSocket, POLLIN, 0};
    if (poll(&fd, 1, ms) <= 0) return false;
    char buffer[2048];
    socklen_t length = sizeof from;
    ssize_t got =
        recvfrom(FSocket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0) return false;
    packet.assign(buffer, static_cast<size_t>(got));
    return true;
  }
  void Send(const std::string& packet, const sockaddr_in& to) { SendFrom(FSocket, packet, to); }
  static void SendFrom(int socket, const std::string& packet, const sockaddr_in& to) {
    sendto(socket, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to),
           sizeof to);
  }

 private:
  int FSocket = -1;
  uint16_t FPort = 0;
};

QByteArray Ticket() {
  mediarelay::Ticket ticket{kStream, kHolder, {}};
  ticket.secret.fill(7);
  std::string bytes = mediarelay::EncodeTicket(ticket);
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string Rtp(char mark) {
  std::string packet = {'\x80', '\x60', 0, 1, 0, 0, 0, 1, 0x11, 0x22, 0x33, 0x44};
  return packet + mark;
}

std::string Rtcp(char mark) {
  std::string packet = {'\x81', '\xC9', 0, 7, 0x55, 0x66, 0x77, static_cast<char>(0x88)};
  return packet + std::string(24, '\0') + mark;
}

// What the link handed on.
struct Received {
  std::mutex lock;                                    // guards packets
  std::vector<std::pair<bool, std::string>> packets;  // rtcp, bytes
  RelayLink::Receiver Receiver(int expectedIndex) {
    return [this, expectedIndex](int index, bool rtcp, const uint8_t* data, size_t size) {
      if (index != expectedIndex) return;
      std::lock_guard<std::mutex> guard(lock);
      packets.emplace_back(rtcp, std::string(reinterpret_cast<const char*>(data), size));
    };
  }
  size_t Count() {
    std::lock_guard<std::mutex> guard(lock);
    return packets.size();
  }
};

TEST(RelayLink, KeepsSayingHelloOnEverySocketWhileTheRelayIsSilent) {
  FakeRelay relay;
  RelayLink link;
  Received received;
  ASSERT_TRUE(link.Open("127.0.0.1", relay.Port(), PacketType::PublishHello, Ticket(), {1, 2},
                        received.Receiver(0)));
  std::map<uint8_t, int> hellos;
  std::map<uint8_t, uint16_t> ports;
  std::string packet;
  sockaddr_in from{};
  while (hellos[1] < 3 || hellos[2] < 3) {
    ASSERT_TRUE(relay.Receive(packet, from)) << "the hellos stopped";
    auto hello =
        mediarelay::DecodeHello(reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
    ASSERT_TRUE(hello.has_value());
    EXPECT_EQ(hello->type, PacketType::PublishHello);
    EXPECT_EQ(hello->ticket.streamUserId, kStream);
    EXPECT_EQ(hello->ticket.holderUserId, kHolder);
    ++hellos[hello->channel];
    // Each channel's hellos come from one socket of its own.
    if (!ports.count(hello->channel)) ports[hello->channel] = ntohs(from.sin_port);
    EXPECT_EQ(ports[hello->channel], ntohs(from.sin_port));
  }
  EXPECT_EQ(hellos.size(), 2u);
  EXPECT_NE(ports[1], ports[2]);
  EXPECT_EQ(ports[1], link.LocalPort(0));
  EXPECT_EQ(link.LastAnswer(0), RelayLink::Answer::None);
}

TEST(RelayLink, HandsOnOnlyTheRelaysRtpAndRtcpAndNotesItsAnswer) {
  FakeRelay relay;
  RelayLink link;
  Received received;
  ASSERT_TRUE(link.Open("127.0.0.1", relay.Port(), PacketType::ViewHello, Ticket(), {1},
                        received.Receiver(0)));
  std::string packet;
  sockaddr_in client{};
  ASSERT_TRUE(relay.Receive(packet, client));

  mediarelay::Answer answer{PacketType::Accepted, 1, kStream};
  relay.Send(mediarelay::EncodeAnswer(answer), client);
  struct Junk {
    const char* name;
    std::string bytes;
  };
  const Junk junk[] = {
      {"empty", std::string()},
      {"text", "hello there"},
      {"relay magic, bad type", std::string("VRL\x07\x01", 5) + std::string(24, 'x')},
      {"a hello", packet},
      {"short RTP header", std::string("\x80\x60\x00\x01", 4)},
      {"version 1", std::string("\x40\x60\x00\x01\x00\x00\x00\x01\x11\x22\x33\x44", 12)},
  };
  for (const Junk& j : junk) relay.Send(j.bytes, client);
  // RTP from anyone but the relay is dropped too.
  int stranger = socket(AF_INET, SOCK_DGRAM, 0);
  FakeRelay::SendFrom(stranger, Rtp('s'), client);
  relay.Send(Rtp('a'), client);
  relay.Send(Rtcp('b'), client);
  ASSERT_TRUE(QTest::qWaitFor([&] { return received.Count() >= 2; }, 5000));
  // A last packet from the stranger, then one from the relay.
  FakeRelay::SendFrom(stranger, Rtp('t'), client);
  relay.Send(Rtp('c'), client);
  ASSERT_TRUE(QTest::qWaitFor([&] { return received.Count() >= 3; }, 5000));
  close(stranger);
  link.Close();
  ASSERT_EQ(received.packets.size(), 3u);
  EXPECT_FALSE(received.packets[0].first);
  EXPECT_EQ(received.packets[0].second, Rtp('a'));
  EXPECT_TRUE(received.packets[1].first);
  EXPECT_EQ(received.packets[1].second, Rtcp('b'));
  EXPECT_EQ(received.packets[2].second, Rtp('c'));
  EXPECT_EQ(link.LastAnswer(0), RelayLink::Answer::None) << "closed: no sockets";
}

TEST(RelayLink, NotesARefusalAndKeepsAsking) {
  FakeRelay relay;
  RelayLink link;
  Received received;
  ASSERT_TRUE(link.Open("127.0.0.1", relay.Port(), PacketType::ViewHello, QByteArray(), {3},
                        received.Receiver(0)));
  std::string packet;
  sockaddr_in client{};
  ASSERT_TRUE(relay.Receive(packet, client));
  relay.Send(mediarelay::EncodeAnswer({PacketType::Refused, 3, kStream}), client);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return link.LastAnswer(0) == RelayLink::Answer::Refused; }, 5000));
  // Refused is an answer: hellos go on at the relay's pace.
  ASSERT_TRUE(relay.Receive(packet, client, mediarelay::kHelloIntervalMs * 3));
  EXPECT_TRUE(
      mediarelay::DecodeHello(reinterpret_cast<const uint8_t*>(packet.data()), packet.size())
          .has_value());
}

TEST(RelayLink, ClosesAtOnceRightAfterOpening) {
  // A close that comes before the link's thread runs its loop must still
  // end the thread; each round's hello shows the link really was open.
  FakeRelay relay;
  for (int round = 0; round < 50; ++round) {
    RelayLink link;
    Received received;
    ASSERT_TRUE(link.Open("127.0.0.1", relay.Port(), PacketType::ViewHello, Ticket(), {1},
                          received.Receiver(0)));
    link.Close();
    std::string packet;
    sockaddr_in from{};
    ASSERT_TRUE(relay.Receive(packet, from)) << "round " << round;
  }
}

TEST(RelayLink, RefusesWhatIsNoIpv4Address) {
  const char* addresses[] = {"", "relay.example", "::1", "300.1.1.1"};
  for (const char* address : addresses) {
    SCOPED_TRACE(address);
    RelayLink link;
    Received received;
    EXPECT_FALSE(link.Open(address, 9, PacketType::ViewHello, Ticket(), {1}, received.Receiver(0)));
  }
}

}  // namespace
