// One session against a real server: connecting, messages both ways, the
// ends of a session and what the sink may do from inside its calls.
#include <QCoreApplication>

#include "quillnetfixture.h"

TEST_F(QuillnetTest, MessagesTravelBothWaysWithTheirIdentifierByte) {
  ConnectTo(server.Port());
  ASSERT_EQ(sink.calls.size(), 1u);
  EXPECT_EQ(sink.calls[0].socket, socket);

  ASSERT_TRUE(socket->Send("hello", 5));
  ASSERT_TRUE(server.WaitFor([](TestServer& s) { return s.Messages().size() == 1; }));
  // Send was given the bare text; the server sees it with the identifier byte in front, which is
  // what Message builds.
  EXPECT_EQ(server.Messages()[0], Message("hello"));

  server.SendToAll({Message("welcome")});
  ASSERT_TRUE(WaitUntil([&] { return sink.Count(SinkCall::Receive) == 1; }));
  // On the way back the identifier byte is stripped: the sink gets 7 bytes of the 8 the server
  // sent.
  EXPECT_EQ(sink.calls.back().data, QByteArray("welcome"));
  EXPECT_EQ(sink.calls.back().socket, socket);
  // The results are joined with OR, so the sum is 0 only when each of the four queries returns 0.
  EXPECT_EQ(socket->Query1() | socket->Query2() | socket->Query3() | socket->Query4(), 0);
}

TEST_F(QuillnetTest, SendTakesAtMostTheLongestPayloadAndNeedsASession) {
  EXPECT_FALSE(socket->Send("early", 5));
  ConnectTo(server.Port());
  const QByteArray longest = Payload(kQuillnetMaxPayload, 'a');
  const QByteArray tooLong = Payload(kQuillnetMaxPayload + 1, 'b');
  EXPECT_TRUE(socket->Send(longest.constData(), kQuillnetMaxPayload));
  EXPECT_FALSE(socket->Send(tooLong.constData(), kQuillnetMaxPayload + 1));
  // This short message marks the end: had the refused one gone out, it would have arrived between
  // the two and broken the count and the comparison below.
  EXPECT_TRUE(socket->Send("after", 5));

  ASSERT_TRUE(server.WaitFor([](TestServer& s) { return s.Messages().size() >= 2; }));
  const std::vector<Bytes> received = server.Messages();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_TRUE(received[0] == Message(longest));
  EXPECT_EQ(received[1], Message("after"));

  socket->Close(false);
  EXPECT_FALSE(socket->Send("late", 4));
}

TEST_F(QuillnetTest, OnlyApplicationMessagesThatFitReachTheSink) {
  ConnectTo(server.Port());
  const QByteArray longest = Payload(kQuillnetMaxPayload, 'c');
  const QByteArray tooLong = Payload(kQuillnetMaxPayload + 1, 'd');
  server.SendToAll({
      {kQuillnetApplicationMessage},  // no payload
      {21},                           // a server's data dressed as a disconnection notice
      {22, 1},                        // ... as a lost connection
      {16},                           // ... as an accepted connection
      {17},                           // ... as a failed one
      {200, 'x'},                     // an identifier nobody handles
      Message(tooLong),               // longer than the receive buffer
      Message(longest),
      Message("end"),
  });
  // The two expected messages were sent last, so when both are in, the seven unwanted ones before
  // them have had their turn.
  ASSERT_TRUE(WaitUntil([&] { return sink.Count(SinkCall::Receive) == 2; }));
  HandlePostedEvents();

  // The accepted connection is call 0, followed by the two messages; a byte sequence that passed
  // for a notice would add a call here.
  ASSERT_EQ(sink.calls.size(), 3u);
  EXPECT_EQ(sink.calls[1].data, longest);
  EXPECT_EQ(sink.calls[2].data, QByteArray("end"));
  // The imitation notices must not have ended the session either, so a send still has to reach the
  // server.
  EXPECT_TRUE(socket->Send("still open", 10));
  ASSERT_TRUE(server.WaitFor([](TestServer& s) { return s.Messages().size() == 1; }));
}

