// The media relay's admission and forwarding, with real UDP sockets on
// loopback against a started relay. A packet that must not arrive is
// checked after a later packet of the same sender reached an admitted
// viewer: the relay sends in order, so anything it sent would be there.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "common/mediarelay.h"
#include "service/media/mediarelay.h"

namespace {

using mediarelay::PacketType;

constexpr int64_t kRoom = 1001;
constexpr int64_t kOtherRoom = 1002;
constexpr uint32_t kPublisher = 10001;
constexpr uint32_t kViewer = 10005;
constexpr uint32_t kSecondViewer = 10006;
constexpr int kWaitMs = 3000;

// A clock the test sets while the relay's thread reads it.
class TestClock : public Clock {
 public:
  uint32_t Now() const override { return FNow.load(); }
  void Advance(uint32_t ms) { FNow += ms; }

 private:
  std::atomic<uint32_t> FNow{100000};
};

mediarelay::Secret SecretOf(uint8_t seed) {
  mediarelay::Secret secret;
  for (size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<uint8_t>(seed * 31 + i);
  return secret;
}

// An RTP packet whose payload names it; sequence numbers count up.
std::string Rtp(const std::string& mark, uint16_t sequence = 1) {
  std::string packet = {'\x80',
                        '\x60',
                        static_cast<char>(sequence >> 8),
                        static_cast<char>(sequence),
                        0,
                        0,
                        0,
                        1,
                        0x11,
                        0x22,
                        0x33,
                        0x44};
  return packet + mark;
}

// A receiver report (RTCP packet type 201) carrying the mark after it.
std::string Rtcp(const std::string& mark) {
  std::string packet = {'\x81', '\xC9', 0, 7, 0x55, 0x66, 0x77, static_cast<char>(0x88)};
  return packet + std::string(24, '\0') + mark;
}

// A plain UDP socket on loopback, as a media client's would be.
class Peer {
 public:
  explicit Peer(uint16_t relayPort) {
    FSocket = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(FSocket, reinterpret_cast<sockaddr*>(&self), sizeof self);
    FRelay.sin_family = AF_INET;
    FRelay.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    FRelay.sin_port = htons(relayPort);
  }
  ~Peer() { close(FSocket); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  void Send(const std::string& bytes) {
    sendto(FSocket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&FRelay),
           sizeof FRelay);
  }

  // The next packet, waiting up to timeoutMs; empty when none came.
  std::optional<std::string> Receive(int timeoutMs = kWaitMs) {
    pollfd wait{FSocket, POLLIN, 0};
    if (poll(&wait, 1, timeoutMs) <= 0) return std::nullopt;
    char buffer[2048];
    const ssize_t got = recv(FSocket, buffer, sizeof buffer, 0);
    if (got < 0) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(got));
  }

  // Packets already waiting, without waiting for more.
  std::vector<std::string> Pending() {
    std::vector<std::string> packets;
    while (auto packet = Receive(0)) packets.push_back(*packet);
    return packets;
  }

  // Says hello and returns the relay's answer type, empty without one.
  std::optional<PacketType> Hello(PacketType type, uint32_t stream, uint32_t holder,
                                  const mediarelay::Secret& secret, uint8_t channel = 0) {
    Send(mediarelay::EncodeHello({type, channel, {stream, holder, secret}}));
    while (auto packet = Receive()) {
      const auto* data = reinterpret_cast<const uint8_t*>(packet->data());
      if (const auto answer = mediarelay::DecodeAnswer(data, packet->size())) return answer->type;
    }
    return std::nullopt;
  }

  // Waits for a packet that ends with the mark; every packet before it is
  // kept in `before`.
  bool ReceiveMarked(const std::string& mark, std::vector<std::string>* before = nullptr) {
    while (auto packet = Receive()) {
      if (packet->size() >= mark.size() && packet->ends_with(mark)) return true;
      if (before) before->push_back(*packet);
    }
    return false;
  }

 private:
  int FSocket = -1;
  sockaddr_in FRelay{};
};

class MediaRelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    media::MediaRelayOptions options;
    options.clock = &FClock;
    FRelay = std::make_unique<media::MediaRelay>(options);
    ASSERT_TRUE(FRelay->Start("127.0.0.1", 0));
    ASSERT_NE(FRelay->Port(), 0);
    FRelay->AddMember(kRoom, kPublisher, SecretOf(1));
    FRelay->AddMember(kRoom, kViewer, SecretOf(2));
    FRelay->AddMember(kRoom, kSecondViewer, SecretOf(3));
    FRelay->OpenStream(kRoom, kPublisher);
  }
  void TearDown() override { FRelay->Stop(); }

  std::unique_ptr<Peer> Publisher(uint8_t channel = 0) {
    auto peer = std::make_unique<Peer>(FRelay->Port());
    EXPECT_EQ(peer->Hello(PacketType::PublishHello, kPublisher, kPublisher, SecretOf(1), channel),
              PacketType::Accepted);
    return peer;
  }
  std::unique_ptr<Peer> Viewer(uint32_t user, uint8_t seed, uint8_t channel = 0) {
    auto peer = std::make_unique<Peer>(FRelay->Port());
    EXPECT_EQ(peer->Hello(PacketType::ViewHello, kPublisher, user, SecretOf(seed), channel),
              PacketType::Accepted);
    return peer;
  }

  TestClock FClock;
  std::unique_ptr<media::MediaRelay> FRelay;
};

