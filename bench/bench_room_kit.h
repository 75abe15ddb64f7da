#pragma once
// Shared by the room benchmarks: a sink that counts what the engine tells
// it, and a loop that runs the Qt event loop until a condition holds.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtEndian>
#include <cstdint>
#include <functional>

#include "room/clientengine.h"

namespace roombench {

class CountingSink final : public IClientViewSink {
 public:
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }

  int lines = 0;
  bool entered = false;
  bool failed = false;
  QByteArray reason;  // GBK
  int disconnects = 0;
  // Called with each shown line (GBK, valid during the call).
  std::function<void(const char*)> onLine;
  // Called with the giver of each gift record.
  std::function<void(uint32_t)> onGiftRecord;

  void OnShowMessage(const char* text, uint8_t, int32_t) override {
    ++lines;
    if (onLine) onLine(text);
  }
  void OnEnterSuccess(const char*, int32_t, uint32_t, int32_t, int32_t, uint16_t,
                      int32_t) override {
    entered = true;
  }
  void OnBalance(int32_t, int32_t) override {}
  void OnEnterFailed(const char* why) override {
    failed = true;
    reason = why ? why : "";
  }
  void OnTicker(const char*, int32_t) override {}
  void OnRoomNote(const char*) override {}
  void OnLoudspeaker(const char*) override {}
  void OnUserEnter(uint32_t, const char*, int16_t, uint16_t, uint16_t, uint16_t, int16_t, uint8_t,
                   uint8_t, uint8_t, int32_t) override {}
  void OnUserLeave(uint32_t) override {}
  void OnMicState(uint32_t, int32_t, int32_t, int32_t, int16_t) override {}
  void OnUserRole(uint32_t, uint16_t) override {}
  void OnUserName(uint32_t, const char*, int16_t) override {}
  void OnUserDetail(uint32_t, int32_t, int32_t, uint32_t) override {}
  void OnRoomName(uint32_t, const char*) override {}
  void OnVideoOpen(uint8_t, uint32_t, const char*, uint16_t, uint16_t, int16_t, uint16_t, uint32_t,
                   uint32_t, uint16_t) override {}
  void OnVideoClose(uint32_t, uint16_t) override {}
  void OnPrivateMicCut(uint32_t, const char*) override {}
  void OnDisconnect(const char*, int32_t) override { ++disconnects; }
  void OnMessageToMe(uint32_t, const char*, int32_t) override {}
  void OnColorWord(const char*, const char*, const char*, uint32_t, uint32_t, uint16_t, uint16_t,
                   uint16_t, uint16_t, int32_t, int32_t) override {}
  void OnUserMuted(uint32_t, int32_t, uint8_t) override {}
  void OnGiftRecord(uint32_t senderId, uint32_t, const char*, const char*, int32_t, int32_t,
                    int32_t, const char*, int32_t, int32_t) override {
    if (onGiftRecord) onGiftRecord(senderId);
  }
  void OnMicViewer(uint32_t, const char*, uint16_t, int16_t, int16_t) override {}
  void OnUserSeal(uint32_t, int32_t) override {}
  void OnShake() override {}
  bool QueryTopGift(int32_t) override { return false; }
  const char* QueryGiftUnit(int32_t) override { return ""; }
  void OnCityTitlesReset() override {}
  bool IsMessageMasked(int32_t) override { return false; }
};

// Runs the event loop (sleeping in it until something arrives) until the
// condition holds; false when the bound passed first.
inline bool RunUntil(const std::function<bool()>& condition, int boundMs) {
  QElapsedTimer timer;
  timer.start();
  QTimer wake;  // the loop must come back to look at the bound
  wake.start(50);
  while (!condition()) {
    if (timer.elapsed() > boundMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// 127.0.0.1 in network byte order.
inline uint32_t Loopback() { return qToBigEndian<uint32_t>(0x7F000001u); }

}  // namespace roombench
