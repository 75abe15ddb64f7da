/*
 * Runs the service as a child process and drives client engines against it, turning their
 * callbacks into text that tests can search. Start writes a configuration, launches the program
 * and reads the ports off its first output; Client::Enter then sends an engine to the room port
 * and waits for the answer. Callbacks go through Record into one event list, which Named and
 * LineWith search. Waiting is done by running the event loop, so a test should wait for a
 * condition before it reads events. The service must have started before a client enters, since
 * its port is unknown until then.
 */
#include "room_testkit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include "common/digest.h"
#include "common/gbk.h"
#include "platform/chatkern/chatkernapi.h"

namespace roomtest {

namespace {
// Limits the wait for the process to start, the loop that reads its output, and each single read
// in that loop. A read begun just before the loop's limit may run its full time, so a failing
// Start can take longer than 15 seconds.
constexpr int kStartMs = 15000;
}

ServiceProcess::ServiceProcess() = default;

// Stopping here, before the members are destroyed, ends the process while its temporary folder and
// database still exist.
ServiceProcess::~ServiceProcess() { Stop(); }

// Returns false when the configuration cannot be written, the process does not start, or no room
// port can be read from its output. The lobby and web ports are set to 0, so parallel runs do not
// compete for fixed numbers.
bool ServiceProcess::Start(uint16_t roomPort, const QString& extraConfig) {
  QFile config(FDir.filePath("service.conf"));
  if (!config.open(QIODevice::WriteOnly)) return false;
  config.write(QStringLiteral("lobby_port = 0\nroom_port = %1\nweb_port = 0\ndatabase = %2\n")
                   .arg(roomPort)
                   .arg(DatabasePath())
                   .toUtf8());
  // Extra text is appended as it is, so it must bring its own line breaks between settings.
  config.write(extraConfig.toUtf8());
  // Closing flushes the file, which must be complete before the child process reads it.
  config.close();
  FProcess.setProgram(QStringLiteral(VELORA_SERVICE_PROGRAM));
  FProcess.setArguments({QStringLiteral("--config"), config.fileName()});
  FProcess.setWorkingDirectory(FDir.path());
  FProcess.start();
  if (!FProcess.waitForStarted(kStartMs)) return false;
  QByteArray out;
  QElapsedTimer timer;
  timer.start();
  // Output may arrive in pieces, so they are gathered until a line break shows that the first line
  // is whole. A failed read, for instance because the process ended, leaves the loop early.
  while (!out.contains('\n') && timer.elapsed() < kStartMs) {
    if (!FProcess.waitForReadyRead(kStartMs)) break;
    out += FProcess.readAllStandardOutput();
  }
  // Finds a value by its name with a space before and an equals sign after. In "ready rooms=40001
  // media=40002" the match for rooms is at 5, and 5 + 5 + 2 = 12 is where 40001 begins; the text
  // up to the next space is the number. A missing name gives 0.
  auto portOf = [&out](const QByteArray& name) -> uint16_t {
    const qsizetype at = out.indexOf(" " + name + "=");
    if (at < 0) return 0;
    return static_cast<uint16_t>(
        out.mid(at + name.size() + 2).split(' ').first().trimmed().toUInt());
  };
  FRoomPort = portOf("rooms");
  FMediaPort = portOf("media");
  // The room port decides success; a missing media port just stays 0.
  return FRoomPort != 0;
}

// Asks the process to end and gives it 10 seconds before killing it. Does nothing when it is not
// running, so a test may call it ahead of the destructor.
void ServiceProcess::Stop() {
  if (FProcess.state() == QProcess::NotRunning) return;
  FProcess.terminate();
  if (!FProcess.waitForFinished(10000)) {
    FProcess.kill();
    FProcess.waitForFinished(5000);
  }
  // Reading empties the process's buffer, so the text is added to FLog instead of replacing it.
  // Log does the same, and neither loses what the other has read.
  FLog += QString::fromUtf8(FProcess.readAllStandardError());
}

QString ServiceProcess::Log() {
  FLog += QString::fromUtf8(FProcess.readAllStandardError());
  return FLog;
}

std::vector<Event> RecordingSink::Named(const QString& name) const {
  // The matches are copies, so they stay valid while further events are recorded.
  std::vector<Event> found;
  for (const Event& event : events) {
    if (event.name == name) found.push_back(event);
  }
  return found;
}

const Event* RecordingSink::LineWith(const QString& text) const {
  // Gives the earliest match. It points into the event list, which may move when another event is
  // added, so it should not be kept across a wait.
  for (const Event& event : events) {
    if (event.name == QLatin1String("OnShowMessage") && event.Arg(0).contains(text)) return &event;
  }
  return nullptr;
}

void RecordingSink::Record(const QString& name, QStringList args) {
  // The event is stored before the callback runs, so a callback that searches the sink finds it
  // there.
  events.push_back({name, std::move(args)});
  if (onEvent) onEvent(events.back());
}

void RecordingSink::OnShowMessage(const char* text, uint8_t isPublic, int32_t msgType) {
  Record("OnShowMessage", {FromGbk(text), QString::number(isPublic), QString::number(msgType)});
}

// Unnamed parameters are left out of the record, so text positions differ from the callback's: the
// coins are its fourth parameter but Arg(2).
void RecordingSink::OnEnterSuccess(const char* roomName, int32_t, uint32_t roomNumber,
                                   int32_t coins, int32_t points, uint16_t role, int32_t) {
  Record("OnEnterSuccess", {FromGbk(roomName), QString::number(roomNumber), QString::number(coins),
                            QString::number(points), QString::number(role)});
}

void RecordingSink::OnEnterFailed(const char* reason) {
  Record("OnEnterFailed", {FromGbk(reason)});
}

// All eleven parameters are kept in order, which puts the seal at Arg(10).
void RecordingSink::OnUserEnter(uint32_t userId, const char* nickName, int16_t face, uint16_t role,
                                uint16_t vipKind, uint16_t starKind, int16_t micState,
                                uint8_t hasCamera, uint8_t isHidden, uint8_t isMuted,
                                int32_t sealId) {
  Record("OnUserEnter",
         {QString::number(userId), FromGbk(nickName), QString::number(face), QString::number(role),
          QString::number(vipKind), QString::number(starKind), QString::number(micState),
          QString::number(hasCamera), QString::number(isHidden), QString::number(isMuted),
          QString::number(sealId)});
}

void RecordingSink::OnUserLeave(uint32_t userId) {
  Record("OnUserLeave", {QString::number(userId)});
}

// The three unnamed numbers are dropped, so the microphone state is Arg(1).
void RecordingSink::OnMicState(uint32_t userId, int32_t, int32_t, int32_t, int16_t micState) {
  Record("OnMicState", {QString::number(userId), QString::number(micState)});
}

void RecordingSink::OnUserRole(uint32_t userId, uint16_t role) {
  Record("OnUserRole", {QString::number(userId), QString::number(role)});
}

void RecordingSink::OnRoomNote(const char* text) { Record("OnRoomNote", {FromGbk(text)}); }

void RecordingSink::OnLoudspeaker(const char* text) { Record("OnLoudspeaker", {FromGbk(text)}); }

void RecordingSink::OnColorWord(const char* senderNickName, const char* receiverNickName,
                                const char* text, uint32_t senderId, uint32_t receiverId,
                                uint16_t senderRole, uint16_t senderVipKind, uint16_t receiverRole,
                                uint16_t receiverVipKind, int32_t senderSeal,
                                int32_t receiverSeal) {
  Record("OnColorWord", {FromGbk(senderNickName), FromGbk(receiverNickName), FromGbk(text),
                         QString::number(senderId), QString::number(receiverId),
                         QString::number(senderRole), QString::number(senderVipKind),
                         QString::number(receiverRole), QString::number(receiverVipKind),
                         QString::number(senderSeal), QString::number(receiverSeal)});
}

void RecordingSink::OnUserName(uint32_t userId, const char* nickName, int16_t face) {
  Record("OnUserName", {QString::number(userId), FromGbk(nickName), QString::number(face)});
}

void RecordingSink::OnRoomName(uint32_t roomNumber, const char* roomName) {
  Record("OnRoomName", {QString::number(roomNumber), FromGbk(roomName)});
}

// With the two unnamed numbers dropped, the address is Arg(1), written as a plain decimal number.
void RecordingSink::OnUserDetail(uint32_t userId, int32_t, int32_t, uint32_t ip) {
  Record("OnUserDetail", {QString::number(userId), QString::number(ip)});
}

void RecordingSink::OnVideoOpen(uint8_t isOwn, uint32_t userId, const char* nickName, uint16_t role,
                                uint16_t vipKind, int16_t micKind, uint16_t slot, uint32_t address,
                                uint32_t secondAddress, uint16_t port) {
  Record("OnVideoOpen",
         {QString::number(isOwn), QString::number(userId), FromGbk(nickName), QString::number(role),
          QString::number(vipKind), QString::number(micKind), QString::number(slot),
          QString::number(address), QString::number(secondAddress), QString::number(port)});
}

void RecordingSink::OnVideoClose(uint32_t userId, uint16_t slot) {
  Record("OnVideoClose", {QString::number(userId), QString::number(slot)});
}

void RecordingSink::OnPrivateMicCut(uint32_t userId, const char* nickName) {
  Record("OnPrivateMicCut", {QString::number(userId), FromGbk(nickName)});
}

void RecordingSink::OnMicViewer(uint32_t userId, const char* nickName, uint16_t vipKind,
                                int16_t second, int16_t kind) {
  Record("OnMicViewer", {QString::number(userId), FromGbk(nickName), QString::number(vipKind),
                         QString::number(second), QString::number(kind)});
}

void RecordingSink::OnDisconnect(const char* text, int32_t kind) {
  Record("OnDisconnect", {FromGbk(text), QString::number(kind)});
}

void RecordingSink::OnMessageToMe(uint32_t userId, const char* nickName, int32_t) {
  Record("OnMessageToMe", {QString::number(userId), FromGbk(nickName)});
}

// The unnamed second parameter is skipped, so the muted flag is Arg(1), as "0" or "1".
void RecordingSink::OnUserMuted(uint32_t userId, int32_t, uint8_t isMuted) {
  Record("OnUserMuted", {QString::number(userId), QString::number(isMuted)});
}

void RecordingSink::OnUserSeal(uint32_t userId, int32_t sealId) {
  Record("OnUserSeal", {QString::number(userId), QString::number(sealId)});
}

// Has no arguments; asking this event for Arg(0) gives an empty string.
void RecordingSink::OnShake() { Record("OnShake", {}); }

void RecordingSink::OnBalance(int32_t coins, int32_t points) {
  Record("OnBalance", {QString::number(coins), QString::number(points)});
}

void RecordingSink::OnTicker(const char* text, int32_t amount) {
  Record("OnTicker", {FromGbk(text), QString::number(amount)});
}

// Every parameter is kept in order: the IDs come before the names, and the gift's name sits at
// Arg(7) between count and extra.
void RecordingSink::OnGiftRecord(uint32_t senderId, uint32_t receiverId, const char* senderNickName,
                                 const char* receiverNickName, int32_t giftId, int32_t giftKind,
                                 int32_t count, const char* giftName, int32_t extra,
                                 int32_t value) {
  Record(
      "OnGiftRecord",
      {QString::number(senderId), QString::number(receiverId), FromGbk(senderNickName),
       FromGbk(receiverNickName), QString::number(giftId), QString::number(giftKind),
       QString::number(count), FromGbk(giftName), QString::number(extra), QString::number(value)});
}

// The sink is attached before any entry can begin, so no event of an entry is missed.
Client::Client() {
  CreateClientEngine(&engine);
  if (engine) engine->SetSink(&sink);
}

// The engine is released in the destructor's body, while the sink member it reports to is still
// alive.
Client::~Client() {
  if (engine) engine->ReleaseEngine();
}

void Client::StartEnter(uint16_t port, DemoUser user, uint32_t room, const char* roomPassword,
                        bool hidden) {
  // The engine is given a digest, not the password itself. The bytes belong to this local variable
  // and last until StartEnter returns.
  const QByteArray digest = PasswordDigest(QString::fromLatin1(user.password)).toLatin1();
  // The server list is emptied first, so entering again with the same engine does not pile up
  // entries.
  engine->ClearServers();
  engine->AddServer(Loopback());
  engine->EnterRoom(room, user.id, roomPassword, digest.constData(), port, hidden ? 1 : 0, 0);
}

bool Client::Enter(const ServiceProcess& service, DemoUser user, uint32_t room,
                   const char* roomPassword, bool hidden) {
  // Successes are counted beforehand so that a client entering a second time is not satisfied by
  // its first entry. A reported failure also ends the wait, and the count taken afterwards then
  // decides the result.
  const size_t before = sink.Named("OnEnterSuccess").size();
  StartEnter(service.RoomPort(), user, room, roomPassword, hidden);
  return WaitFor([&] {
           return sink.Named("OnEnterSuccess").size() > before || sink.Has("OnEnterFailed");
         }) &&
         sink.Named("OnEnterSuccess").size() > before;
}

// Qt processes events between checks of the condition, which lets callbacks arrive while the test
// waits; a plain sleep would hold them back.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  return QTest::qWaitFor(condition, timeoutMs);
}

// The bytes lie in memory as 7F 00 00 01 on every host; on a little-endian machine the number
// itself reads 0x0100007F.
uint32_t Loopback() { return qToBigEndian<uint32_t>(0x7F000001); }

// A null pointer is read as empty text, so a callback without a text can still be recorded.
QString FromGbk(const char* text) { return gbk::decode(QByteArray(text ? text : "")); }

// The result owns the bytes. A constData() pointer taken from the temporary lasts until the end of
// the full expression, long enough for an engine call made in it.
QByteArray Gbk(const QString& text) { return gbk::encode(text); }

}  // namespace roomtest
