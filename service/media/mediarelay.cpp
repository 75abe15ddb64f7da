/*
 * Forwards RTP and RTCP over one UDP socket between addresses that have proved with a ticket who
 * they are. The network thread receives a batch, decides each packet under FLock, queues the
 * copies and answers, and sends them after releasing the lock. A hello is checked against the
 * member and stream tables, which the admission calls fill from other threads, so a member and a
 * stream must be entered before a hello for them can succeed. Each binding is recorded twice, in
 * FBindings by address and in its stream's publisher or viewer lists. Bind and Unbind change both
 * records together, and Stop empties both.
 */
#include "service/media/mediarelay.h"

#include <arpa/inet.h>
#include <openssl/crypto.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "service/log.h"

namespace media {

namespace {

constexpr char kModule[] = "media";
constexpr int kBatch = 64;
// The most messages one sendmmsg call takes (the kernel's UIO_MAXIOV).
constexpr size_t kSendChunk = 1024;
// The loop looks at the stop flag and the idle bindings at least this
// often; arrivals and Stop wake it at once.
constexpr int kWaitMs = 200;
// Packets from an expired binding are refused at once in Handle, so the sweep only frees table
// entries and need not run more often.
constexpr uint32_t kSweepMs = 1000;
constexpr uint32_t kRefusalLogMs = 5000;
// The kernel caps these at its own limits (net.core.rmem_max, wmem_max).
constexpr int kSocketBufferBytes = 8 * 1024 * 1024;

uint64_t KeyOf(const sockaddr_in& address) {
  return (uint64_t{ntohl(address.sin_addr.s_addr)} << 16) | ntohs(address.sin_port);
}

std::string AddressText(const sockaddr_in& address) {
  char host[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, host, sizeof host);
  return std::string(host) + ":" + std::to_string(ntohs(address.sin_port));
}

}  // namespace

MediaRelay::MediaRelay(MediaRelayOptions options) : FOptions(options) {
  if (!FOptions.clock) FOptions.clock = &SystemClock::Instance();
}

// A std::thread destroyed while still joinable ends the program, so the thread is joined first.
MediaRelay::~MediaRelay() { Stop(); }

// Returns false when the relay already runs, the address is not numeric IPv4 or a socket call
// fails; each failure path closes what was opened, so Start can be tried again. FThread is used
// here without FLock, so Start and Stop must not overlap.
bool MediaRelay::Start(const std::string& bindAddress, uint16_t port) {
  if (FThread.joinable()) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (bindAddress.empty()) {
    address.sin_addr.s_addr = htonl(INADDR_ANY);
  } else if (inet_pton(AF_INET, bindAddress.c_str(), &address.sin_addr) != 1) {
    return false;
  }
  FSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (FSocket < 0) return false;
  setsockopt(FSocket, SOL_SOCKET, SO_RCVBUF, &kSocketBufferBytes, sizeof kSocketBufferBytes);
  setsockopt(FSocket, SOL_SOCKET, SO_SNDBUF, &kSocketBufferBytes, sizeof kSocketBufferBytes);
  socklen_t length = sizeof address;
  // getsockname overwrites the address with the one really bound, so a request for port 0 still
  // yields the kernel's choice in FPort below.
  if (bind(FSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(FSocket);
    FSocket = -1;
    return false;
  }
  FWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (FWake < 0) {
    close(FSocket);
    FSocket = -1;
    return false;
  }
  FPort = ntohs(address.sin_port);
  // The flag is still true after an earlier Stop; it must be cleared before the thread starts, or
  // Run would return at once.
  FStop = false;
  FThread = std::thread(&MediaRelay::Run, this);
  servicelog::Info(kModule, "media relay listening on UDP port " + std::to_string(FPort));
  return true;
}

// The flag is set before the eventfd is written, so the woken loop sees it. The descriptors are
// closed only after the join, because the thread uses them until then. A second call finds no
// joinable thread and does nothing.
void MediaRelay::Stop() {
  if (!FThread.joinable()) return;
  FStop = true;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(FWake, &one, sizeof one);
  FThread.join();
  close(FSocket);
  close(FWake);
  FSocket = FWake = -1;
  std::lock_guard<std::mutex> lock(FLock);
  // The streams stay open but their address lists must go with the bindings; otherwise they would
  // name keys that no longer exist. Clients have to say hello again after a restart.
  FBindings.clear();
  for (auto& [key, stream] : FStreams) {
    stream.publisher.fill(0);
    for (auto& viewers : stream.viewers) viewers.clear();
  }
}

void MediaRelay::AddMember(int64_t roomId, uint32_t userId, const mediarelay::Secret& secret) {
  std::lock_guard<std::mutex> lock(FLock);
  std::vector<Membership>& rooms = FMembers[userId];
  for (Membership& membership : rooms) {
    if (membership.roomId != roomId) continue;
    membership.secret = secret;
    // Bindings made with the old secret end on every stream of the room, whether publishing or
    // viewing. The keys are gathered first because Unbind erases from the map being walked.
    std::vector<AddressKey> made;
    for (const auto& [key, binding] : FBindings) {
      if (binding.holder == userId && binding.stream.first == roomId) made.push_back(key);
    }
    for (AddressKey key : made) Unbind(key);
    return;
  }
  rooms.push_back({roomId, secret});
}

void MediaRelay::RemoveMember(int64_t roomId, uint32_t userId) {
  std::lock_guard<std::mutex> lock(FLock);
  const auto found = FMembers.find(userId);
  if (found != FMembers.end()) {
    std::erase_if(found->second, [&](const Membership& m) { return m.roomId == roomId; });
    // A user in no room leaves no empty list behind, so the table grows only with present members.
    if (found->second.empty()) FMembers.erase(found);
  }
  std::vector<AddressKey> held;
  for (const auto& [key, binding] : FBindings) {
    if (binding.holder == userId && binding.stream.first == roomId) held.push_back(key);
  }
  for (AddressKey key : held) Unbind(key);
  // A member who comes back is allowed again by the rooms module, or not.
  for (auto& [key, stream] : FStreams) {
    if (key.first == roomId) stream.allowed.erase(userId);
  }
}

// A new entry starts public, so opening a public stream needs nothing more, and repeating the
// current mode keeps bindings and allowed viewers. Going public keeps the viewers bound. Going
// restricted ends every viewer binding, including the publisher's own view, but leaves the
// publishing one.
void MediaRelay::OpenStream(int64_t roomId, uint32_t publisherId, bool restricted) {
  std::lock_guard<std::mutex> lock(FLock);
  Stream& stream = FStreams[{roomId, publisherId}];
  if (stream.restricted == restricted) return;
  stream.restricted = restricted;
  stream.allowed.clear();
  if (restricted) UnbindViewers(stream, [](const Binding&) { return false; });
}

// Only grants permission: the viewer is bound when its next hello arrives. A change of mode clears
// the list, so the stream must be made restricted before its viewers are allowed.
void MediaRelay::AllowViewer(int64_t roomId, uint32_t publisherId, uint32_t viewerId) {
  std::lock_guard<std::mutex> lock(FLock);
  const auto found = FStreams.find({roomId, publisherId});
  if (found != FStreams.end()) found->second.allowed.insert(viewerId);
}

void MediaRelay::DisallowViewer(int64_t roomId, uint32_t publisherId, uint32_t viewerId) {
  std::lock_guard<std::mutex> lock(FLock);
  const auto found = FStreams.find({roomId, publisherId});
  if (found == FStreams.end()) return;
  // Permission goes before the bindings, both under one lock, so no hello can bind the viewer
  // again in between.
  found->second.allowed.erase(viewerId);
  UnbindViewers(found->second, [&](const Binding& b) { return b.holder != viewerId; });
}

template <typename Keep>
void MediaRelay::UnbindViewers(const Stream& stream, Keep keep) {
  // Unbind reorders and shrinks the viewer lists walked here, so the keys are collected first and
  // ended afterwards. The caller holds FLock.
  std::vector<AddressKey> ended;
  for (const auto& viewers : stream.viewers) {
    for (AddressKey key : viewers) {
      const auto binding = FBindings.find(key);
      if (binding != FBindings.end() && !keep(binding->second)) ended.push_back(key);
    }
  }
  for (AddressKey key : ended) Unbind(key);
}

void MediaRelay::CloseStream(int64_t roomId, uint32_t publisherId) {
  std::lock_guard<std::mutex> lock(FLock);
  const auto found = FStreams.find({roomId, publisherId});
  if (found == FStreams.end()) return;
  // The keys are copied because Unbind changes these lists; a publisher slot of 0 is empty and
  // skipped. The stream is erased last, once nothing is bound to it.
  std::vector<AddressKey> keys;
  for (size_t channel = 0; channel <= mediarelay::kMaxChannel; ++channel) {
    if (found->second.publisher[channel]) keys.push_back(found->second.publisher[channel]);
    keys.insert(keys.end(), found->second.viewers[channel].begin(),
                found->second.viewers[channel].end());
  }
  for (AddressKey key : keys) Unbind(key);
  FStreams.erase({roomId, publisherId});
}

RelayCounters MediaRelay::Counters() const {
  std::lock_guard<std::mutex> lock(FLock);
  RelayCounters counters = FCounters;
  // Taken from the table at the time of the call, so it still includes idle bindings the sweep has
  // not reached.
  counters.bindings = FBindings.size();
  return counters;
}

void MediaRelay::Run() {
  // The extra byte reveals oversized packets. With the default limit of 1500, a datagram of 4000
  // bytes is cut to 1501, which Handle sees as over the limit; a buffer of exactly 1500 would make
  // it look valid.
  const size_t bufferBytes = FOptions.maxPacketBytes + 1;
  std::vector<uint8_t> buffers(kBatch * bufferBytes);
  std::array<mmsghdr, kBatch> messages{};
  std::array<iovec, kBatch> vectors{};
  std::array<sockaddr_in, kBatch> sources{};
  pollfd waits[2] = {{FSocket, POLLIN, 0}, {FWake, POLLIN, 0}};
  while (!FStop) {
    // The headers are rebuilt for each call because recvmmsg writes the name length, flags and
    // message length back into them.
    for (int i = 0; i < kBatch; ++i) {
      vectors[i] = {buffers.data() + i * bufferBytes, bufferBytes};
      messages[i].msg_hdr = {};
      messages[i].msg_hdr.msg_name = &sources[i];
      messages[i].msg_hdr.msg_namelen = sizeof sources[i];
      messages[i].msg_hdr.msg_iov = &vectors[i];
      messages[i].msg_hdr.msg_iovlen = 1;
      messages[i].msg_len = 0;
    }
    // Reads without waiting, so under load the loop goes from batch to batch and polls only when a
    // read brings nothing.
    int got = recvmmsg(FSocket, messages.data(), kBatch, MSG_DONTWAIT, nullptr);
    if (got <= 0) {
      if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        servicelog::Error(kModule, std::string("receive failed: ") + strerror(errno));
      }
      got = 0;
      // The eventfd is never read, so once written it stays readable and no wait can miss the
      // stop; the next Start makes a new one.
      poll(waits, 2, kWaitMs);
    }
    const uint32_t now = FOptions.clock->Now();
    std::string log;
    {
      std::lock_guard<std::mutex> lock(FLock);
      for (int i = 0; i < got; ++i) {
        if (messages[i].msg_hdr.msg_namelen != sizeof(sockaddr_in) ||
            sources[i].sin_family != AF_INET) {
          continue;
        }
        Handle(static_cast<const uint8_t*>(vectors[i].iov_base), messages[i].msg_len, sources[i],
               now);
      }
      Sweep(now);
      // The line is taken out under the lock and written after it is released, so a slow log sink
      // does not hold up the admission calls.
      log.swap(FPendingLog);
    }
    // Must finish before the next recvmmsg, since the queued packets point into the receive
    // buffers it overwrites.
    SendAll();
    if (!log.empty()) servicelog::Warning(kModule, log);
  }
}

bool MediaRelay::Expired(const Binding& binding, uint32_t now) const {
  // A binding silent for exactly the idle time is still live; it expires one tick later.
  return TicksBetween(binding.lastHeard, now) > FOptions.bindingIdleMs;
}

void MediaRelay::Handle(const uint8_t* data, size_t size, const sockaddr_in& from, uint32_t now) {
  ++FCounters.receivedPackets;
  if (size > FOptions.maxPacketBytes) {
    ++FCounters.droppedOversized;
    return;
  }
  const AddressKey key = KeyOf(from);
  // Hellos are sorted out before the media checks because they are the only packets that need no
  // binding.
  if (mediarelay::IsRelayPacket(data, size)) {
    if (const auto hello = mediarelay::DecodeHello(data, size)) {
      HandleHello(*hello, from, key, now);
    } else {
      ++FCounters.droppedGarbage;
    }
    return;
  }
  const bool rtp = mediarelay::IsRtp(data, size);
  if (!rtp && !mediarelay::IsRtcp(data, size)) {
    ++FCounters.droppedGarbage;
    return;
  }
  auto found = FBindings.find(key);
  // Expiry is tested here as well, since the sweep may be up to a second or so behind.
  if (found != FBindings.end() && Expired(found->second, now)) {
    Unbind(key);
    ++FCounters.expiredBindings;
    found = FBindings.end();
  }
  if (found == FBindings.end()) {
    ++FCounters.droppedUnknownSource;
    return;
  }
  Binding& binding = found->second;
  // Any RTP or RTCP keeps the binding alive, even a viewer's RTP that is dropped below.
  binding.lastHeard = now;
  const auto stream = FStreams.find(binding.stream);
  if (stream == FStreams.end()) {  // bindings go with their stream; kept for safety
    ++FCounters.droppedUnknownSource;
    return;
  }
  if (binding.publisher) {
    for (AddressKey viewer : stream->second.viewers[binding.channel]) {
      const auto to = FBindings.find(viewer);
      if (to == FBindings.end() || Expired(to->second, now)) continue;
      // The payload is not copied: a packet of 1200 bytes for three viewers queues three entries
      // on one buffer and counts 3 packets and 3600 bytes.
      FOutgoing.push_back({data, size, to->second.address});
      ++FCounters.forwardedPackets;
      FCounters.forwardedBytes += size;
    }
    return;
  }
  if (rtp) {
    ++FCounters.droppedNonHolder;
    return;
  }
  // With no publisher the slot is 0, which matches no binding, so the lookup fails and the packet
  // is dropped.
  const auto publisher = FBindings.find(stream->second.publisher[binding.channel]);
  if (publisher == FBindings.end() || Expired(publisher->second, now)) {
    ++FCounters.droppedNoPublisher;
    return;
  }
  FOutgoing.push_back({data, size, publisher->second.address});
  ++FCounters.forwardedPackets;
  FCounters.forwardedBytes += size;
}

void MediaRelay::HandleHello(const mediarelay::Hello& hello, const sockaddr_in& from,
                             AddressKey key, uint32_t now) {
  const mediarelay::Ticket& ticket = hello.ticket;
  const bool publish = hello.type == mediarelay::PacketType::PublishHello;
  const Membership* member = nullptr;
  if (const auto found = FMembers.find(ticket.holderUserId); found != FMembers.end()) {
    for (const Membership& candidate : found->second) {
      // The comparison takes the same time wherever the bytes differ, so timing does not show how
      // much of a secret was right. The membership that matches also decides the room in which the
      // stream is looked up.
      if (CRYPTO_memcmp(candidate.secret.data(), ticket.secret.data(), mediarelay::kSecretBytes) ==
          0) {
        member = &candidate;
        break;
      }
    }
  }
  if (!member || (publish && ticket.holderUserId != ticket.streamUserId)) {
    ++FCounters.refusedHellos;
    Refusal(from, !member ? "the ticket matches no member" : "a publish hello of a non-holder",
            now);
    return Answer(mediarelay::PacketType::Refused, hello, from);
  }
  const StreamKey streamKey{member->roomId, ticket.streamUserId};
  const auto stream = FStreams.find(streamKey);
  if (stream == FStreams.end()) {
    ++FCounters.droppedUnknownStream;
    return Answer(mediarelay::PacketType::Refused, hello, from);
  }
  // The stream's own holder may view it without being on the allowed list.
  if (!publish && stream->second.restricted && ticket.holderUserId != ticket.streamUserId &&
      !stream->second.allowed.contains(ticket.holderUserId)) {
    ++FCounters.refusedViewers;
    Refusal(from, "a viewer the restricted stream does not admit", now);
    return Answer(mediarelay::PacketType::Refused, hello, from);
  }
  Binding binding;
  binding.address = from;
  binding.stream = streamKey;
  binding.holder = ticket.holderUserId;
  binding.channel = hello.channel;
  binding.publisher = publish;
  binding.lastHeard = now;
  const auto existing = FBindings.find(key);
  // A repeated identical hello only refreshes the time, so a client can use it to keep a quiet
  // binding alive.
  if (existing != FBindings.end() && existing->second.stream == streamKey &&
      existing->second.holder == binding.holder && existing->second.channel == binding.channel &&
      existing->second.publisher == publish) {
    existing->second.lastHeard = now;
  } else {
    // An address holds one binding. Bind would overwrite the map entry but leave the key in the
    // old stream's lists, so the old binding is ended first.
    if (existing != FBindings.end()) Unbind(key);
    // The member's binding of this stream, channel and role moves here.
    if (publish) {
      if (const AddressKey earlier = stream->second.publisher[hello.channel]) Unbind(earlier);
    } else {
      // Unbind changes the list being walked, so the loop must stop right after it; one match is
      // enough, as a holder has at most one view binding per channel.
      for (AddressKey viewer : stream->second.viewers[hello.channel]) {
        const auto held = FBindings.find(viewer);
        if (held != FBindings.end() && held->second.holder == binding.holder) {
          Unbind(viewer);
          break;
        }
      }
    }
    Bind(binding, key);
  }
  ++FCounters.acceptedHellos;
  Answer(mediarelay::PacketType::Accepted, hello, from);
}

void MediaRelay::Answer(mediarelay::PacketType type, const mediarelay::Hello& hello,
                        const sockaddr_in& to) {
  // A short string may keep its bytes inside the object, so the queued pointer holds only while
  // the element stays in place until SendAll clears the queue.
  FAnswers.push_back(mediarelay::EncodeAnswer({type, hello.channel, hello.ticket.streamUserId}));
  const std::string& bytes = FAnswers.back();
  FOutgoing.push_back({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), to});
}

