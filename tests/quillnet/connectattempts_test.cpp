// A connection nobody answers: what reaches the server's port before the
// session gives up, and that nothing follows.
#include "connectattempts.h"
#include "quillnet/sessiontimings.h"
#include "quillnetfixture.h"

TEST_F(QuillnetTest, AConnectionNobodyAnswersIsTriedThreeTimesAnIntervalApartThenFallsSilent) {
  SilentPort silent;
  ASSERT_NE(silent.Port(), 0);
  const SessionTimings timings = SessionTimings::FromEnvironment();
  // Loopback hands a datagram over within its send, and the failure is only
  // reported after the attempts: what waits at the port then is everything
  // the session sent before it.
  std::vector<AttemptLog> beforeFailure;
  sink.react = [&](const SinkCall& call) {
    if (call.kind == SinkCall::Connect) beforeFailure.push_back(ReadAttempts(silent.Take()));
  };
  // The second connection's log also holds whatever reached the port after
  // the first one failed, so it may show its own attempts and nothing else.
  for (int connection = 0; connection < 2; ++connection) {
    sink.calls.clear();
    ASSERT_TRUE(socket->Connect("127.0.0.1", silent.Port()));
    ASSERT_TRUE(WaitUntil([&] { return !sink.calls.empty(); })) << connection;
    HandlePostedEvents();
    ASSERT_EQ(sink.calls.size(), 1u) << connection;
    EXPECT_EQ(sink.calls[0].kind, SinkCall::Connect);
    EXPECT_EQ(sink.calls[0].value, 1);
  }
  sink.react = nullptr;

  ASSERT_EQ(beforeFailure.size(), 2u);
  for (size_t connection = 0; connection < beforeFailure.size(); ++connection) {
    const AttemptLog& log = beforeFailure[connection];
    SCOPED_TRACE(connection);
    EXPECT_EQ(log.others, 0) << "only connect requests go to a server that never answered";
    EXPECT_FALSE(log.interleaved) << "an attempt is over before the next one begins";
    ASSERT_EQ(log.attempts.size(), static_cast<size_t>(timings.connectAttempts));
    // The sender's own stamps: each attempt waited out the interval first.
    for (size_t i = 1; i < log.attempts.size(); ++i) {
      const auto gap =
          static_cast<uint16_t>(log.attempts[i].firstSentTime - log.attempts[i - 1].firstSentTime);
      EXPECT_GE(gap, timings.attemptIntervalMs) << "attempt " << i + 1;
    }
  }
  EXPECT_FALSE(socket->Send("x", 1)) << "no session may be left behind";
}
