/*
 * Runs one network session between a sink and the transport peer. Connect builds the peer, the
 * receiver and the worker; WorkerLoop then posts the peer's packets as events, and HandleMessage
 * passes them through Dispatch to the sink on the receiver's thread. No lock guards FPeer, so it
 * is set before the worker starts and freed only after Close has joined it.
 */
#include "quillnet/udpsocket.h"

#include <QCoreApplication>
#include <chrono>
#include <cstring>

#include "quillnet/packetevent.h"

template <typename Call>
void UdpSocket::CallSink(Call call) {
  IQuillnetSink* sink = FSink;
  if (!sink) return;
  sink->AddRef();  // the sink may replace itself from inside the call
  call(sink);
  sink->Release();
}

UdpSocket::~UdpSocket() {
  // Joining the worker comes first, since it posts to the receiver; destroying a std::thread that
  // is still joinable would end the process.
  Close(false);
  DestroyHiddenWindow();
  if (FSink) FSink->Release();
  FSink = nullptr;
}

int32_t UdpSocket::QueryInterface(const QuillnetGuid& iid, void** object) {
  if (!object) return kQuillnetNullPointer;
  if (iid == IID_IQuillnetUnknown || iid == IID_IQuillnet) {
    *object = static_cast<IQuillnet*>(this);
    AddRef();
    return kQuillnetOk;
  }
  *object = nullptr;
  return kQuillnetNoInterface;
}

uint32_t UdpSocket::AddRef() { return ++FRefCount; }

uint32_t UdpSocket::Release() {
  if (FRefCount.load() == 0) return 0;  // an unbalanced Release must not wrap around
  const uint32_t count = --FRefCount;
  if (count == 0) delete this;
  return count;
}

int32_t UdpSocket::SetSink(IQuillnetUnknown* Sink) {
  IQuillnetSink* answer = nullptr;
  if (Sink) {
    void* object = nullptr;
    if (Sink->QueryInterface(IID_IQuillnetSink, &object) == kQuillnetOk)
      answer = static_cast<IQuillnetSink*>(object);
  }
  // The new sink is held before the old one goes, in case they are one.
  IQuillnetSink* previous = FSink;
  FSink = answer;
  if (previous) previous->Release();
  return answer ? 1 : 0;
}

int32_t UdpSocket::Reserved1(int32_t, int32_t) { return 0; }

int32_t UdpSocket::Reserved2(int32_t, int32_t) { return 0; }

int32_t UdpSocket::Connect(const char* Host, uint16_t Port) {
  Close(false);
  FTimings = SessionTimings::FromEnvironment();
  FPeer = std::make_unique<EnetPeer>();
  if (!FPeer->Startup(1, 0)) return 0;  // the peer stays held until the next Close
  if (!CreateHiddenWindow()) return 0;
  // The worker reads FPeer, FTimings and the receiver, so all three must be ready by now.
  // Returning 1 only means the attempt has begun; its outcome arrives through OnConnect.
  StartWorker();
  FPeer->SetOccasionalPing(true);
  FPeer->Connect(Host ? Host : "", Port, FTimings.connectAttempts, FTimings.attemptIntervalMs,
                 FTimings.connectionTimeoutMs);
  return 1;
}

int32_t UdpSocket::Send(const void* Data, uint16_t Len) {
  if (!FPeer || Len > kQuillnetMaxPayload || (!Data && Len > 0)) return 0;
  FSendBuffer[0] = kQuillnetApplicationMessage;
  if (Len > 0) std::memcpy(FSendBuffer + 1, Data, Len);
  return FPeer->Send(FSendBuffer, Len + 1u, PacketPriority::High,
                     PacketReliability::ReliableOrdered, 0)
             ? 1
             : 0;
}

int32_t UdpSocket::Close(int32_t Notify) {
  if (!FPeer) return 0;
  // Once the worker is joined it can post nothing more, so the removal below catches the session's
  // leftover packets before they can reach the next one.
  StopWorker();
  if (QObject* window = HiddenWindow())
    QCoreApplication::removePostedEvents(window, PacketEvent::kType);
  FPeer->Shutdown(FTimings.shutdownWaitMs);
  FPeer.reset();
  if (Notify) {
    const int32_t flag = FClosingNotice;
    CallSink([&](IQuillnetSink* sink) { sink->OnClose(this, flag); });
  }
  FClosingNotice = 0;
  for (int32_t& value : FQueryValues) value = 0;
  return 1;
}