TEST_F(MediaRelayTest, AdmittedViewersGetThePublishersRtpAndRtcp) {
  auto publisher = Publisher();
  auto viewer = Viewer(kViewer, 2);
  auto second = Viewer(kSecondViewer, 3);
  publisher->Send(Rtp("frame-1"));
  publisher->Send(Rtcp("sender-report"));
  for (Peer* peer : {viewer.get(), second.get()}) {
    EXPECT_EQ(peer->Receive(), Rtp("frame-1"));
    EXPECT_EQ(peer->Receive(), Rtcp("sender-report"));
  }
  const media::RelayCounters counters = FRelay->Counters();
  EXPECT_EQ(counters.forwardedPackets, 4u);
  EXPECT_EQ(counters.forwardedBytes, 2 * (Rtp("frame-1").size() + Rtcp("sender-report").size()));
  EXPECT_EQ(counters.acceptedHellos, 3u);
}

TEST_F(MediaRelayTest, ChannelsKeepTheirPacketsApart) {
  auto publisherVideo = Publisher(1);
  auto publisherAudio = Publisher(2);
  auto video = Viewer(kViewer, 2, 1);
  auto audio = Viewer(kViewer, 2, 2);
  publisherVideo->Send(Rtp("video"));
  publisherAudio->Send(Rtp("audio"));
  EXPECT_EQ(video->Receive(), Rtp("video"));
  EXPECT_EQ(audio->Receive(), Rtp("audio"));
  EXPECT_TRUE(video->Pending().empty());
  EXPECT_TRUE(audio->Pending().empty());
}

struct StrangerCase {
  const char* what;
  int64_t memberOf;  // a room the stranger is admitted to, 0 for none
  uint32_t holder;
  uint8_t seed;  // the secret its ticket carries
};

