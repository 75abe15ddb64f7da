#pragma once
// A plain TCP client of the web port for the fault tests: it connects from
// a chosen loopback address, sends what the test says, as slowly as the
// test says, and tells when the server has closed.

#include <cstdint>
#include <string>

class TcpProbe {
 public:
  TcpProbe(const char* fromAddress, uint16_t port);
  ~TcpProbe();
  TcpProbe(const TcpProbe&) = delete;
  TcpProbe& operator=(const TcpProbe&) = delete;

  bool Connected() const { return FFd >= 0; }
  // False once the server closed or reset the connection.
  bool Send(const std::string& bytes);
  // Everything until the server closes, or what came within the bound.
  std::string ReadAll(int boundMs = 5000);
  // True when the server closed the connection within the bound.
  bool ClosedByServer(int boundMs = 5000);

 private:
  int FFd = -1;
};