TEST_F(QuillnetTest, ConnectDuringASessionEndsTheOldOneWithoutOnClose) {
  TestServer second;
  ConnectTo(server.Port());
  ConnectTo(second.Port());

  EXPECT_EQ(sink.Count(SinkCall::Close), 0);
  // Two accepted connections and nothing more: the sink is not told that the first session ended,
  // though the first server does get the notice.
  ASSERT_EQ(sink.calls.size(), 2u);
  ASSERT_TRUE(
      server.WaitFor([](TestServer& s) { return s.Count(ServerEvent::Disconnected) == 1; }));
  EXPECT_EQ(server.Events().back().value, kQuillnetDisconnectNotice);
  EXPECT_TRUE(socket->Send("to the second", 13));
  ASSERT_TRUE(second.WaitFor([](TestServer& s) { return s.Messages().size() == 1; }));
  socket->Close(false);  // while the second server still answers the goodbye
}

TEST_F(QuillnetTest, AFailedConnectionIsReportedOnceAndLeavesNoSession) {
  SilentPort silent;
  ASSERT_NE(silent.Port(), 0);
  struct Case {
    // The last two cases name a working server's port, so only the empty or null host can make
    // them fail; the check after the loop confirms that nothing reached that server.
    const char* host;
    uint16_t port;
  } cases[] = {{"127.0.0.1", silent.Port()}, {"", server.Port()}, {nullptr, server.Port()}};
  for (const Case& c : cases) {
    sink.calls.clear();
    // Connect returns true even for a connection that will fail; the failure arrives later through
    // the sink, with the value 1.
    ASSERT_TRUE(socket->Connect(c.host, c.port));
    ASSERT_TRUE(WaitUntil([&] { return !sink.calls.empty(); })) << (c.host ? c.host : "null");
    // Anything still queued is delivered before the count, so a second report of the same failure
    // would show.
    HandlePostedEvents();
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].kind, SinkCall::Connect);
    EXPECT_EQ(sink.calls[0].value, 1);
    EXPECT_FALSE(socket->Send("x", 1)) << "no session may be left behind";
    EXPECT_FALSE(socket->Close(true));
  }
  EXPECT_EQ(server.Count(ServerEvent::Connected), 0);
  ConnectTo(server.Port());  // the object is still good for a new session
}

TEST_F(QuillnetTest, TheServersNoticeGivesFlagOneAndCloseReportsItOnceMore) {
  ConnectTo(server.Port());
  server.DisconnectAll(kQuillnetDisconnectNotice);
  ASSERT_TRUE(WaitUntil([&] { return sink.Count(SinkCall::Close) == 1; }));
  EXPECT_EQ(sink.calls.back().value, 1);
  EXPECT_EQ(sink.calls.back().socket, socket);

  // The server's notice does not remove the session: Close still finds one, returns true and
  // reports again with the flag kept from the notice. Only the next Close returns false and stays
  // silent.
  EXPECT_TRUE(socket->Close(true));
  ASSERT_EQ(sink.Count(SinkCall::Close), 2);
  EXPECT_EQ(sink.calls.back().value, 1);
  EXPECT_FALSE(socket->Close(true));
  EXPECT_EQ(sink.Count(SinkCall::Close), 2);

  // A new session closed from this side shows that the flag did not carry over: it is 0 now, after
  // 1 above.
  ConnectTo(server.Port());
  EXPECT_TRUE(socket->Close(true));
  EXPECT_EQ(sink.calls.back().kind, SinkCall::Close);
  EXPECT_EQ(sink.calls.back().value, 0) << "Close resets the notice flag";
}

