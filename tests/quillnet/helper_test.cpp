// Loading the library, one object per load, and the reference counting
// across its boundary.
#include <QTemporaryDir>

#include "common/apppath.h"
#include "quillnetfixture.h"
#include "support/testpaths.h"

TEST_F(QuillnetTest, EachLoadGivesItsOwnIndependentSession) {
  // Declared before the helper, so an early return from a failed ASSERT destroys the helper first,
  // while the sink still exists.
  RecordingSink otherSink;
  TQuillnetHelper other;
  ASSERT_TRUE(other.Load());
  IQuillnet* otherSocket = other.Socket();
  ASSERT_NE(otherSocket, socket);
  ASSERT_TRUE(otherSocket->SetSink(&otherSink));

  ConnectTo(server.Port());
  ASSERT_TRUE(otherSocket->Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(WaitUntil([&] { return otherSink.Count(SinkCall::Connect, 0) == 1; }));
  EXPECT_EQ(otherSink.calls[0].socket, otherSocket);
  EXPECT_EQ(server.Count(ServerEvent::Connected), 2);

  // Ending one session leaves the other open.
  other.Unload();
  EXPECT_EQ(otherSink.references, 0u);
  ASSERT_TRUE(socket->Send("still here", 10));
  ASSERT_TRUE(server.WaitFor([](TestServer& s) { return s.Messages().size() == 1; }));
  EXPECT_EQ(sink.Count(SinkCall::Close), 0);
}

TEST_F(QuillnetTest, AMissingLibraryGivesNoSocket) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  SetAppPath(empty.path());
  TQuillnetHelper missing;
  EXPECT_FALSE(missing.Load());
  EXPECT_EQ(missing.Socket(), nullptr);
  // SetUpTestSuite sets the path only once, so tests that run after this one need it put back; the
  // checks above are EXPECTs, which let this line run even when they fail.
  SetAppPath(testpaths::ProgramDir());
}

TEST_F(QuillnetTest, InterfacesAreAnsweredWithAReference) {
  void* answer = nullptr;
  ASSERT_EQ(socket->QueryInterface(IID_IQuillnet, &answer), kQuillnetOk);
  EXPECT_EQ(answer, socket);
  // Release returns the count that is left: the object had one reference and the query added a
  // second, so one remains.
  EXPECT_EQ(socket->Release(), 1u) << "the answer carried its own reference";
  ASSERT_EQ(socket->QueryInterface(IID_IQuillnetUnknown, &answer), kQuillnetOk);
  EXPECT_EQ(socket->Release(), 1u);
  // A value other than null goes in, so the check below proves that a refused query clears the
  // pointer.
  answer = socket;
  EXPECT_EQ(socket->QueryInterface(IID_IQuillnetSink, &answer), kQuillnetNoInterface);
  EXPECT_EQ(answer, nullptr);
}

TEST_F(QuillnetTest, SetSinkKeepsOnlyRealSinksAndReleasesTheOldOne) {
  EXPECT_EQ(sink.references, 1u);
  NotASink stranger;
  // A refused object still detaches the old sink: the call returns false, yet the first sink's
  // count falls from 1 to 0.
  EXPECT_FALSE(socket->SetSink(&stranger));
  EXPECT_EQ(sink.references, 0u);

  RecordingSink second;
  EXPECT_TRUE(socket->SetSink(&second));
  EXPECT_TRUE(socket->SetSink(&second)) << "setting the same sink again keeps it";
  EXPECT_EQ(second.references, 1u);
  // Null detaches the sink, which matters here because second is destroyed at the end of the body,
  // before TearDown unloads the session.
  EXPECT_FALSE(socket->SetSink(nullptr));
  EXPECT_EQ(second.references, 0u);

  // Without a sink a session still runs; nobody is told.
  ASSERT_TRUE(socket->Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(server.WaitFor([](TestServer& s) { return s.Count(ServerEvent::Connected) == 1; }));
  server.SendToAll({Message("unheard")});
  EXPECT_TRUE(socket->Close(true));
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_TRUE(second.calls.empty());
}
