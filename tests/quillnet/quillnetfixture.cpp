/*
 * Prepares the environment once per suite, then gives each test a freshly loaded session with the
 * recording sink attached, and checks that sink's threads and references after unloading.
 */
#include "quillnetfixture.h"

#include <QCoreApplication>
#include <algorithm>

#include "common/apppath.h"
#include "support/testpaths.h"

Bytes Message(const QByteArray& text) {
  Bytes bytes(static_cast<size_t>(text.size()) + 1);
  bytes[0] = kQuillnetApplicationMessage;
  std::copy(text.begin(), text.end(), bytes.begin() + 1);
  return bytes;
}

QByteArray Payload(int length, char seed) {
  QByteArray payload(length, Qt::Uninitialized);
  // Steps of 7 wrap around within a byte and repeat only after 256 bytes, so shifted data shows:
  // seed 'a' gives a, h, o, v.
  for (int i = 0; i < length; ++i) payload[i] = static_cast<char>(seed + i * 7);
  return payload;
}

void QuillnetTest::SetUpTestSuite() {
  qputenv(kQuillnetAttemptIntervalVariable, "300");
  qputenv(kQuillnetTimeoutVariable, "1500");
  SetAppPath(testpaths::ProgramDir());
}

void QuillnetTest::SetUp() {
  ASSERT_TRUE(server.Running());
  ASSERT_TRUE(helper.Load()) << TQuillnetHelper::LibraryPath().toStdString();
  socket = helper.Socket();
  ASSERT_TRUE(socket->SetSink(&sink));
}

void QuillnetTest::TearDown() {
  helper.Unload();
  HandlePostedEvents();
  for (const SinkCall& call : sink.calls) EXPECT_TRUE(call.onGuiThread);
  EXPECT_EQ(sink.references, 0u) << "the session keeps a reference to its sink";
}

bool QuillnetTest::WaitUntil(const std::function<bool()>& condition, int boundMs) {
  return QTest::qWaitFor(condition, boundMs);
}

void QuillnetTest::ConnectTo(uint16_t port) {
  // Earlier successes are counted first, so a second connection in the same test waits for its own
  // report.
  const int accepted = sink.Count(SinkCall::Connect, 0);
  ASSERT_TRUE(socket->Connect("127.0.0.1", port));
  ASSERT_TRUE(WaitUntil([&] { return sink.Count(SinkCall::Connect, 0) > accepted; }));
}

void QuillnetTest::HandlePostedEvents() {
  QCoreApplication::sendPostedEvents();
  // Outside an event loop the call above does not deliver deferred deletions; they must be asked
  // for by type.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
