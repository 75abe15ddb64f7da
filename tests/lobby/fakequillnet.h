#pragma once
// A socket session in memory: records what the program connects to, sends
// and closes, and lets a test play the server's side by delivering the
// callbacks to whichever sink the session holds at that moment.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <utility>

#include "quillnet/quillnet.h"

class TFakeQuillnet : public IQuillnet {
 public:
  ~TFakeQuillnet() { SetSink(nullptr); }

  int32_t QueryInterface(const QuillnetGuid& iid, void** object) override {
    if (iid == IID_IQuillnet || iid == IID_IQuillnetUnknown) {
      *object = static_cast<IQuillnet*>(this);
      AddRef();
      return kQuillnetOk;
    }
    *object = nullptr;
    return kQuillnetNoInterface;
  }
  uint32_t AddRef() override { return static_cast<uint32_t>(++References); }
  uint32_t Release() override { return static_cast<uint32_t>(--References); }

  int32_t SetSink(IQuillnetUnknown* sink) override {
    if (Sink) Sink->Release();
    Sink = nullptr;
    void* found = nullptr;
    if (sink && sink->QueryInterface(IID_IQuillnetSink, &found) == kQuillnetOk)
      Sink = static_cast<IQuillnetSink*>(found);
    return Sink != nullptr;
  }
  int32_t Reserved1(int32_t, int32_t) override { return 0; }
  int32_t Query1() override { return 0; }
  int32_t Query2() override { return 0; }
  int32_t Query3() override { return 0; }
  int32_t Query4() override { return 0; }
  int32_t Connect(const char* host, uint16_t port) override {
    Connects << std::make_pair(QString::fromLatin1(host), port);
    if (Unstartable.contains(QString::fromLatin1(host))) return 0;
    InSession = true;
    return 1;
  }
  int32_t Reserved2(int32_t, int32_t) override { return 0; }
  int32_t Send(const void* data, uint16_t len) override {
    if (!InSession) return 0;
    Sent << QByteArray(static_cast<const char*>(data), len);
    return 1;
  }
  int32_t Close(int32_t notify) override {
    Closes << notify;
    const bool had = InSession;
    InSession = false;
    return had;
  }

  // The server's side. False when no sink is held (nothing was delivered).
  bool DeliverConnect(int32_t result) {
    if (result != 0) InSession = false;
    return Sink && (Sink->OnConnect(result, 0, this), true);
  }
  bool DeliverReceive(const QByteArray& bytes) {
    return Sink &&
           (Sink->OnReceive(bytes.constData(), static_cast<uint16_t>(bytes.size()), this), true);
  }
  bool DeliverClose(int32_t flag) {
    InSession = false;
    return Sink && (Sink->OnClose(this, flag), true);
  }

  int References = 0;
  IQuillnetSink* Sink = nullptr;
  bool InSession = false;
  QSet<QString> Unstartable;  // hosts whose Connect does not start
  QList<std::pair<QString, uint16_t>> Connects;
  QList<QByteArray> Sent;
  QList<int32_t> Closes;
};
