#pragma once
// The UDP sockets of one open stream to the media relay, one per channel,
// served by a thread of their own. Each socket says hello at once and again
// while open (faster until the relay first answers), so the relay binds the
// address the network shows for that very socket; the media then go out of
// and come in on the same sockets. What arrives is handed on only when it
// is RTP or RTCP; the relay's answers are noted, anything else is dropped.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "common/mediarelay.h"

typedef struct _GSocket GSocket;
typedef struct _GSocketAddress GSocketAddress;
typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GSource GSource;

class RelayLink {
 public:
  // Called on the link's thread with the socket's position in the channel
  // list, for every RTP or RTCP packet received.
  using Receiver = std::function<void(int index, bool rtcp, const uint8_t* data, size_t size)>;

  RelayLink() = default;
  ~RelayLink();
  RelayLink(const RelayLink&) = delete;
  RelayLink& operator=(const RelayLink&) = delete;

  // Opens a socket per channel towards address:port (dotted IPv4) and starts
  // the hellos. False when the address is no address or no socket opens.
  bool Open(const QString& address, uint16_t port, mediarelay::PacketType helloType,
            const QByteArray& ticket, const std::vector<uint8_t>& channels, Receiver receiver);
  // Any thread. Dropped when the link is not open.
  void Send(int index, const uint8_t* data, size_t size);
  // Runs Work on the link's thread soon, unless the link stops first.
  void Post(std::function<void()> work);
  // Stops receiving (joins the thread); sending still works until Close.
  void StopReceiving();
  void Close();

  // The relay's last answer on each socket: accepted, refused, or none yet.
  enum class Answer { None, Accepted, Refused };
  Answer LastAnswer(int index) const;
  // The local port of a socket (for tests and tools).
  uint16_t LocalPort(int index) const;
  // Media packets sent and received (handed on) on a socket so far.
  uint64_t PacketsSent(int index) const;
  uint64_t PacketsReceived(int index) const;

 private:
  struct Socket {
    GSocket* socket = nullptr;
    uint8_t channel = 0;
    std::atomic<int> answer{0};
    std::atomic<uint64_t> sent{0};
    std::atomic<uint64_t> received{0};
  };
  static int OnReadable(GSocket* socket, int condition, void* data);
  static int OnHelloTimer(void* data);
  void SayHello();
  void Run();

  std::vector<std::unique_ptr<Socket>> FSockets;
  GSocketAddress* FRelay = nullptr;
  std::string FTicket;  // 24 bytes
  mediarelay::PacketType FHelloType = mediarelay::PacketType::ViewHello;
  Receiver FReceiver;
  GMainContext* FContext = nullptr;
  GMainLoop* FLoop = nullptr;
  std::thread FThread;
  std::vector<GSource*> FSources;
  int FTicks = 0;  // hello timer ticks, on the link's thread
  std::atomic<bool> FOpen{false};
};