// Knowing the relay's address and port and the publisher's ID is not
// enough: the ticket must be the holder's own, for the publisher's room.
TEST_F(MediaRelayTest, AStrangerGetsNothingEvenKnowingAddressAndPort) {
  const StrangerCase cases[] = {
      {"a made-up ticket", 0, 20001, 9},
      {"a member's ID with a wrong secret", 0, kViewer, 9},
      {"the publisher's ID with a viewer's secret", 0, kPublisher, 2},
      {"a member of another room", kOtherRoom, 20002, 7},
  };
  auto publisher = Publisher();
  auto viewer = Viewer(kSecondViewer, 3);
  int sequence = 0;
  for (const StrangerCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.memberOf) FRelay->AddMember(c.memberOf, c.holder, SecretOf(c.seed));
    Peer stranger(FRelay->Port());
    EXPECT_EQ(stranger.Hello(PacketType::ViewHello, kPublisher, c.holder, SecretOf(c.seed)),
              PacketType::Refused);
    // Its feedback does not reach the publisher either.
    stranger.Send(Rtcp("stranger-feedback"));
    const std::string mark = "after-" + std::to_string(++sequence);
    publisher->Send(Rtp(mark));
    ASSERT_TRUE(viewer->ReceiveMarked(mark));
    EXPECT_TRUE(stranger.Pending().empty());
    EXPECT_TRUE(publisher->Pending().empty());
  }
  const media::RelayCounters counters = FRelay->Counters();
  EXPECT_EQ(counters.refusedHellos, 3u);
  EXPECT_EQ(counters.droppedUnknownStream, 1u);  // the other room has no such stream
  EXPECT_EQ(counters.droppedUnknownSource, 4u);
}

TEST_F(MediaRelayTest, AMemberWhoLeftStopsReceivingAtOnce) {
  auto publisher = Publisher();
  auto leaving = Viewer(kViewer, 2);
  auto staying = Viewer(kSecondViewer, 3);
  publisher->Send(Rtp("before"));
  ASSERT_EQ(leaving->Receive(), Rtp("before"));
  FRelay->RemoveMember(kRoom, kViewer);
  publisher->Send(Rtp("after"));
  std::vector<std::string> before;
  ASSERT_TRUE(staying->ReceiveMarked("after", &before));
  EXPECT_EQ(before, std::vector<std::string>({Rtp("before")}));
  EXPECT_TRUE(leaving->Pending().empty());
  // Its old ticket is no good any more.
  EXPECT_EQ(leaving->Hello(PacketType::ViewHello, kPublisher, kViewer, SecretOf(2)),
            PacketType::Refused);
}

TEST_F(MediaRelayTest, ANonHolderCannotPublish) {
  auto publisher = Publisher();
  auto viewer = Viewer(kViewer, 2);
  auto second = Viewer(kSecondViewer, 3);
  // A publish hello for someone else's stream, and for an own stream that
  // is not open.
  Peer impostor(FRelay->Port());
  EXPECT_EQ(impostor.Hello(PacketType::PublishHello, kPublisher, kViewer, SecretOf(2)),
            PacketType::Refused);
  EXPECT_EQ(impostor.Hello(PacketType::PublishHello, kViewer, kViewer, SecretOf(2)),
            PacketType::Refused);
  impostor.Send(Rtp("impostor"));
  // A viewer's binding sends RTP: nobody gets it.
  viewer->Send(Rtp("from-a-viewer"));
  publisher->Send(Rtp("real"));
  std::vector<std::string> before;
  ASSERT_TRUE(second->ReceiveMarked("real", &before));
  EXPECT_TRUE(before.empty());
  EXPECT_EQ(viewer->Receive(), Rtp("real"));
  EXPECT_TRUE(publisher->Pending().empty());
  const media::RelayCounters counters = FRelay->Counters();
  EXPECT_EQ(counters.refusedHellos, 1u);
  EXPECT_EQ(counters.droppedUnknownStream, 1u);
  EXPECT_EQ(counters.droppedUnknownSource, 1u);
  EXPECT_EQ(counters.droppedNonHolder, 1u);
}

TEST_F(MediaRelayTest, ViewerFeedbackReachesThePublisherOfItsChannel) {
  auto publisherVideo = Publisher(1);
  auto publisherAudio = Publisher(2);
  auto viewer = Viewer(kViewer, 2, 1);
  auto second = Viewer(kSecondViewer, 3, 1);
  viewer->Send(Rtcp("nack"));
  EXPECT_EQ(publisherVideo->Receive(), Rtcp("nack"));
  // Feedback goes to the publisher alone, not to the other viewers.
  publisherVideo->Send(Rtp("next"));
  std::vector<std::string> before;
  ASSERT_TRUE(second->ReceiveMarked("next", &before));
  EXPECT_TRUE(before.empty());
  EXPECT_TRUE(publisherAudio->Pending().empty());
}

