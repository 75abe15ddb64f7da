// GIO before any Qt header: its structures have members named "signals".
#include <gio/gio.h>

#include "platform/mediax/relaylink.h"

#include <memory>

namespace {

// Until the relay first answers, hellos go out this often: a lost first
// hello should not cost the first couple of seconds of a stream.
constexpr int kEagerHelloMs = 250;
// The excess of a longer datagram may be discarded by the receive, so what is handed on never
// exceeds this.
constexpr int kMaxPacket = 2048;

// Tells OnReadable which socket woke it. One record is allocated per watch and belongs to the
// watch, which deletes it when destroyed.
struct Readable {
  RelayLink* link;
  int index;
};

}  // namespace

// Close joins the link's thread, so the link must not be destroyed from its own receiver or from
// posted work: a thread cannot join itself.
RelayLink::~RelayLink() { Close(); }

// A link that is already open is closed first. Sockets, watches and timer are all built before the
// thread starts, so the thread never sees FSockets change under it; any failure returns with
// everything released again.
bool RelayLink::Open(const QString& address, uint16_t port, mediarelay::PacketType helloType,
                     const QByteArray& ticket, const std::vector<uint8_t>& channels,
                     Receiver receiver) {
  Close();
  GInetAddress* inet = g_inet_address_new_from_string(address.toUtf8().constData());
  if (!inet || g_inet_address_get_family(inet) != G_SOCKET_FAMILY_IPV4) {
    if (inet) g_object_unref(inet);
    return false;
  }
  // The socket address takes its own reference to the inet address, so ours can go at once.
  FRelay = g_inet_socket_address_new(inet, port);
  g_object_unref(inet);

  // Without a well-formed ticket the hello still goes out, so the relay can
  // say no; it carries zeros then.
  auto decoded = mediarelay::DecodeTicket(reinterpret_cast<const uint8_t*>(ticket.constData()),
                                          static_cast<size_t>(ticket.size()));
  // Storing the re-encoded form, not the caller's bytes, is what lets SayHello decode it without
  // checking the result.
  FTicket = mediarelay::EncodeTicket(decoded.value_or(mediarelay::Ticket{}));
  FHelloType = helloType;
  FReceiver = std::move(receiver);
  // A private context keeps the watches and the timer off the application's main loop; they run
  // only where Run iterates it.
  FContext = g_main_context_new();
  FLoop = g_main_loop_new(FContext, FALSE);

  GInetAddress* any = g_inet_address_new_any(G_SOCKET_FAMILY_IPV4);
  // Port 0 lets the system choose a free port, a different one for each socket bound below.
  GSocketAddress* local = g_inet_socket_address_new(any, 0);
  g_object_unref(any);
  bool ok = true;
  for (uint8_t channel : channels) {
    auto entry = std::make_unique<Socket>();
    entry->channel = channel;
    entry->socket =
        g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_DATAGRAM, G_SOCKET_PROTOCOL_UDP, nullptr);
    if (!entry->socket || !g_socket_bind(entry->socket, local, TRUE, nullptr)) {
      // This entry is not in FSockets yet, so Close would miss it.
      if (entry->socket) g_object_unref(entry->socket);
      ok = false;
      break;
    }
    // OnReadable reads until a receive fails; on a blocking socket that last receive would hang
    // the link's thread.
    g_socket_set_blocking(entry->socket, FALSE);
    FSockets.push_back(std::move(entry));
  }
  g_object_unref(local);
  if (!ok) {
    // Close copes with the half-built link: no thread is joinable yet, and the sockets made so far
    // are in FSockets.
    Close();
    return false;
  }
  for (size_t i = 0; i < FSockets.size(); ++i) {
    GSource* source = g_socket_create_source(FSockets[i]->socket, G_IO_IN, nullptr);
    g_source_set_callback(source, G_SOURCE_FUNC(&RelayLink::OnReadable),
                          new Readable{this, static_cast<int>(i)},
                          [](gpointer data) { delete static_cast<Readable*>(data); });
    g_source_attach(source, FContext);
    // Keeps the reference from creation, beside the context's own; Close gives it back.
    FSources.push_back(source);
  }
  // Set only once FSockets is complete, because Send tests it before indexing. The first hello
  // then goes out on the caller's thread, while no other thread walks the sockets yet.
  FOpen = true;
  SayHello();
  GSource* timer = g_timeout_source_new(kEagerHelloMs);
  g_source_set_callback(timer, &RelayLink::OnHelloTimer, this, nullptr);
  g_source_attach(timer, FContext);
  FSources.push_back(timer);
  FThread = std::thread([this] { Run(); });
  return true;
}

