/*
 * Runs the lobby's ENet host on one thread and carries packets between clients and the dispatcher.
 * Start binds the host before it launches Serve, and Stop joins the thread before the host is
 * destroyed, so the two never use it at once. Serve hands events to Handle, which hangs a Peer on
 * ENet's data pointer at connect. A received packet must pass the budget, the identifier byte and
 * the length limit before it is dispatched; then it is answered or counted as dropped.
 */
#include "service/lobby/lobbyserver.h"

#include <memory>

#include "quillnet/quillnet.h"
#include "service/lobby/peerbudget.h"
#include "service/log.h"

namespace {

// How long the thread waits on the socket before it looks at the stop flag.
constexpr enet_uint32 kServiceSliceMs = 10;
// The longest request is the login: its layout and the identifier byte.
constexpr size_t kLongestPacket = TLoginRequest::kSize + 1;
// Dropped packets of one peer logged one by one; after that only counted.
constexpr uint32_t kLoggedDropsPerPeer = 5;

// The static runs enet_initialize once per process, even with several servers starting together,
// and remembers the result, so a failure is not retried.
bool InitializeEnetOnce() {
  static const bool initialized = enet_initialize() == 0;
  return initialized;
}

}  // namespace

// The server's state for one connection, owned through ENetPeer::data. It is freed in one of three
// places: the disconnect event, DropOverdue or Goodbye; each also clears the pointer.
struct LobbyServer::Peer {
  Peer(uint32_t id, const LobbyServerOptions& options)
      : id(id), budget(*options.clock, options.burstRequests, options.requestsPerSecond) {}

  // Names the peer in the log and is also the session value the welcome sends back.
  uint32_t id;
  PeerBudget budget;
  uint32_t dropped = 0;
  uint32_t overBudget = 0;
};

LobbyServer::LobbyServer(const LobbyDispatcher& dispatcher, LobbyServerOptions options)
    : FDispatcher(dispatcher),
      FOptions(std::move(options)),
      FDeadlines(FOptions.sessions.proofDeadlineMs) {}

LobbyServer::~LobbyServer() { Stop(); }

bool LobbyServer::Start(std::string& error) {
  // A second call while serving succeeds and changes nothing.
  if (FHost) return true;
  if (!InitializeEnetOnce()) {
    error = "ENet cannot be initialised";
    return false;
  }
  ENetAddress address{};
  // A literal IP address is tried first; only if that fails is the text looked up as a host name.
  if (enet_address_set_host_ip(&address, FOptions.bindAddress.c_str()) != 0 &&
      enet_address_set_host(&address, FOptions.bindAddress.c_str()) != 0) {
    error = "cannot resolve the bind address " + FOptions.bindAddress;
    return false;
  }
  address.port = FOptions.port;
  // One channel, the channel 0 Reply sends on; the two zeros leave bandwidth unlimited in both
  // directions.
  FHost = enet_host_create(&address, FOptions.maxPeers, 1, 0, 0);
  if (!FHost) {
    error = "cannot bind " + FOptions.bindAddress + ":" + std::to_string(FOptions.port);
    return false;
  }
  ApplySessionLimits(*FHost, FOptions.sessions);
  ENetAddress bound{};
  enet_socket_get_address(FHost->socket, &bound);
  FPort = bound.port;
  FStop = false;
  FThread = std::thread(&LobbyServer::Serve, this);
  servicelog::Info(
      "lobby", "serving lobby and bank on " + FOptions.bindAddress + ":" + std::to_string(FPort));
  return true;
}

void LobbyServer::Stop() {
  // Not joinable before a successful Start or after an earlier Stop, so the destructor may call
  // this again without harm.
  if (!FThread.joinable()) return;
  FStop = true;
  // Serve says its goodbyes through FHost on the way out, so the host has to live until the thread
  // has ended.
  FThread.join();
  enet_host_destroy(FHost);
  FHost = nullptr;
}

void LobbyServer::Serve() {
  ENetEvent event;
  while (!FStop.load()) {
    // Waits up to one slice for the first event; the inner loop then drains those already queued
    // without waiting on the socket again.
    int result = enet_host_service(FHost, &event, kServiceSliceMs);
    while (result > 0) {
      Handle(event);
      result = enet_host_check_events(FHost, &event);
    }
    DropOverdue();
    // enet_peer_send only queues, so this puts the replies of the round on the wire before the
    // next wait.
    enet_host_flush(FHost);
  }
  Goodbye();
}

