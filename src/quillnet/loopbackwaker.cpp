#include "quillnet/loopbackwaker.h"

LoopbackWaker::~LoopbackWaker() {
  if (FSocket != ENET_SOCKET_NULL) enet_socket_destroy(FSocket);
}

bool LoopbackWaker::Open() {
  FSocket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (FSocket == ENET_SOCKET_NULL) return false;
  ENetAddress loopback{};
  loopback.host = ENET_HOST_TO_NET_32(0x7F000001u);
  loopback.port = 0;
  // Port 0 lets the system choose, so the real address is read back for Wake to send to.
  if (enet_socket_bind(FSocket, &loopback) < 0 || enet_socket_get_address(FSocket, &FAddress) < 0 ||
      enet_socket_set_option(FSocket, ENET_SOCKOPT_NONBLOCK, 1) < 0) {
    enet_socket_destroy(FSocket);
    FSocket = ENET_SOCKET_NULL;
    return false;
  }
  return true;
}

void LoopbackWaker::Wake() {
  if (FSocket == ENET_SOCKET_NULL) return;
  char byte = 0;
  ENetBuffer buffer{};
  buffer.data = &byte;
  buffer.dataLength = 1;
  // A full socket buffer means a wake-up is already waiting.
  enet_socket_send(FSocket, &FAddress, &buffer, 1);
}

void LoopbackWaker::Drain() {
  if (FSocket == ENET_SOCKET_NULL) return;
  char bytes[64];
  ENetBuffer buffer{};
  buffer.data = bytes;
  buffer.dataLength = sizeof bytes;
  // Ends when the non-blocking socket is empty, folding several wake-ups into one.
  while (enet_socket_receive(FSocket, nullptr, &buffer, 1) > 0) {
  }
}
