#pragma once
// The transport of one session: an ENet client host with one connection,
// offering what the session needs of a peer - start-up, connecting with a
// number of attempts and a time-out, reliable ordered sending, a receive
// queue that takes a packet back at its head, keep-alive pings and a
// shutdown that says goodbye. ENet events become packets whose first byte
// is one of the codes of transportpacket.h.
//
// ENet is not thread-safe: one service thread owns the host from Startup to
// Shutdown. Other threads only leave commands in a locked box (and wake the
// thread) and take what it received from the queue.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <enet/enet.h>

#include "quillnet/loopbackwaker.h"
#include "quillnet/packetqueue.h"
#include "quillnet/transportpacket.h"

// ENet has neither priorities nor reliability kinds beside reliable: every
// message travels reliable and ordered, and the priority is accepted as
// a hint only.
enum class PacketPriority { High, Medium, Low };
enum class PacketReliability { ReliableOrdered };

class EnetPeer {
 public:
  EnetPeer() = default;
  // Shuts down without waiting if still running.
  ~EnetPeer();
  EnetPeer(const EnetPeer&) = delete;
  EnetPeer& operator=(const EnetPeer&) = delete;

  // Creates the host on localPort (0: any) with room for maxConnections and
  // starts the service thread. False when the host cannot be made.
  bool Startup(size_t maxConnections, uint16_t localPort);
  // Starts connecting. Each of `attempts` tries is given up after
  // intervalMs without an answer; once connected, the connection is lost
  // after timeoutMs without acknowledgement. The outcome arrives as a
  // packet: kConnectionAccepted or kConnectionAttemptFailed (also for a
  // host name that does not resolve, and while a connection is already
  // open). False when not started.
  bool Connect(const std::string& host, uint16_t port, int attempts, uint32_t intervalMs,
               uint32_t timeoutMs);
  // Queues one message for the server. Only channel 0 exists. A message
  // that meets no open connection is dropped.
  bool Send(const uint8_t* data, size_t length, PacketPriority priority,
            PacketReliability reliability, uint8_t channel);
  // The next received packet, or null.
  std::unique_ptr<TransportPacket> Receive();
  // Gives a packet back: it is the next one Receive returns.
  void PushBackPacket(std::unique_ptr<TransportPacket> packet);
  // On: the round trip is measured every half second while idle. Off: pings
  // only as often as noticing a lost connection needs.
  void SetOccasionalPing(bool on);
  // Stops the service thread. With blockMs above 0 the server gets the
  // disconnection notice after every queued message and the thread waits
  // up to blockMs for its acknowledgement; with 0 the notice is sent once,
  // unacknowledged. Channel and priority of the notice are ENet's own.
  void Shutdown(uint32_t blockMs);

 private:
  struct ConnectRequest {
    std::string host;
    uint16_t port = 0;
    int attempts = 1;
    uint32_t intervalMs = 0;
    uint32_t timeoutMs = 0;
  };
  struct Commands {
    std::optional<ConnectRequest> connect;
    std::vector<std::vector<uint8_t>> outgoing;
    std::optional<bool> ping;
    bool stop = false;
    uint32_t shutdownBlockMs = 0;
  };

  bool Leave(const std::function<void(Commands&)>& change);
  Commands TakeCommands();

  // Service thread only.
  void ServiceLoop();
  void BeginConnect(const ConnectRequest& request);
  void NextAttempt();
  void SendToServer(const std::vector<uint8_t>& data);
  void Pump();
  void Handle(const ENetEvent& event);
  void Emit(uint8_t code);
  void ApplyPing();
  void WaitForWork();
  void Goodbye(uint32_t blockMs);

  std::thread FThread;
  LoopbackWaker FWaker;
  PacketQueue FReceived;

  std::mutex FCommandLock;  // guards FCommands
  Commands FCommands;

  // Owned by the service thread while it runs, by the caller before and after.
  ENetHost* FHost = nullptr;
  ENetPeer* FServer = nullptr;
  bool FConnected = false;
  ENetAddress FServerAddress{};
  int FAttemptsLeft = 0;
  uint32_t FIntervalMs = 0;
  uint32_t FTimeoutMs = 0;
  bool FPingOn = false;
  std::vector<std::unique_ptr<TransportPacket>> FBatch;
};