TEST_F(QuillnetTest, ALostConnectionGivesFlagZeroAndLeavesTheSessionToClose) {
  ConnectTo(server.Port());
  server.Vanish();
  ASSERT_TRUE(WaitUntil([&] { return sink.Count(SinkCall::Close) == 1; }));
  EXPECT_EQ(sink.calls.back().value, 0);

  // After a lost connection the session also remains until Close, which reports a second time,
  // here with flag 0.
  EXPECT_TRUE(socket->Close(true));
  ASSERT_EQ(sink.Count(SinkCall::Close), 2);
  EXPECT_EQ(sink.calls.back().value, 0);
}

// The fixture's attempt interval is 300 ms and its time-out 1500 ms: once
// connected, a quiet server is given the time-out, not the interval.
TEST_F(QuillnetTest, AnEstablishedSessionWaitsTheTimeOutNotTheAttemptInterval) {
  ConnectTo(server.Port());
  server.Vanish();
  ASSERT_TRUE(socket->Send("x", 1));
  // The bound of 1000 ms lies between three attempt intervals (900 ms) and the time-out (1500 ms),
  // so a report within it would mean that the wrong limit applies. The second wait then has to see
  // the report.
  EXPECT_FALSE(WaitUntil([&] { return sink.Count(SinkCall::Close) == 1; }, 1000));
  EXPECT_TRUE(WaitUntil([&] { return sink.Count(SinkCall::Close) == 1; }));
}

TEST_F(QuillnetTest, CloseDeliversEverythingQueuedBeforeTheNotice) {
  ConnectTo(server.Port());
  // Far more than one round trip carries, so most is still queued at Close.
  constexpr int kCount = 300;
  for (int i = 0; i < kCount; ++i) {
    // The seed differs between neighbours, so a lost or swapped message shows in the comparison;
    // it wraps at 256, so message 256 equals message 0.
    const QByteArray payload = Payload(1000, static_cast<char>(i));
    ASSERT_TRUE(socket->Send(payload.constData(), 1000));
  }
  EXPECT_TRUE(socket->Close(false));
  // With false, Close does not report to the sink, even while data is still on its way.
  EXPECT_EQ(sink.Count(SinkCall::Close), 0);
  ASSERT_TRUE(
      server.WaitFor([](TestServer& s) { return s.Count(ServerEvent::Disconnected) == 1; }));
  const std::vector<ServerEvent> events = server.Events();
  // One connection, 300 messages and one disconnection make 302 events, which is why message i is
  // compared with event i + 1.
  ASSERT_EQ(events.size(), kCount + 2u);
  for (int i = 0; i < kCount; ++i)
    ASSERT_EQ(events[i + 1].data, Message(Payload(1000, static_cast<char>(i)))) << i;
  EXPECT_EQ(events.back().value, kQuillnetDisconnectNotice);
}

TEST_F(QuillnetTest, PacketsWaitingForTheGuiThreadNeverReachTheSinkAfterClose) {
  // The sink ends the session while the rest of a burst is still queued
  // for the GUI thread, once by Close and once by a new Connect.
  const std::function<void()> reactions[] = {
      [this] { socket->Close(false); },
      [this] { socket->Connect("127.0.0.1", server.Port()); },
  };
  for (const auto& reaction : reactions) {
    ConnectTo(server.Port());
    // Each round starts with an empty record, so the reaction below takes the first message of
    // this round as number 1.
    sink.calls.clear();
    sink.react = [&](const SinkCall& call) {
      // The current call is already counted here, so the reaction runs on the first message only
      // and not again if others slip through.
      if (call.kind == SinkCall::Receive && sink.Count(SinkCall::Receive) == 1) reaction();
    };
    server.SendToAll({Message("1"), Message("2"), Message("3"), Message("4"), Message("5")});
    ASSERT_TRUE(WaitUntil([&] { return sink.Count(SinkCall::Receive) >= 1; }));
    // Messages 2 to 5 may still be queued; running the queue now gives them the chance to show up
    // wrongly before the count is checked.
    HandlePostedEvents();
    EXPECT_EQ(sink.Count(SinkCall::Receive), 1);
    EXPECT_EQ(sink.Count(SinkCall::Close), 0);
    // The reaction refers to variables of this round, so it is removed before they go out of
    // scope. The Close after it ends the session that the second reaction opened.
    sink.react = nullptr;
    socket->Close(false);
  }
}

