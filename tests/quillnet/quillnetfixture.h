#pragma once
// A loaded socket library with one session object, its recording sink and
// a server to talk to. Time-outs are shortened so that failures and lost
// connections show within a second or two.

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <functional>

#include "quillnet/quillnethelper.h"
#include "recordingsink.h"
#include "testserver.h"

Bytes Message(const QByteArray& text);  // 133 + text
QByteArray Payload(int length, char seed);

class QuillnetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Every wait is bounded generously: on a loaded machine a session can
  // take far longer than on a quiet one.
  static bool WaitUntil(const std::function<bool()>& condition, int boundMs = 15000);
  // Connects and waits for the accepted connection.
  void ConnectTo(uint16_t port);
  // Delivers whatever is still waiting for the GUI thread.
  static void HandlePostedEvents();

  TestServer server;
  RecordingSink sink;
  TQuillnetHelper helper;
  IQuillnet* socket = nullptr;
};
