#pragma once
// One socket session: the object the library's export creates. The GUI
// thread calls every operation and gets every sink call; a worker thread
// per session moves received packets from the transport to the hidden
// receiver, which dispatches them on the GUI thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "quillnet/enetpeer.h"
#include "quillnet/quillnet.h"
#include "quillnet/sessiontimings.h"
#include "quillnet/w32wnd.h"

class UdpSocket final : public W32Wnd, public IQuillnet {
 public:
  // Packets handed to the GUI thread and not yet handled, at most; beyond it
  // the worker gives the packet back to the transport and retries after its
  // pause (like a full message queue refusing a post).
  static constexpr int kMaxWaitingPackets = 10000;

  UdpSocket() = default;
  ~UdpSocket() override;

  int32_t QueryInterface(const QuillnetGuid& iid, void** object) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  int32_t SetSink(IQuillnetUnknown* Sink) override;
  int32_t Reserved1(int32_t a, int32_t b) override;
  int32_t Query1() override { return FQueryValues[0]; }
  int32_t Query2() override { return FQueryValues[1]; }
  int32_t Query3() override { return FQueryValues[2]; }
  int32_t Query4() override { return FQueryValues[3]; }
  int32_t Connect(const char* Host, uint16_t Port) override;
  int32_t Reserved2(int32_t a, int32_t b) override;
  int32_t Send(const void* Data, uint16_t Len) override;
  int32_t Close(int32_t Notify) override;

  bool HandleMessage(QEvent* event) override;

 private:
  void StartWorker();
  void StopWorker();
  void WorkerLoop();
  bool PostToGuiThread(std::unique_ptr<TransportPacket>& packet);
  void Dispatch(const uint8_t* packet, size_t length);
  template <typename Call>
  void CallSink(Call call);

  std::atomic<uint32_t> FRefCount{0};
  // 1 after the server announced the disconnection; reset by Close.
  int32_t FClosingNotice = 0;
  uint8_t FSendBuffer[kQuillnetMaxPacket] = {};
  IQuillnetSink* FSink = nullptr;
  std::atomic<int32_t> FRunning{0};
  std::thread FWorker;
  std::unique_ptr<EnetPeer> FPeer;
  int32_t FQueryValues[4] = {};

  SessionTimings FTimings;
  // Lets Close cut the worker's pause short.
  std::mutex FPauseLock;
  std::condition_variable FPauseEnd;
  // Shared with the posted events, which may outlive a session.
  std::shared_ptr<std::atomic<int>> FWaitingPackets = std::make_shared<std::atomic<int>>(0);
};