void MediaRelay::Bind(const Binding& binding, AddressKey key) {
  Stream& stream = FStreams[binding.stream];
  if (binding.publisher) {
    stream.publisher[binding.channel] = key;
  } else {
    stream.viewers[binding.channel].push_back(key);
  }
  FBindings[key] = binding;
}

// Does nothing for an unknown key. The key is passed by value, so it stays valid while the lists
// it came from change.
void MediaRelay::Unbind(AddressKey key) {
  const auto found = FBindings.find(key);
  if (found == FBindings.end()) return;
  const Binding& binding = found->second;
  if (const auto stream = FStreams.find(binding.stream); stream != FStreams.end()) {
    if (binding.publisher) {
      // The slot is cleared only if it still names this address, so a newer publisher is not
      // removed.
      if (stream->second.publisher[binding.channel] == key)
        stream->second.publisher[binding.channel] = 0;
    } else {
      std::vector<AddressKey>& viewers = stream->second.viewers[binding.channel];
      const auto at = std::find(viewers.begin(), viewers.end(), key);
      // The last entry fills the gap, as order does not matter: removing A from A, B, C leaves C,
      // B.
      if (at != viewers.end()) {
        *at = viewers.back();
        viewers.pop_back();
      }
    }
  }
  FBindings.erase(found);
}