void RelayLink::Run() {
  g_main_context_push_thread_default(FContext);
  g_main_loop_run(FLoop);
  g_main_context_pop_thread_default(FContext);
}

// The work is moved to the heap and freed with its source, whether it ran or the context went away
// first. Idle sources have a lower priority than the socket watches and the hello timer, so
// packets waiting to be read go first.
void RelayLink::Post(std::function<void()> work) {
  if (!FContext) return;
  GSource* source = g_idle_source_new();
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(work)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, FContext);
  g_source_unref(source);
}

// Once the join returns, no receiver call or posted work is still running, so the owner can take
// down what they use. A second call finds no joinable thread and does nothing.
void RelayLink::StopReceiving() {
  if (FLoop && FThread.joinable()) {
    // A quit asked before the thread's loop has begun running would be
    // lost and the join would wait for ever: the loop's own context runs
    // the quit instead, whenever the loop gets to it.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(
        quit,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        FLoop, nullptr);
    g_source_attach(quit, FContext);
    g_source_unref(quit);
  }
  if (FThread.joinable()) FThread.join();
}

// The thread must end first, since its callbacks use the sources, sockets and addresses released
// below. Also fine on a link never opened or already closed. The answers and counters go with the
// sockets, so afterwards they read as None and 0.
void RelayLink::Close() {
  StopReceiving();
  FOpen = false;
  for (GSource* source : FSources) {
    g_source_destroy(source);  // frees its Readable record
    g_source_unref(source);
  }
  FSources.clear();
  for (auto& entry : FSockets) {
    g_socket_close(entry->socket, nullptr);
    g_object_unref(entry->socket);
  }
  FSockets.clear();
  if (FLoop) g_main_loop_unref(FLoop);
  if (FContext) g_main_context_unref(FContext);
  if (FRelay) g_object_unref(FRelay);
  FLoop = nullptr;
  FContext = nullptr;
  FRelay = nullptr;
  FTicks = 0;
}

// Never waits: the sockets are non-blocking and the result is not looked at, so the count is of
// packets given to the socket. Hellos bypass this method and are not counted.
void RelayLink::Send(int index, const uint8_t* data, size_t size) {
  if (!FOpen || index < 0 || index >= static_cast<int>(FSockets.size())) return;
  g_socket_send_to(FSockets[index]->socket, FRelay, reinterpret_cast<const gchar*>(data), size,
                   nullptr, nullptr);
  ++FSockets[index]->sent;
}

RelayLink::Answer RelayLink::LastAnswer(int index) const {
  if (index < 0 || index >= static_cast<int>(FSockets.size())) return Answer::None;
  // The stored 0, 1 and 2 must keep the order of the enum: None, Accepted, Refused.
  return static_cast<Answer>(FSockets[index]->answer.load());
}

uint16_t RelayLink::LocalPort(int index) const {
  if (index < 0 || index >= static_cast<int>(FSockets.size())) return 0;
  GSocketAddress* address = g_socket_get_local_address(FSockets[index]->socket, nullptr);
  if (!address) return 0;
  uint16_t port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(address));
  g_object_unref(address);
  return port;
}

uint64_t RelayLink::PacketsSent(int index) const {
  if (index < 0 || index >= static_cast<int>(FSockets.size())) return 0;
  return FSockets[index]->sent.load();
}

