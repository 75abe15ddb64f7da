#pragma once
// A sink that records every call the session makes, and may react from
// inside a call the way a window would (close, reconnect, let go).

#include <QByteArray>
#include <functional>
#include <vector>

#include "quillnet/quillnet.h"

struct SinkCall {
  enum Kind { Connect, Receive, Close } kind;
  int32_t value = 0;  // Connect: the result; Close: the flag
  QByteArray data;    // Receive: the payload
  IQuillnet* socket = nullptr;
  bool onGuiThread = false;
};

class RecordingSink : public IQuillnetSink {
 public:
  int32_t QueryInterface(const QuillnetGuid& iid, void** object) override;
  uint32_t AddRef() override { return ++references; }
  uint32_t Release() override { return --references; }
  int32_t OnConnect(int32_t Result, int32_t Reserved, IQuillnet* Socket) override;
  int32_t OnReceive(const void* Data, uint16_t Len, IQuillnet* Socket) override;
  int32_t OnClose(IQuillnet* Socket, int32_t Flag) override;

  int Count(SinkCall::Kind kind) const;
  int Count(SinkCall::Kind kind, int32_t value) const;

  std::vector<SinkCall> calls;
  // Held by the session (this sink lives on the test's stack).
  uint32_t references = 0;
  // Runs after each call is recorded.
  std::function<void(const SinkCall&)> react;

 private:
  void Record(SinkCall call);
};

// Any interface that is not a sink.
class NotASink : public IQuillnetUnknown {
 public:
  int32_t QueryInterface(const QuillnetGuid&, void** object) override {
    *object = nullptr;
    return kQuillnetNoInterface;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
};
