#pragma once
// Lets any thread cut short the transport thread's wait on its socket: a
// datagram socket on the loopback address, watched beside the host's
// socket, to which Wake sends one byte.

#include <enet/enet.h>

class LoopbackWaker {
 public:
  LoopbackWaker() = default;
  ~LoopbackWaker();
  LoopbackWaker(const LoopbackWaker&) = delete;
  LoopbackWaker& operator=(const LoopbackWaker&) = delete;

  bool Open();
  // Any thread; never blocks.
  void Wake();
  // The watching thread: empties the socket after a wake-up.
  void Drain();
  ENetSocket Socket() const { return FSocket; }

 private:
  ENetSocket FSocket = ENET_SOCKET_NULL;
  ENetAddress FAddress{};
};