void MediaRelay::Sweep(uint32_t now) {
  if (TicksBetween(FLastSweep, now) < kSweepMs) return;
  FLastSweep = now;
  std::vector<AddressKey> idle;
  for (const auto& [key, binding] : FBindings) {
    if (Expired(binding, now)) idle.push_back(key);
  }
  for (AddressKey key : idle) Unbind(key);
  FCounters.expiredBindings += idle.size();
}

void MediaRelay::Refusal(const sockaddr_in& from, const char* why, uint32_t now) {
  // The flag lets the first refusal through even when the clock reads less than 5000. After a line
  // at 10000, forty refusals up to 14999 are only counted, and one at 15000 is logged with "40
  // more". A batch shares one time, so it yields at most one line and FPendingLog needs no queue.
  if (FRefusalLogged && TicksBetween(FLastRefusalLog, now) < kRefusalLogMs) {
    ++FRefusalsUnlogged;
    return;
  }
  FPendingLog = "refused a hello from " + AddressText(from) + ": " + why;
  if (FRefusalsUnlogged) {
    FPendingLog += " (and " + std::to_string(FRefusalsUnlogged) + " more since the last line)";
  }
  FRefusalsUnlogged = 0;
  FRefusalLogged = true;
  FLastRefusalLog = now;
}

