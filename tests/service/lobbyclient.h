#pragma once
// A plain ENet client of the lobby port, driven by the calling thread:
// connect, send a message (the transport's identifier byte is added), wait
// for the next message. Each wait is bounded, so a missing answer fails the
// test instead of hanging it.

#include <enet/enet.h>

#include <QByteArray>
#include <cstdint>
#include <optional>

class LobbyClient {
 public:
  LobbyClient();
  ~LobbyClient();
  LobbyClient(const LobbyClient&) = delete;
  LobbyClient& operator=(const LobbyClient&) = delete;

  bool Connect(uint16_t port, int boundMs = 5000);
  // Sends the message as the socket library does: identifier byte first.
  bool Send(const QByteArray& message);
  // Sends bytes exactly as given.
  bool SendRaw(const QByteArray& bytes);
  // The next application message without its identifier byte; nothing when
  // none came within the bound or the server ended the session.
  std::optional<QByteArray> Next(int boundMs = 5000);
  // Sends and waits for the answer.
  std::optional<QByteArray> Ask(const QByteArray& message, int boundMs = 5000);
  // True once the server ended the session; the value it carried.
  bool Disconnected() const { return FDisconnected; }
  uint32_t DisconnectValue() const { return FDisconnectValue; }
  // Waits until the server ends the session.
  bool WaitForDisconnect(int boundMs = 5000);
  void Disconnect();
  // Disconnects after every queued message is delivered; true once the
  // server acknowledged.
  bool DisconnectGracefully(int boundMs = 10000);

 private:
  ENetHost* FHost = nullptr;
  ENetPeer* FPeer = nullptr;
  bool FDisconnected = false;
  uint32_t FDisconnectValue = 0;
};