TEST_F(MediaRelayTest, BadPacketsAreCountedAndForwardingGoesOn) {
  auto publisher = Publisher();
  auto viewer = Viewer(kViewer, 2);
  Peer stranger(FRelay->Port());
  stranger.Send(Rtp("spoofed"));                 // no binding
  stranger.Send("hello, is anyone there?");      // neither hello nor media
  stranger.Send("VRL\x01 short hello");          // the magic but not a hello
  publisher->Send(Rtp(std::string(1600, 'x')));  // oversized
  viewer->Send(std::string(40, '\0'));           // garbage from a bound viewer
  publisher->Send(Rtp("still-here"));
  std::vector<std::string> before;
  ASSERT_TRUE(viewer->ReceiveMarked("still-here", &before));
  EXPECT_TRUE(before.empty());
  const media::RelayCounters counters = FRelay->Counters();
  EXPECT_EQ(counters.droppedUnknownSource, 1u);
  EXPECT_EQ(counters.droppedGarbage, 3u);
  EXPECT_EQ(counters.droppedOversized, 1u);
  EXPECT_EQ(counters.forwardedPackets, 1u);
}

TEST_F(MediaRelayTest, AClosedStreamEndsItsBindings) {
  auto publisher = Publisher();
  auto viewer = Viewer(kViewer, 2);
  FRelay->CloseStream(kRoom, kPublisher);
  EXPECT_EQ(FRelay->Counters().bindings, 0u);
  EXPECT_EQ(viewer->Hello(PacketType::ViewHello, kPublisher, kViewer, SecretOf(2)),
            PacketType::Refused);
  FRelay->OpenStream(kRoom, kPublisher);
  EXPECT_EQ(viewer->Hello(PacketType::ViewHello, kPublisher, kViewer, SecretOf(2)),
            PacketType::Accepted);
  // The publisher's binding went with the stream: it must say hello again.
  publisher->Send(Rtp("unbound"));
  EXPECT_EQ(publisher->Hello(PacketType::PublishHello, kPublisher, kPublisher, SecretOf(1)),
            PacketType::Accepted);
  publisher->Send(Rtp("bound"));
  std::vector<std::string> before;
  ASSERT_TRUE(viewer->ReceiveMarked("bound", &before));
  EXPECT_TRUE(before.empty());
}

TEST_F(MediaRelayTest, AHelloFromANewAddressMovesTheBinding) {
  auto publisher = Publisher();
  auto old = Viewer(kViewer, 2);
  auto moved = Viewer(kViewer, 2);  // the same ticket from another socket
  auto second = Viewer(kSecondViewer, 3);
  publisher->Send(Rtp("one-copy"));
  ASSERT_TRUE(second->ReceiveMarked("one-copy"));
  EXPECT_EQ(moved->Receive(), Rtp("one-copy"));
  EXPECT_TRUE(old->Pending().empty());
}

// A binding lives while it is heard from: 10 s of silence is allowed,
// one millisecond more is not.
TEST_F(MediaRelayTest, ASilentBindingExpires) {
  auto publisher = Publisher();
  auto silent = Viewer(kViewer, 2);
  auto talking = Viewer(kSecondViewer, 3);
  FClock.Advance(6000);
  talking->Send(Rtcp("report"));
  ASSERT_EQ(publisher->Receive(), Rtcp("report"));
  FClock.Advance(4000);  // the silent viewer and the publisher: 10000 ms
  publisher->Send(Rtp("at-10000"));
  EXPECT_EQ(silent->Receive(), Rtp("at-10000"));
  ASSERT_EQ(talking->Receive(), Rtp("at-10000"));
  FClock.Advance(1);  // the silent viewer: 10001 ms since its hello
  talking->Send(Rtcp("report-2"));
  ASSERT_EQ(publisher->Receive(), Rtcp("report-2"));
  publisher->Send(Rtp("at-10001"));
  ASSERT_EQ(talking->Receive(), Rtp("at-10001"));
  EXPECT_TRUE(silent->Pending().empty());
  // A new hello admits it again.
  EXPECT_EQ(silent->Hello(PacketType::ViewHello, kPublisher, kViewer, SecretOf(2)),
            PacketType::Accepted);
  publisher->Send(Rtp("back"));
  EXPECT_TRUE(silent->ReceiveMarked("back"));
}

