/*
 * Stores each callback as a SinkCall, notes whether it came on the GUI thread, and then hands a
 * copy to the test's reaction, if one is set.
 */
#include "recordingsink.h"

#include <QCoreApplication>
#include <QThread>

int32_t RecordingSink::QueryInterface(const QuillnetGuid& iid, void** object) {
  if (iid == IID_IQuillnetSink || iid == IID_IQuillnetUnknown) {
    *object = static_cast<IQuillnetSink*>(this);
    // The pointer handed out carries a reference, which the asker must release.
    AddRef();
    return kQuillnetOk;
  }
  *object = nullptr;
  return kQuillnetNoInterface;
}

int32_t RecordingSink::OnConnect(int32_t Result, int32_t, IQuillnet* Socket) {
  Record({SinkCall::Connect, Result, {}, Socket});
  return 0;
}

int32_t RecordingSink::OnReceive(const void* Data, uint16_t Len, IQuillnet* Socket) {
  // The payload is copied, so the record does not depend on the session's buffer after this call
  // returns.
  Record({SinkCall::Receive, 0, QByteArray(static_cast<const char*>(Data), Len), Socket});
  return 0;
}

int32_t RecordingSink::OnClose(IQuillnet* Socket, int32_t Flag) {
  Record({SinkCall::Close, Flag, {}, Socket});
  return 0;
}

int RecordingSink::Count(SinkCall::Kind kind) const {
  int count = 0;
  for (const SinkCall& call : calls) count += call.kind == kind ? 1 : 0;
  return count;
}

int RecordingSink::Count(SinkCall::Kind kind, int32_t value) const {
  int count = 0;
  for (const SinkCall& call : calls) count += call.kind == kind && call.value == value ? 1 : 0;
  return count;
}

void RecordingSink::Record(SinkCall call) {
  call.onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
  // Stored before the reaction runs, so Count inside a reaction already includes the current call.
  calls.push_back(call);
  if (react) react(call);  // a copy: the reaction may add calls
}