uint64_t RelayLink::PacketsReceived(int index) const {
  if (index < 0 || index >= static_cast<int>(FSockets.size())) return 0;
  return FSockets[index]->received.load();
}

// Runs on the caller's thread once in Open, then only on the link's thread from the timer. Each
// socket sends its own channel with the shared ticket.
void RelayLink::SayHello() {
  for (auto& entry : FSockets) {
    mediarelay::Hello hello;
    hello.type = FHelloType;
    hello.channel = entry->channel;
    hello.ticket =
        *mediarelay::DecodeTicket(reinterpret_cast<const uint8_t*>(FTicket.data()), FTicket.size());
    std::string bytes = mediarelay::EncodeHello(hello);
    g_socket_send_to(entry->socket, FRelay, bytes.data(), bytes.size(), nullptr, nullptr);
  }
}

// A refusal counts as an answer too. While even one socket is unanswered, all of them repeat their
// hello on every tick; answers are not reset while the link is open, so the eager pace does not
// come back.
int RelayLink::OnHelloTimer(void* data) {
  auto* link = static_cast<RelayLink*>(data);
  bool answered = true;
  for (auto& entry : link->FSockets) answered = answered && entry->answer.load() != 0;
  // Eager hellos until every socket has an answer, then the relay's pace.
  static_assert(mediarelay::kHelloIntervalMs % kEagerHelloMs == 0);
  const int ticksPerHello = mediarelay::kHelloIntervalMs / kEagerHelloMs;
  ++link->FTicks;
  if (!answered || link->FTicks % ticksPerHello == 0) link->SayHello();
  return G_SOURCE_CONTINUE;
}

// Empties the socket on each wake-up. If an error ends the loop early, packets still queued make
// the socket readable again, and the watch stays in place for them.
int RelayLink::OnReadable(GSocket* socket, int, void* data) {
  auto* readable = static_cast<Readable*>(data);
  RelayLink* link = readable->link;
  Socket& entry = *link->FSockets[readable->index];
  uint8_t buffer[kMaxPacket];
  for (;;) {
    GSocketAddress* from = nullptr;
    gssize got = g_socket_receive_from(socket, &from, reinterpret_cast<gchar*>(buffer),
                                       sizeof buffer, nullptr, nullptr);
    if (got < 0) break;  // would block (or an ICMP error of an earlier send)
    // Only the relay's own address is listened to.
    bool fromRelay = false;
    if (from) {
      // The addresses compared here are borrowed from their socket addresses, so the comparison
      // has to finish before the sender's is released.
      auto* fromInet = G_INET_SOCKET_ADDRESS(from);
      auto* relayInet = G_INET_SOCKET_ADDRESS(link->FRelay);
      fromRelay =
          g_inet_socket_address_get_port(fromInet) == g_inet_socket_address_get_port(relayInet) &&
          g_inet_address_equal(g_inet_socket_address_get_address(fromInet),
                               g_inet_socket_address_get_address(relayInet));
      g_object_unref(from);
    }
    if (!fromRelay) continue;
    auto size = static_cast<size_t>(got);
    // The relay's own packets are sorted out first and do not count as received. RTCP is tested
    // before RTP because both start with the same version bits.
    if (mediarelay::IsRelayPacket(buffer, size)) {
      // An answer that does not decode leaves the earlier one standing; a decoded one of any type
      // but Accepted is noted as refused.
      if (auto answer = mediarelay::DecodeAnswer(buffer, size))
        entry.answer = answer->type == mediarelay::PacketType::Accepted ? 1 : 2;
    } else if (mediarelay::IsRtcp(buffer, size)) {
      ++entry.received;
      // The data lie in this function's buffer and are overwritten by the next packet: a receiver
      // must copy what it keeps.
      link->FReceiver(readable->index, true, buffer, size);
    } else if (mediarelay::IsRtp(buffer, size)) {
      ++entry.received;
      link->FReceiver(readable->index, false, buffer, size);
    }
  }
  return G_SOURCE_CONTINUE;
}