void UdpSocket::StartWorker() {
  // Set before the thread starts; otherwise WorkerLoop could read 0 and end at once.
  FRunning = 1;
  FWorker = std::thread(&UdpSocket::WorkerLoop, this);
}

void UdpSocket::StopWorker() {
  {
    // Changing FRunning under the lock keeps the worker from testing it and then falling asleep
    // just after the notify, which would make Close wait out the pause.
    std::lock_guard lock(FPauseLock);
    FRunning = 0;
  }
  FPauseEnd.notify_all();
  if (FWorker.joinable()) FWorker.join();
}

void UdpSocket::WorkerLoop() {
  while (FRunning.load()) {
    while (auto packet = FPeer->Receive()) {
      // A refused packet is still owned here, because PostToGuiThread moves from it only when it
      // posts.
      if (!PostToGuiThread(packet)) {
        FPeer->PushBackPacket(std::move(packet));
        break;
      }
    }
    std::unique_lock lock(FPauseLock);
    FPauseEnd.wait_for(lock, std::chrono::milliseconds(FTimings.pollPauseMs),
                       [this] { return FRunning.load() == 0; });
  }
}

bool UdpSocket::PostToGuiThread(std::unique_ptr<TransportPacket>& packet) {
  QObject* window = HiddenWindow();
  if (!window || FWaitingPackets->load() >= kMaxWaitingPackets) return false;
  QCoreApplication::postEvent(window, new PacketEvent(std::move(packet), FWaitingPackets));
  return true;
}

bool UdpSocket::HandleMessage(QEvent* event) {
  if (event->type() != PacketEvent::kType) return false;
  std::unique_ptr<TransportPacket> packet = static_cast<PacketEvent*>(event)->TakePacket();
  if (!packet) return true;
  uint8_t buffer[kQuillnetMaxPacket];
  const size_t length = packet->data.size();
  // A packet longer than any message of the servers is dropped whole rather
  // than handed over cut.
  const bool fits = length > 0 && length <= sizeof buffer;
  if (fits) std::memcpy(buffer, packet->data.data(), length);
  packet.reset();  // back to the transport before the sink runs
  if (fits) Dispatch(buffer, length);
  return true;
}

void UdpSocket::Dispatch(const uint8_t* packet, size_t length) {
  // The sink may drop the last reference from inside a call: the object
  // then goes away when the dispatch is over, not in its middle.
  const bool holdSelf = FRefCount.load() > 0;
  // With a count of 0, this AddRef and the Release below would go to 1 and back, and Release would
  // delete the object.
  if (holdSelf) AddRef();
  switch (packet[0]) {
    case transportcode::kConnectionAccepted:
      CallSink([&](IQuillnetSink* sink) { sink->OnConnect(0, 0, this); });
      break;
    case transportcode::kConnectionAttemptFailed:
      // Closed before the sink is told, so the sink may call Connect again from inside OnConnect
      // without the new session being torn down afterwards.
      Close(false);
      CallSink([&](IQuillnetSink* sink) { sink->OnConnect(1, 0, this); });
      break;
    case transportcode::kDisconnectionNotification:
      FClosingNotice = 1;
      CallSink([&](IQuillnetSink* sink) { sink->OnClose(this, 1); });
      break;
    case transportcode::kConnectionLost: {
      // 1 when the server's notice came first, 0 for a connection lost without one.
      const int32_t flag = FClosingNotice;
      CallSink([&](IQuillnetSink* sink) { sink->OnClose(this, flag); });
      break;
    }
    case kQuillnetApplicationMessage:
      if (length > 1) {
        const auto payloadLength = static_cast<uint16_t>(length - 1);
        // The payload lies in HandleMessage's local buffer, so the pointer is valid only during
        // the call. A packet of 4 bytes gives a payload of 3.
        CallSink([&](IQuillnetSink* sink) { sink->OnReceive(packet + 1, payloadLength, this); });
      }
      break;
    default:
      break;
  }
  if (holdSelf) Release();
}
