#pragma once
// Small clients of the service's ports for the fault tests: a room
// protocol client that enters a room, and a crowd of ENet sessions from
// one address that connect and then only answer pings, as an attacker's
// socket would.

#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "room.pb.h"

// One room protocol session, driven by the calling thread.
class RoomProbe {
 public:
  RoomProbe();
  ~RoomProbe();
  RoomProbe(const RoomProbe&) = delete;
  RoomProbe& operator=(const RoomProbe&) = delete;

  bool Connect(uint16_t port, int boundMs = 5000);
  bool Send(const velora::room::ClientMessage& message);
  // The next message; nothing when none came in time or the session ended.
  std::optional<velora::room::ServerMessage> Next(int boundMs = 5000);
  // The next message with the given body, skipping others.
  std::optional<velora::room::ServerMessage> NextOf(velora::room::ServerMessage::BodyCase body,
                                                    int boundMs = 5000);
  // Sends the entry and waits for its answer.
  std::optional<velora::room::EnterResult> Enter(uint32_t user, const std::string& password,
                                                 uint32_t room,
                                                 const std::string& roomPassword = {});
  bool Disconnected() const { return FDisconnected; }

 private:
  ENetHost* FHost = nullptr;
  ENetPeer* FPeer = nullptr;
  bool FDisconnected = false;
};

// Sessions opened from one loopback address other than 127.0.0.1 and kept
// alive by a thread of their own until the crowd is destroyed.
class SessionCrowd {
 public:
  SessionCrowd(const char* fromAddress, uint16_t port, size_t sessions);
  ~SessionCrowd();
  SessionCrowd(const SessionCrowd&) = delete;
  SessionCrowd& operator=(const SessionCrowd&) = delete;

  bool Made() const { return FHost != nullptr; }
  // Sessions the service accepted so far, and those it ended since.
  int Accepted() const { return FAccepted.load(); }
  int Ended() const { return FEnded.load(); }

 private:
  void Run();

  ENetHost* FHost = nullptr;
  std::atomic<bool> FStop{false};
  std::atomic<int> FAccepted{0};
  std::atomic<int> FEnded{0};
  std::thread FThread;
};

// Polls the condition until it holds or the bound passes.
bool WaitUntil(const std::function<bool()>& condition, int boundMs = 10000);