void LobbyServer::Handle(const ENetEvent& event) {
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      event.peer->data = new Peer(FNextPeerId++, FOptions);
      FDeadlines.Opened(event.peer, FOptions.clock->Now());
      return;
    case ENET_EVENT_TYPE_RECEIVE:
      if (event.peer->data) Receive(event.peer, *event.packet);
      // ENet hands the packet over with the event, so it is freed here even when the peer has no
      // state.
      enet_packet_destroy(event.packet);
      return;
    case ENET_EVENT_TYPE_DISCONNECT: {
      // Holds the state until the end of the case, so the summary below can still read its counts.
      std::unique_ptr<Peer> state(static_cast<Peer*>(event.peer->data));
      event.peer->data = nullptr;
      FDeadlines.Closed(event.peer);
      // Written only when something went unlogged or over budget: five drops or fewer already have
      // a line each.
      if (state && (state->dropped > kLoggedDropsPerPeer || state->overBudget > 0))
        servicelog::Warning("lobby", "peer " + std::to_string(state->id) + " left after " +
                                         std::to_string(state->dropped) + " dropped and " +
                                         std::to_string(state->overBudget) +
                                         " over-budget packets");
      return;
    }
    case ENET_EVENT_TYPE_NONE:
      return;
  }
}

void LobbyServer::Receive(ENetPeer* peer, const ENetPacket& packet) {
  Peer& state = *static_cast<Peer*>(peer->data);
  // The budget comes before any look at the content, so malformed packets use up tokens too.
  // Excess packets count in overBudget, not in dropped, and only the first of them is logged.
  if (!state.budget.Take()) {
    if (state.overBudget++ == 0)
      servicelog::Warning("lobby", "peer " + std::to_string(state.id) +
                                       " sends too fast: its excess requests are dropped");
    return;
  }
  const size_t length = packet.dataLength;
  // The length test must stay first, since an empty packet has no byte to compare.
  if (length == 0 || packet.data[0] != kQuillnetApplicationMessage) {
    Drop(state, "packet without the application identifier");
    return;
  }
  if (length > kLongestPacket) {
    Drop(state, "long packet of " + std::to_string(length - 1) + " bytes");
    return;
  }
  // Skips the identifier byte, so the dispatcher's sizes are those of the message alone.
  const DispatchOutcome outcome = FDispatcher.Answer(
      packet.data + 1, length - 1, static_cast<int32_t>(state.id), peer->address.host);
  if (outcome.answer.isEmpty()) {
    Drop(state, outcome.refusal);
    return;
  }
  // Takes the session off the deadline list for good; a later failed request does not put it back.
  if (outcome.proven) FDeadlines.Proven(peer);
  Reply(peer, outcome.answer);
}

// A session that holds a slot without logging in is let go.
void LobbyServer::DropOverdue() {
  const uint32_t now = FOptions.clock->Now();
  const std::vector<ENetPeer*> overdue = FDeadlines.TakeOverdue(now);
  if (overdue.empty()) return;
  for (ENetPeer* peer : overdue) {
    // The state is freed here because enet_peer_disconnect_now raises no disconnect event on this
    // side. TakeOverdue has already forgotten the session, so Closed is not needed.
    delete static_cast<Peer*>(peer->data);
    peer->data = nullptr;
    enet_peer_disconnect_now(peer, kQuillnetDisconnectNotice);
  }
  servicelog::Warning(
      "lobby", std::to_string(overdue.size()) + " sessions dropped: no login within the deadline");
}

void LobbyServer::Drop(Peer& state, const std::string& reason) {
  // Drops one to four get a plain line, the fifth adds the closing note, and from the sixth on
  // only the count grows, to be reported when the peer disconnects.
  if (++state.dropped > kLoggedDropsPerPeer) return;
  servicelog::Warning("lobby", "peer " + std::to_string(state.id) + ": dropped " + reason +
                                   (state.dropped == kLoggedDropsPerPeer
                                        ? " (further drops of this peer are only counted)"
                                        : ""));
}

void LobbyServer::Reply(ENetPeer* peer, const QByteArray& message) {
  QByteArray packet;
  packet.reserve(message.size() + 1);
  packet.append(static_cast<char>(kQuillnetApplicationMessage));
  packet.append(message);
  ENetPacket* out = enet_packet_create(packet.constData(), static_cast<size_t>(packet.size()),
                                       ENET_PACKET_FLAG_RELIABLE);
  // A successful send passes the packet to ENet; after a failed one it still belongs to the caller
  // and must be destroyed here.
  if (out && enet_peer_send(peer, 0, out) != 0) enet_packet_destroy(out);
}

void LobbyServer::Goodbye() {
  // Walks every slot, used or not: an unused one has a null data pointer, which delete accepts,
  // and only connected peers are sent the notice.
  for (size_t i = 0; i < FHost->peerCount; ++i) {
    ENetPeer* peer = &FHost->peers[i];
    delete static_cast<Peer*>(peer->data);
    peer->data = nullptr;
    if (peer->state == ENET_PEER_STATE_CONNECTED)
      enet_peer_disconnect_now(peer, kQuillnetDisconnectNotice);
  }
  enet_host_flush(FHost);
}
