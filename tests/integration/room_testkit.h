#pragma once
// What the room tests need: a real velora-service on kernel-given ports
// with its own database in a temporary folder, and engines of the Chatkern
// library whose sink records every event as text.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "room/clientengine.h"

namespace roomtest {

// Demo accounts of the service's seed data and their passwords.
struct DemoUser {
  uint32_t id;
  const char* password;
};
inline constexpr DemoUser kOwner{10001, "owner123"};      // master of every demo room
inline constexpr DemoUser kManager{10002, "manager123"};  // room manager of room 1001
inline constexpr DemoUser kPatrol{10003, "patrol123"};    // may enter hidden
inline constexpr DemoUser kService{10004, "service123"};  // sees hidden users
inline constexpr DemoUser kAlice{10005, "alice123"};      // registered user
inline constexpr DemoUser kBob{10006, "bob123"};          // VIP 1070
inline constexpr DemoUser kDeputy{10008, "deputy123"};    // deputy of room 1001
inline constexpr uint32_t kPlainRoom = 1001;
inline constexpr uint32_t kPasswordRoom = 1002;  // password "1234"
inline constexpr uint32_t kQuietRoom = 1003;     // no public chat

class ServiceProcess {
 public:
  ServiceProcess();
  ~ServiceProcess();
  // Starts the program; roomPort 0 lets the kernel pick. False when it did
  // not say it was ready.
  bool Start(uint16_t roomPort = 0, const QString& extraConfig = {});
  // The service's database, which a test may fill before Start.
  QString DatabasePath() const { return FDir.filePath("velora.db"); }
  // A folder of the test's own beside the database.
  QString FolderPath() const { return FDir.path(); }
  void Stop();
  uint16_t RoomPort() const { return FRoomPort; }
  // The media relay's UDP port off the ready line.
  uint16_t MediaPort() const { return FMediaPort; }
  // Everything the service wrote to standard error so far.
  QString Log();

 private:
  QTemporaryDir FDir;
  QProcess FProcess;
  uint16_t FRoomPort = 0;
  uint16_t FMediaPort = 0;
  QString FLog;
};

// One recorded sink call: the event's name and its arguments as text
// (GBK texts decoded).
struct Event {
  QString name;
  QStringList args;
  QString Arg(int i) const { return i < args.size() ? args[i] : QString(); }
};

class RecordingSink final : public IClientViewSink {
 public:
  uint32_t AddRef() override { return ++FRefs; }
  uint32_t Release() override { return --FRefs; }  // lives on the test's stack

  std::vector<Event> events;
  // Called after each event is recorded; may end the engine, as a room
  // window does from inside its events.
  std::function<void(const Event&)> onEvent;

  // The events of one name, in arrival order.
  std::vector<Event> Named(const QString& name) const;
  bool Has(const QString& name) const { return !Named(name).empty(); }
  // A shown line (OnShowMessage) containing the text.
  const Event* LineWith(const QString& text) const;

  void OnShowMessage(const char* text, uint8_t isPublic, int32_t msgType) override;
  void OnEnterSuccess(const char* roomName, int32_t, uint32_t roomNumber, int32_t coins,
                      int32_t points, uint16_t role, int32_t) override;
  void OnBalance(int32_t coins, int32_t points) override;
  void OnEnterFailed(const char* reason) override;
  void OnTicker(const char* text, int32_t amount) override;
  void OnRoomNote(const char* text) override;
  void OnLoudspeaker(const char* text) override;
  void OnUserEnter(uint32_t userId, const char* nickName, int16_t face, uint16_t role,
                   uint16_t vipKind, uint16_t starKind, int16_t micState, uint8_t hasCamera,
                   uint8_t isHidden, uint8_t isMuted, int32_t sealId) override;
  void OnUserLeave(uint32_t userId) override;
  void OnMicState(uint32_t userId, int32_t, int32_t, int32_t, int16_t micState) override;
  void OnUserRole(uint32_t userId, uint16_t role) override;
  void OnUserName(uint32_t userId, const char* nickName, int16_t face) override;
  void OnUserDetail(uint32_t userId, int32_t, int32_t, uint32_t ip) override;
  void OnRoomName(uint32_t roomNumber, const char* roomName) override;
  void OnVideoOpen(uint8_t isOwn, uint32_t userId, const char* nickName, uint16_t role,
                   uint16_t vipKind, int16_t micKind, uint16_t slot, uint32_t address,
                   uint32_t secondAddress, uint16_t port) override;
  void OnVideoClose(uint32_t userId, uint16_t slot) override;
  void OnPrivateMicCut(uint32_t userId, const char* nickName) override;
  void OnDisconnect(const char* text, int32_t kind) override;
  void OnMessageToMe(uint32_t userId, const char* nickName, int32_t) override;
  // Recorded as sender, receiver, text, their IDs, roles, VIP kinds, seals.
  void OnColorWord(const char* senderNickName, const char* receiverNickName, const char* text,
                   uint32_t senderId, uint32_t receiverId, uint16_t senderRole,
                   uint16_t senderVipKind, uint16_t receiverRole, uint16_t receiverVipKind,
                   int32_t senderSeal, int32_t receiverSeal) override;
  void OnUserMuted(uint32_t userId, int32_t, uint8_t isMuted) override;
  void OnGiftRecord(uint32_t senderId, uint32_t receiverId, const char* senderNickName,
                    const char* receiverNickName, int32_t giftId, int32_t giftKind, int32_t count,
                    const char* giftName, int32_t extra, int32_t value) override;
  void OnMicViewer(uint32_t userId, const char* nickName, uint16_t vipKind, int16_t second,
                   int16_t kind) override;
  void OnUserSeal(uint32_t userId, int32_t sealId) override;
  void OnShake() override;
  bool QueryTopGift(int32_t) override { return false; }
  const char* QueryGiftUnit(int32_t) override { return ""; }
  void OnCityTitlesReset() override {}
  bool IsMessageMasked(int32_t) override { return false; }

 private:
  void Record(const QString& name, QStringList args);
  std::atomic<uint32_t> FRefs{1};
};

// An engine made by the library's factory, with its recording sink.
class Client {
 public:
  Client();
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Enters through the loopback server; true once entry succeeded.
  bool Enter(const ServiceProcess& service, DemoUser user, uint32_t room,
             const char* roomPassword = "", bool hidden = false);
  // Starts entering without waiting.
  void StartEnter(uint16_t port, DemoUser user, uint32_t room, const char* roomPassword = "",
                  bool hidden = false);

  IClientEngine* engine = nullptr;
  RecordingSink sink;
};

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000);

// The loopback address in network byte order.
uint32_t Loopback();
QString FromGbk(const char* text);
QByteArray Gbk(const QString& text);

}  // namespace roomtest
