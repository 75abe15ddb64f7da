#include "service/web/requestrouter.h"

#include <fcntl.h>
#include <unistd.h>

namespace web {

namespace {

// A request read from memory, its answer written to memory.
class MemoryStream : public httplib::Stream {
 public:
  // The input is held by reference, so the request string must outlive the stream; Answer keeps
  // both within one call.
  MemoryStream(const std::string& input, const std::string& remoteIp, int remotePort,
               const std::string& localIp, int localPort)
      : FInput(input),
        FRemoteIp(remoteIp),
        FLocalIp(localIp),
        FRemotePort(remotePort),
        FLocalPort(localPort) {}

  bool is_readable() const override { return FPosition < FInput.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    // A 10-byte input read 4 bytes at a time gives 4, 4, 2 and then 0, which the library takes as
    // the end of the connection.
    const size_t count = std::min(size, FInput.size() - FPosition);
    FInput.copy(ptr, count, FPosition);
    FPosition += count;
    return static_cast<ssize_t>(count);
  }
  ssize_t write(const char* ptr, size_t size) override {
    FOutput.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = FRemoteIp;
    port = FRemotePort;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = FLocalIp;
    port = FLocalPort;
  }
  socket_t socket() const override { return INVALID_SOCKET; }

  std::string TakeOutput() { return std::move(FOutput); }

 private:
  const std::string& FInput;
  size_t FPosition = 0;
  std::string FOutput;
  std::string FRemoteIp;
  std::string FLocalIp;
  int FRemotePort;
  int FLocalPort;
};

}  // namespace

RequestRouter::RequestRouter() : FStandIn(open("/dev/null", O_RDONLY | O_CLOEXEC)) {
  svr_sock_ = FStandIn;
}

RequestRouter::~RequestRouter() {
  // Cleared before the close, so the base class never holds a descriptor number that the kernel
  // may already have given to something else.
  svr_sock_ = INVALID_SOCKET;
  if (FStandIn >= 0) close(FStandIn);
}

std::string RequestRouter::Answer(const std::string& request, const std::string& remoteIp,
                                  int remotePort, const std::string& localIp, int localPort) {
  MemoryStream stream(request, remoteIp, remotePort, localIp, localPort);
  bool closed = false;
  // The true asks the library to close after this one request. The result is not needed: whatever
  // was written to the stream is the answer.
  process_request(stream, true, closed, nullptr);
  return stream.TakeOutput();
}

}  // namespace web