TEST_F(QuillnetTest, ABurstWhileTheGuiThreadIsBusyArrivesWholeAndInOrder) {
  ConnectTo(server.Port());
  constexpr int kCount = 12000;  // more than may wait for the GUI thread at once
  std::vector<Bytes> burst;
  // Each message carries its index as two bytes, high byte first: 300 becomes 1 and 44. The
  // largest index, 11999, fits.
  for (int i = 0; i < kCount; ++i)
    burst.push_back({kQuillnetApplicationMessage, static_cast<uint8_t>(i >> 8),
                     static_cast<uint8_t>(i & 0xFF)});
  server.SendToAll(burst);
  // The GUI thread runs no events while the transport takes in everything.
  ASSERT_TRUE(server.WaitFor([](TestServer& s) { return s.AllDelivered(); }));
  ASSERT_TRUE(WaitUntil([&] { return sink.Count(SinkCall::Receive) == kCount; }, 60000));
  int expected = 0;
  for (const SinkCall& call : sink.calls) {
    if (call.kind != SinkCall::Receive) continue;
    ASSERT_EQ(call.data.size(), 2);
    // The casts keep bytes above 127 from turning negative where char is signed; 1 and 44 give 300
    // again, which must equal the running index.
    ASSERT_EQ((static_cast<uint8_t>(call.data[0]) << 8) | static_cast<uint8_t>(call.data[1]),
              expected);
    ++expected;
  }
}

TEST_F(QuillnetTest, TheLastReleaseDuringASessionClosesItSilently) {
  ConnectTo(server.Port());
  EXPECT_EQ(sink.references, 1u);
  // Unloading drops the last reference while the session is open. The call count stays at 1, the
  // connection itself, so no OnClose was made, yet the server still receives the notice.
  helper.Unload();
  HandlePostedEvents();
  EXPECT_EQ(sink.calls.size(), 1u);
  EXPECT_EQ(sink.references, 0u);
  ASSERT_TRUE(
      server.WaitFor([](TestServer& s) { return s.Count(ServerEvent::Disconnected) == 1; }));
  EXPECT_EQ(server.Events().back().value, kQuillnetDisconnectNotice);
}

TEST_F(QuillnetTest, TheSinkMayReconnectOrLetGoFromInsideItsCalls) {
  ConnectTo(server.Port());
  // The reaction is set after the first connection, so the chain starts with the server's notice:
  // Close leads to a new Connect, and its success, the second one recorded, unloads the library
  // from inside the call.
  sink.react = [&](const SinkCall& call) {
    if (call.kind == SinkCall::Close) socket->Connect("127.0.0.1", server.Port());
    if (call.kind == SinkCall::Connect && sink.Count(SinkCall::Connect) == 2) helper.Unload();
  };
  server.DisconnectAll(kQuillnetDisconnectNotice);
  ASSERT_TRUE(WaitUntil([&] { return sink.Count(SinkCall::Connect) == 2; }));
  HandlePostedEvents();
  // Unload does not touch the fixture's own socket pointer, so the checks from here on go through
  // the helper, the sink and the server.
  EXPECT_EQ(helper.Socket(), nullptr);
  EXPECT_EQ(sink.references, 0u);
  // The first disconnection comes from the server's notice and the second from the release inside
  // the sink, which leaves both connections ended.
  ASSERT_TRUE(
      server.WaitFor([](TestServer& s) { return s.Count(ServerEvent::Disconnected) == 2; }));
  EXPECT_EQ(server.Count(ServerEvent::Connected), 2);
  EXPECT_EQ(server.Events().back().value, kQuillnetDisconnectNotice);
}
