#pragma once
// The media relay: a UDP forwarding unit that never decodes. Clients'
// sockets say hello with a ticket (common/mediarelay.h); an accepted hello
// binds the socket's address, as the relay sees it, to one stream, one
// channel and one role:
//   - from the publisher's binding of a channel, RTP and RTCP go to every
//     viewer binding of that stream and channel;
//   - from a viewer's binding, RTCP (reports, NACK, PLI) goes to the
//     publisher's binding of that channel; its RTP is dropped;
//   - from any other address only a hello is read; everything else is
//     dropped and counted.
// A public stream takes the view hellos of every member of its room; a
// restricted one (a private microphone, a hidden holder's) only those of
// the viewers the rooms module allowed.
// A member holds at most one binding per stream, channel and role: a hello
// from a new address moves it, so one ticket never draws two copies.
// Bindings that send nothing for kBindingIdleMs expire.
//
// One thread owns the socket and runs the receive loop (recvmmsg, then one
// sendmmsg per batch). The admission tables and the bindings are guarded
// by FLock, which the admission calls take from any thread.

#include <netinet/in.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/mediarelay.h"
#include "common/ticks.h"
#include "service/media/mediaadmission.h"

namespace media {

// What the relay did with the packets it received. A dropped packet is
// counted under one reason.
struct RelayCounters {
  uint64_t receivedPackets = 0;
  uint64_t forwardedPackets = 0;  // copies sent on, one per receiver
  uint64_t forwardedBytes = 0;
  uint64_t acceptedHellos = 0;
  // Neither a well-formed hello nor RTP or RTCP.
  uint64_t droppedGarbage = 0;
  // Larger than the relay's packet limit.
  uint64_t droppedOversized = 0;
  // RTP or RTCP from an address without a binding.
  uint64_t droppedUnknownSource = 0;
  // A hello whose ticket matches no member, or a publish hello of someone
  // who is not the stream's holder.
  uint64_t refusedHellos = 0;
  // RTP from a viewer's binding: a non-holder cannot publish.
  uint64_t droppedNonHolder = 0;
  // A hello of a member for a stream that is not open.
  uint64_t droppedUnknownStream = 0;
  // A view hello of a member that a restricted stream does not admit.
  uint64_t refusedViewers = 0;
  // RTCP from a viewer while the publisher has no binding on its channel.
  uint64_t droppedNoPublisher = 0;
  uint64_t expiredBindings = 0;
  uint64_t sendFailures = 0;
  // Bindings now.
  uint64_t bindings = 0;
};

struct MediaRelayOptions {
  // The tick counter idle expiry reads; the system's when empty.
  const Clock* clock = nullptr;
  // Larger packets are dropped: a media packet fits one Ethernet frame.
  size_t maxPacketBytes = 1500;
  uint32_t bindingIdleMs = mediarelay::kBindingIdleMs;
};

class MediaRelay final : public MediaAdmission {
 public:
  explicit MediaRelay(MediaRelayOptions options = {});
  ~MediaRelay() override;
  MediaRelay(const MediaRelay&) = delete;
  MediaRelay& operator=(const MediaRelay&) = delete;

  // Binds the UDP socket (IPv4; port 0: the kernel picks) and starts the
  // thread.
  bool Start(const std::string& bindAddress, uint16_t port);
  uint16_t Port() const { return FPort; }
  // Ends the thread promptly and closes the socket. The admission tables
  // stay, so a relay started again serves the same rooms.
  void Stop();

  void AddMember(int64_t roomId, uint32_t userId, const mediarelay::Secret& secret) override;
  void RemoveMember(int64_t roomId, uint32_t userId) override;
  using MediaAdmission::OpenStream;
  void OpenStream(int64_t roomId, uint32_t publisherId, bool restricted) override;
  void CloseStream(int64_t roomId, uint32_t publisherId) override;
  void AllowViewer(int64_t roomId, uint32_t publisherId, uint32_t viewerId) override;
  void DisallowViewer(int64_t roomId, uint32_t publisherId, uint32_t viewerId) override;

  RelayCounters Counters() const;

 private:
  using AddressKey = uint64_t;                     // IPv4 address and port of a socket
  using StreamKey = std::pair<int64_t, uint32_t>;  // room, publisher

  struct Binding {
    sockaddr_in address{};
    StreamKey stream;
    uint32_t holder = 0;
    uint8_t channel = 0;
    bool publisher = false;
    uint32_t lastHeard = 0;
  };

  struct Stream {
    bool restricted = false;
    std::unordered_set<uint32_t> allowed;  // the viewers of a restricted stream
    std::array<AddressKey, mediarelay::kMaxChannel + 1> publisher{};  // 0: none
    std::array<std::vector<AddressKey>, mediarelay::kMaxChannel + 1> viewers;
  };

  struct Membership {
    int64_t roomId = 0;
    mediarelay::Secret secret{};
  };

  // One packet to send, pointing into the receive buffers or the answers.
  struct Outgoing {
    const uint8_t* data;
    size_t size;
    sockaddr_in to;
  };

  void Run();
  // Decides one received packet; FLock held.
  void Handle(const uint8_t* data, size_t size, const sockaddr_in& from, uint32_t now);
  void HandleHello(const mediarelay::Hello& hello, const sockaddr_in& from, AddressKey key,
                   uint32_t now);
  void Answer(mediarelay::PacketType type, const mediarelay::Hello& hello, const sockaddr_in& to);
  void Bind(const Binding& binding, AddressKey key);
  void Unbind(AddressKey key);
  // Ends the viewer bindings of the stream for which keep is false.
  template <typename Keep>
  void UnbindViewers(const Stream& stream, Keep keep);
  bool Expired(const Binding& binding, uint32_t now) const;
  void Sweep(uint32_t now);
  void Refusal(const sockaddr_in& from, const char* why, uint32_t now);
  void SendAll();

  MediaRelayOptions FOptions;
  int FSocket = -1;
  int FWake = -1;  // an eventfd that ends the wait when Stop is called
  uint16_t FPort = 0;
  std::thread FThread;
  std::atomic<bool> FStop{false};

  mutable std::mutex FLock;                                        // guards everything below
  std::unordered_map<uint32_t, std::vector<Membership>> FMembers;  // by user ID
  std::map<StreamKey, Stream> FStreams;
  std::unordered_map<AddressKey, Binding> FBindings;
  RelayCounters FCounters;
  uint32_t FLastSweep = 0;
  // Refusals are logged at most once a few seconds, with a count of the
  // ones left out.
  uint32_t FLastRefusalLog = 0;
  bool FRefusalLogged = false;
  uint64_t FRefusalsUnlogged = 0;
  std::string FPendingLog;

  // Network thread only: this batch's answers (a deque, so the sends can
  // point into them while more are added) and sends.
  std::deque<std::string> FAnswers;
  std::vector<Outgoing> FOutgoing;
};

}  // namespace media