// A private microphone's stream: restricted to the viewers the rooms
// module allows, whatever tickets the others hold.
class RestrictedStreamTest : public MediaRelayTest {
 protected:
  static constexpr uint32_t kOwner = 10008;
  static constexpr uint8_t kOwnerSeed = 4;

  void SetUp() override {
    MediaRelayTest::SetUp();
    FRelay->AddMember(kRoom, kOwner, SecretOf(kOwnerSeed));
    FRelay->OpenStream(kRoom, kOwner, true);
  }
  std::unique_ptr<Peer> Owner() {
    auto peer = std::make_unique<Peer>(FRelay->Port());
    EXPECT_EQ(peer->Hello(PacketType::PublishHello, kOwner, kOwner, SecretOf(kOwnerSeed)),
              PacketType::Accepted);
    return peer;
  }
  // A viewer's socket and the relay's answer to its hello.
  std::pair<std::unique_ptr<Peer>, std::optional<PacketType>> Watch(uint32_t user, uint8_t seed) {
    auto peer = std::make_unique<Peer>(FRelay->Port());
    const auto answer = peer->Hello(PacketType::ViewHello, kOwner, user, SecretOf(seed));
    return {std::move(peer), answer};
  }
};

TEST_F(RestrictedStreamTest, OnlyAllowedViewersGetIt) {
  FRelay->AllowViewer(kRoom, kOwner, kViewer);
  auto owner = Owner();
  auto [allowed, allowedAnswer] = Watch(kViewer, 2);
  auto [other, otherAnswer] = Watch(kSecondViewer, 3);  // a member with a valid ticket
  EXPECT_EQ(allowedAnswer, PacketType::Accepted);
  EXPECT_EQ(otherAnswer, PacketType::Refused);
  // The owner watches its own stream without being allowed.
  auto [self, selfAnswer] = Watch(kOwner, kOwnerSeed);
  EXPECT_EQ(selfAnswer, PacketType::Accepted);

  other->Send(Rtcp("feedback-of-a-stranger"));
  owner->Send(Rtp("private"));
  EXPECT_EQ(allowed->Receive(), Rtp("private"));
  EXPECT_EQ(self->Receive(), Rtp("private"));
  EXPECT_TRUE(other->Pending().empty());
  EXPECT_TRUE(owner->Pending().empty());
  const media::RelayCounters counters = FRelay->Counters();
  EXPECT_EQ(counters.refusedViewers, 1u);
  EXPECT_EQ(counters.droppedUnknownSource, 1u);
  // The public stream of the same room admits everyone as before.
  EXPECT_TRUE(Viewer(kSecondViewer, 3));
}

TEST_F(RestrictedStreamTest, ADisallowedViewerStopsAtOnce) {
  FRelay->AllowViewer(kRoom, kOwner, kViewer);
  FRelay->AllowViewer(kRoom, kOwner, kSecondViewer);
  auto owner = Owner();
  auto [cut, cutAnswer] = Watch(kViewer, 2);
  auto [staying, stayingAnswer] = Watch(kSecondViewer, 3);
  ASSERT_EQ(cutAnswer, PacketType::Accepted);
  ASSERT_EQ(stayingAnswer, PacketType::Accepted);
  owner->Send(Rtp("before"));
  ASSERT_EQ(cut->Receive(), Rtp("before"));

  FRelay->DisallowViewer(kRoom, kOwner, kViewer);
  owner->Send(Rtp("after"));
  std::vector<std::string> before;
  ASSERT_TRUE(staying->ReceiveMarked("after", &before));
  EXPECT_EQ(before, std::vector<std::string>({Rtp("before")}));
  EXPECT_TRUE(cut->Pending().empty());
  // Its ticket still matches its membership, but the stream no longer
  // takes it; allowed again, it does.
  EXPECT_EQ(cut->Hello(PacketType::ViewHello, kOwner, kViewer, SecretOf(2)), PacketType::Refused);
  FRelay->AllowViewer(kRoom, kOwner, kViewer);
  EXPECT_EQ(cut->Hello(PacketType::ViewHello, kOwner, kViewer, SecretOf(2)), PacketType::Accepted);
  owner->Send(Rtp("again"));
  EXPECT_TRUE(cut->ReceiveMarked("again"));
}

