// The web port under slow and greedy clients: a body cap that holds for
// chunked bodies, a deadline for a whole request and an idle time (read
// off the clock the test sets), a limit of connections per address, and
// SIGTERM ending the service however the clients behave.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "fault_probes.h"
#include "fault_tcp.h"
#include "lobbyfixture.h"
#include "service/web/httpfront.h"
#include "serviceprogram.h"

namespace {

// The final blank line completes the request; the tests that hold connections open leave it out.
constexpr char kPage[] = "GET /mini/banner.html HTTP/1.1\r\nHost: x\r\n\r\n";

// Passes only if the reply begins with a 200 status line: rfind with position 0 tests the prefix
// alone. ReadAll returns at the server's close or after its 5 s bound.
bool Served(uint16_t port, const char* from = "127.0.0.1") {
  TcpProbe page(from, port);
  return page.Send(kPage) && page.ReadAll().rfind("HTTP/1.1 200", 0) == 0;
}

class FaultWeb : public ::testing::Test {
 protected:
  void SetUp() override {
    FService = std::make_unique<TServiceProgram>(TServiceProgram::WriteKernelPortsConfig(FDir));
    ASSERT_TRUE(FService->WaitUntilReady()) << FService->Errors().toStdString();
  }
  uint16_t Port() const { return FService->WebPort(); }

  // Declared before FService, so it is destroyed after it and the directory with the configuration
  // outlives the service.
  QTemporaryDir FDir;
  std::unique_ptr<TServiceProgram> FService;
};

TEST_F(FaultWeb, AChunkedUploadIsCutAtTheBodyCapWhileMemoryStaysFlat) {
  const long before = FService->ResidentKiB();
  std::vector<std::unique_ptr<TcpProbe>> uploads;
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
    auto upload = std::make_unique<TcpProbe>(from, Port());
    ASSERT_TRUE(
        upload->Send("POST /mini/register.html?kind=0 HTTP/1.1\r\nHost: x\r\n"
                     "Transfer-Encoding: chunked\r\n\r\n"));
    uploads.push_back(std::move(upload));
  }
  // The size line is hexadecimal: 10000 is 65536 bytes, the length of the string after it.
  const std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
  for (auto& upload : uploads) {
    // 64 MB offered each; the service stops reading long before.
    int sent = 0;
    while (sent < 1024 && upload->Send(chunk)) ++sent;
    EXPECT_LT(sent, 1024) << "the upload was taken whole";
    EXPECT_NE(upload->ReadAll().find("413"), std::string::npos);
  }
  // The four uploads offer up to 256 MiB together, so growth under 8 MiB shows that memory does
  // not follow the input.
  EXPECT_LT(FService->ResidentKiB() - before, 8 * 1024) << "KiB grown";
  EXPECT_TRUE(Served(Port()));
}

TEST_F(FaultWeb, TricklingClientsFromManyAddressesLeaveThePagesServed) {
  std::vector<std::unique_ptr<TcpProbe>> trickles;
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
    // 14 per address stays below the 16 that the share test holds from one address, so these 56
    // connections test trickling and not that limit.
    for (int i = 0; i < 14; ++i) {
      auto trickle = std::make_unique<TcpProbe>(from, Port());
      ASSERT_TRUE(trickle->Send("G"));
      trickles.push_back(std::move(trickle));
    }
  }
  for (int round = 0; round < 3; ++round) {
    // No line end is ever sent: after three rounds a client has sent "GEEE", still an unfinished
    // request line.
    for (auto& trickle : trickles) trickle->Send("E");
    EXPECT_TRUE(Served(Port())) << "round " << round;
  }
}

TEST_F(FaultWeb, OneAddressHoldsAtMostItsShareOfConnections) {
  std::vector<std::unique_ptr<TcpProbe>> held;
  for (int i = 0; i < 16; ++i) {
    held.push_back(std::make_unique<TcpProbe>("127.0.0.2", Port()));
    // Without the blank line the request stays incomplete, which keeps the connection occupied.
    ASSERT_TRUE(held.back()->Send("GET /mini/banner.html HTTP/1.1\r\n"));
  }
  ASSERT_TRUE(Served(Port(), "127.0.0.3")) << "another address";
  TcpProbe extra("127.0.0.2", Port());
  // This client sends nothing, so the 503 answers the connection itself and not a request.
  EXPECT_NE(extra.ReadAll().find("503"), std::string::npos);
}

TEST_F(FaultWeb, SigtermEndsTheServiceWithinTwoSecondsWhateverTheClientsDo) {
  std::vector<std::unique_ptr<TcpProbe>> clients;
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
    for (int i = 0; i < 14; ++i) {
      auto client = std::make_unique<TcpProbe>(from, Port());
      // Odd clients stop within the headers, even ones after 2 of 16000 body bytes, so both stages
      // of a request are pending at the stop.
      client->Send(i % 2 ? "GET /mini/banner.html HTTP/1.1\r\n"
                         : "POST /mini/register.html HTTP/1.1\r\nContent-Length: 16000\r\n\r\nab");
      clients.push_back(std::move(client));
    }
  }
  // The clients are still in scope here, so their sockets stay open on this side while the service
  // stops.
  EXPECT_EQ(FService->Stop(2000), 0);
}

// The deadline and the idle time, read off a clock the test sets.
class FaultWebDeadlines : public ::testing::Test {
 protected:
  void SetUp() override {
    web::HttpLimits limits;
    limits.requestDeadlineMs = 10000;
    limits.idleMs = 5000;
    FFront = std::make_unique<web::HttpFront>(
        [](const std::string&, const std::string&, int) {
          return std::string("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
        },
        limits, web::HttpFront::Refusal(), FClock);
    ASSERT_TRUE(FFront->Bind("127.0.0.1", 0));
    FFront->Start();
  }

  // connect can return before the front has taken the connection, so tests wait here before they
  // move the clock; otherwise the connection's times could start after the advance.
  bool WaitForOpen(size_t connections) {
    return WaitUntil([&] { return FFront->OpenConnections() == connections; });
  }

  SharedClock FClock;
  std::unique_ptr<web::HttpFront> FFront;
};

TEST_F(FaultWebDeadlines, ARequestThatKeepsTricklingIsClosedAtItsDeadline) {
  TcpProbe slow("127.0.0.1", FFront->Port());
  ASSERT_TRUE(slow.Send("POST /x HTTP/1.1\r\nContent-Length: 10000\r\n\r\n"));
  ASSERT_TRUE(WaitForOpen(1));
  // Nine steps reach 9000 ms, below the 10000 ms deadline, and a byte every 1000 ms stays clear of
  // the 5000 ms idle time. The tenth advance, after the loop, reaches the deadline.
  for (int step = 0; step < 9; ++step) {
    FClock.Advance(1000);
    ASSERT_TRUE(slow.Send("a"));  // never idle
    EXPECT_FALSE(slow.ClosedByServer(50)) << "closed after " << step + 1 << " s";
  }
  FClock.Advance(1000);
  EXPECT_TRUE(slow.ClosedByServer());
}

TEST_F(FaultWebDeadlines, AnIdleConnectionIsClosed) {
  TcpProbe idle("127.0.0.1", FFront->Port());
  ASSERT_TRUE(WaitForOpen(1));
  // Tests the exact edge: 4999 ms leaves the connection open, and one more reaches the idle limit
  // of 5000.
  FClock.Advance(4999);
  EXPECT_FALSE(idle.ClosedByServer(200));
  FClock.Advance(1);
  EXPECT_TRUE(idle.ClosedByServer());
}

}  // namespace