void MediaRelay::SendAll() {
  if (FOutgoing.empty()) return;
  // Both arrays get their full size at once, because the headers point into them and into
  // FOutgoing; growth would break those pointers.
  std::vector<mmsghdr> messages(FOutgoing.size());
  std::vector<iovec> vectors(FOutgoing.size());
  for (size_t i = 0; i < FOutgoing.size(); ++i) {
    Outgoing& out = FOutgoing[i];
    vectors[i] = {const_cast<uint8_t*>(out.data), out.size};
    messages[i].msg_hdr.msg_name = &out.to;
    messages[i].msg_hdr.msg_namelen = sizeof out.to;
    messages[i].msg_hdr.msg_iov = &vectors[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }
  uint64_t failures = 0;
  size_t sent = 0;
  while (sent < messages.size()) {
    const unsigned count = static_cast<unsigned>(std::min(kSendChunk, messages.size() - sent));
    // sendmmsg stops at the first message that fails and reports an error only if that is the
    // first of the call. If the fourth of ten cannot go, one call returns 3, the next fails, and
    // the loop skips that message and continues with the fifth.
    const int done = sendmmsg(FSocket, messages.data() + sent, count, 0);
    if (done > 0) {
      sent += static_cast<size_t>(done);
    } else if (done < 0 && errno == EINTR) {
      continue;
    } else {
      ++failures;  // this one cannot go (an unreachable address): the others still do
      ++sent;
    }
  }
  FOutgoing.clear();
  FAnswers.clear();
  if (failures) {
    std::lock_guard<std::mutex> lock(FLock);
    FCounters.sendFailures += failures;
  }
}

}  // namespace media