// A public stream made restricted (its holder went private) keeps nobody
// until the rooms module allows them.
TEST_F(MediaRelayTest, AStreamMadeRestrictedEndsItsViewersUntilAllowed) {
  auto publisher = Publisher();
  auto viewer = Viewer(kViewer, 2);
  auto second = Viewer(kSecondViewer, 3);
  FRelay->OpenStream(kRoom, kPublisher, true);
  EXPECT_EQ(FRelay->Counters().bindings, 1u);  // the publisher's
  FRelay->AllowViewer(kRoom, kPublisher, kViewer);
  EXPECT_EQ(viewer->Hello(PacketType::ViewHello, kPublisher, kViewer, SecretOf(2)),
            PacketType::Accepted);
  EXPECT_EQ(second->Hello(PacketType::ViewHello, kPublisher, kSecondViewer, SecretOf(3)),
            PacketType::Refused);
  publisher->Send(Rtp("restricted"));
  EXPECT_EQ(viewer->Receive(), Rtp("restricted"));
  EXPECT_TRUE(second->Pending().empty());
  // Public again: everyone.
  FRelay->OpenStream(kRoom, kPublisher);
  EXPECT_EQ(second->Hello(PacketType::ViewHello, kPublisher, kSecondViewer, SecretOf(3)),
            PacketType::Accepted);
}

struct AllowanceCase {
  const char* what;
  bool leaves;    // the viewer leaves the room and comes back
  bool restarts;  // the relay stops and starts again
  bool admitted;  // after it
};

// An allowance is the viewer's while it stays in the room and the stream
// runs; a restarted relay keeps its admission tables.
TEST_F(RestrictedStreamTest, AnAllowanceLastsWhileTheViewerStays) {
  const AllowanceCase cases[] = {
      {"the relay restarts", false, true, true},
      {"the viewer leaves and comes back", true, false, false},
      {"the stream closes and opens again", false, false, false},
  };
  for (const AllowanceCase& c : cases) {
    SCOPED_TRACE(c.what);
    FRelay->AllowViewer(kRoom, kOwner, kViewer);
    if (c.leaves) {
      FRelay->RemoveMember(kRoom, kViewer);
      FRelay->AddMember(kRoom, kViewer, SecretOf(2));
    } else if (c.restarts) {
      FRelay->Stop();
      ASSERT_TRUE(FRelay->Start("127.0.0.1", 0));
    } else {
      FRelay->CloseStream(kRoom, kOwner);
      FRelay->OpenStream(kRoom, kOwner, true);
    }
    auto [viewer, answer] = Watch(kViewer, 2);
    EXPECT_EQ(answer, c.admitted ? PacketType::Accepted : PacketType::Refused);
    auto [other, otherAnswer] = Watch(kSecondViewer, 3);
    EXPECT_EQ(otherAnswer, PacketType::Refused);
    FRelay->DisallowViewer(kRoom, kOwner, kViewer);
  }
}

TEST(MediaRelay, StopEndsTheThreadAndStartBindsAgain) {
  media::MediaRelay relay;
  ASSERT_TRUE(relay.Start("127.0.0.1", 0));
  const uint16_t port = relay.Port();
  EXPECT_FALSE(relay.Start("127.0.0.1", 0));  // already running
  relay.Stop();
  media::MediaRelay other;
  ASSERT_TRUE(other.Start("127.0.0.1", port));  // the port was given back
  other.Stop();
  EXPECT_FALSE(relay.Start("not an address", 0));
}

}  // namespace
