/*
 * Lets a test play both sides of a room window: it calls the window as a user or as the server's
 * events would, and then reads what the window asked of its engine as plain lines of text. The
 * window draws its engines from a source that numbers them, while the world they write to is held
 * by shared pointer and outlives them. The getters hand out pointers into that world, so a role or
 * switch changed midway counts from the next query on. The base SetUp must run before a window is
 * made, and TearDown deletes the window while the message box recorder is still in place.
 */
#pragma once
// The room window's test fixture: fake engines that log the requests they
// receive and share one world of records, a data module of drawn pictures,
// and a window made and entered as the lobby makes it.

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <memory>
#include "app/gdorvane.h"
#include "app/messageboxrecorder.h"
#include "app/shell.h"
#include "app/skin.h"
#include "chat/chatedit.h"
#include "chat/framechatview.h"
#include "chat/htmlchatview.h"
#include "chat/htmlroomnote.h"
#include "chat/rollingtippanel.h"
#include "common/apppath.h"
#include "common/gbk.h"
#include "common/maskoffset.h"
#include "media/frameavshow.h"
#include "media/framecontrol.h"
#include "media/userlistpanel.h"
#include "room/frmloginhint.h"
#include "room/frmroom.h"
#include "support/nullengine.h"
#include "support/testpaths.h"

namespace {

// What every fake engine of one test shares: the records it hands out and
// the log of the requests it received.
struct TFakeWorld {
  // GetMyInfo, GetRoomInfo and GetRoomTexts return the addresses of these three records, so a test
  // can change them after entry without sending an event.
  TRoomSelfInfo Me{};
  TRoomInfo Room{};
  TRoomTexts Texts{};
  // Map nodes keep their address, so a pointer from GetUserInfo stays good while other users are
  // added. AddUser does not fill this map; a test that needs both must do both.
  std::map<uint32_t, TRoomUserInfo> Users;  // what GetUserInfo knows
  // What the last SaveRoomInfo was given.
  TRoomInfo SavedRoom{};
  TRoomTexts SavedTexts{};
  QStringList Calls;
  // Not owned. The last engine that was given a sink wins.
  IClientViewSink* Sink = nullptr;
  // Counts successful creations and so gives the engines their numbers, starting at 1.
  int Created = 0;
  bool FailCreation = false;

  // Compares the whole line, arguments included: Called("RequestMic") is false when the log holds
  // "RequestMic 1".
  bool Called(const QString& call) const { return Calls.contains(call); }
  // Compares beginnings, so numbers need care: "ShakeUser 3" also counts a line for user 31.
  int CountOf(const QString& prefix) const {
    int n = 0;
    for (const QString& c : Calls) n += c.startsWith(prefix) ? 1 : 0;
    return n;
  }
};

// Engine text is GBK. A null pointer and an empty string both come out empty, so the log can't
// tell them apart.
QString Text(const char* s) { return s ? gbk::decode(QByteArray(s)) : QString(); }

// Requests not overridden here fall through to TNullEngine and leave no line in the log. The
// getters aren't logged either.
class TFakeEngine : public TNullEngine {
 public:
  explicit TFakeEngine(TFakeWorld& world, int number) : W(world), FNumber(number) {}
  void SetSink(IClientViewSink* sink) override {
    W.Sink = sink;
    Log(QStringLiteral("SetSink engine%1").arg(FNumber));
  }
  void AddServer(uint32_t ip) override { Log(QStringLiteral("AddServer %1").arg(ip)); }
  void ClearServers() override { Log("ClearServers"); }
  // The line holds engine number, room, user, password, digest, port, hidden and entered, in that
  // order. An empty password shows as two blanks in a row, and the byte flag is written as a
  // number, not as a character.
  void EnterRoom(uint32_t room, uint32_t user, const char* pwd, const char* digest, uint16_t port,
                 uint8_t hidden, uint32_t entered) override {
    Log(QStringLiteral("EnterRoom engine%1 %2 %3 %4 %5 %6 %7 %8")
            .arg(FNumber)
            .arg(room)
            .arg(user)
            .arg(Text(pwd), Text(digest))
            .arg(port)
            .arg(hidden)
            .arg(entered));
  }
  void LeaveRoom() override { Log("LeaveRoom"); }
  void RequestMic(int32_t kind) override { Log(QStringLiteral("RequestMic %1").arg(kind)); }
  void InviteToMic(int32_t kind, uint32_t u) override {
    Log(QStringLiteral("InviteToMic %1 %2").arg(kind).arg(u));
  }
  void LeaveMic() override { Log("LeaveMic"); }
  void DropFromMic(uint32_t u) override { Log(QStringLiteral("DropFromMic %1").arg(u)); }
  void SendChatText(uint32_t to, const char* nick, uint8_t whisper, uint8_t autoReply,
                    const char* html) override {
    Log(QStringLiteral("SendChatText %1 %2 %3 %4 %5")
            .arg(to)
            .arg(Text(nick))
            .arg(whisper)
            .arg(autoReply)
            .arg(Text(html)));
  }
  const TRoomSelfInfo* GetMyInfo() override { return &W.Me; }
  void PlayDice(int32_t kind) override { Log(QStringLiteral("PlayDice %1").arg(kind)); }
  void AddFavorite() override { Log("AddFavorite"); }
  void QueryUserDetail(uint32_t u) override { Log(QStringLiteral("QueryUserDetail %1").arg(u)); }
  void QueryUserIP(uint32_t u) override { Log(QStringLiteral("QueryUserIP %1").arg(u)); }
  void AddTempManager(uint32_t u) override { Log(QStringLiteral("AddTempManager %1").arg(u)); }
  void RemoveTempManager(uint32_t u) override {
    Log(QStringLiteral("RemoveTempManager %1").arg(u));
  }
  void AddRoomManager(uint32_t u) override { Log(QStringLiteral("AddRoomManager %1").arg(u)); }
  void ManageUser(int32_t action, uint32_t u) override {
    Log(QStringLiteral("ManageUser %1 %2").arg(action).arg(u));
  }
  const TRoomInfo* GetRoomInfo() override { return &W.Room; }
  const TRoomTexts* GetRoomTexts() override { return &W.Texts; }
  // Null for a user the test didn't put into the world, which is how a test plays a user unknown
  // to the engine.
  const TRoomUserInfo* GetUserInfo(uint32_t u) override {
    const auto found = W.Users.find(u);
    return found != W.Users.end() ? &found->second : nullptr;
  }
  // Both records are copied, so a test can read them after the caller's are gone; neither pointer
  // may be null. "SaveRoomInfo 1 0" means changed settings and unchanged texts.
  void SaveRoomInfo(const TRoomInfo* info, uint8_t settingsChanged, const TRoomTexts* texts,
                    uint8_t textsChanged) override {
    W.SavedRoom = *info;
    W.SavedTexts = *texts;
    Log(QStringLiteral("SaveRoomInfo %1 %2").arg(settingsChanged).arg(textsChanged));
  }
  void SendRoomNotice(const char* html) override {
    Log(QStringLiteral("SendRoomNotice %1").arg(Text(html)));
  }
  void SendSystemNotice(const char* html) override {
    Log(QStringLiteral("SendSystemNotice %1").arg(Text(html)));
  }
  void ChangeMyInfo(const char* digest, const char* nick, const char* newDigest,
                    int16_t face) override {
    Log(QStringLiteral("ChangeMyInfo %1 %2 %3 %4")
            .arg(Text(digest), Text(nick), Text(newDigest))
            .arg(face));
  }
  void RequestPrivateVideo(uint32_t u) override {
    Log(QStringLiteral("RequestPrivateVideo %1").arg(u));
  }
  void CloseUserVideo(uint32_t u) override { Log(QStringLiteral("CloseUserVideo %1").arg(u)); }
  void CutMicViewer(uint32_t u) override { Log(QStringLiteral("CutMicViewer %1").arg(u)); }
  void AnswerPrivateVideo(uint32_t u, uint8_t agree) override {
    Log(QStringLiteral("AnswerPrivateVideo %1 %2").arg(u).arg(agree));
  }
  void MuteUser(uint32_t u, int32_t kind, uint32_t ms, uint8_t mute) override {
    Log(QStringLiteral("MuteUser %1 %2 %3 %4").arg(u).arg(kind).arg(ms).arg(mute));
  }
  void ReleaseEngine() override { Log(QStringLiteral("ReleaseEngine engine%1").arg(FNumber)); }
  void ShakeUser(uint32_t u) override { Log(QStringLiteral("ShakeUser %1").arg(u)); }
  // The log puts the world flag before the text, the reverse of the parameters.
  void SendLoudspeaker(const char* html, uint8_t world) override {
    Log(QStringLiteral("SendLoudspeaker %1 %2").arg(world).arg(Text(html)));
  }
  void SealUser(uint32_t u, int32_t sealKey, const char* nick) override {
    Log(QStringLiteral("SealUser %1 %2 %3").arg(u).arg(sealKey).arg(Text(nick)));
  }
  void ClearSeal(uint32_t u, const char* nick) override {
    Log(QStringLiteral("ClearSeal %1 %2").arg(u).arg(Text(nick)));
  }
  void GiveGift(uint32_t u, int32_t gift, int32_t count, const char* message,
                uint8_t world) override {
    Log(QStringLiteral("GiveGift %1 %2 %3 %4 %5")
            .arg(u)
            .arg(gift)
            .arg(count)
            .arg(Text(message))
            .arg(world));
  }
  // A ticket that names its stream, so a test sees which one a panel got.
  int32_t GetMediaTicket(uint32_t stream, uint8_t* buffer, int32_t size) override {
    const QByteArray ticket = "ticket-" + QByteArray::number(stream);
    // No terminating zero is written, so the returned length is the sole end mark: stream 31 gives
    // "ticket-31" and 9. A buffer that is too small is left untouched and gives 0.
    if (ticket.size() > size) return 0;
    std::copy(ticket.begin(), ticket.end(), buffer);
    return static_cast<int32_t>(ticket.size());
  }

 private:
  void Log(const QString& call) { W.Calls.append(call); }
  TFakeWorld& W;
  int FNumber;
};

// Makes the engines for the window and numbers them through the shared world, so a reconnect shows
// up in the log as a higher number.
class TFakeEngineSource : public IRoomEngineSource {
 public:
  explicit TFakeEngineSource(std::shared_ptr<TFakeWorld> world) : W(std::move(world)) {}
  bool CreateInstance() override {
    // The old engine goes first, also when the creation then fails: its ReleaseEngine line comes
    // before anything the new one logs, and after a failure Engine() is null.
    CloseInstance();
    if (W->FailCreation) return false;
    FEngine = std::make_unique<TFakeEngine>(*W, ++W->Created);
    return true;
  }
  void CloseInstance() override {
    // Without an engine this does nothing, so closing twice logs a single release.
    if (FEngine) FEngine->ReleaseEngine();
    FEngine.reset();
  }
  IClientEngine* Engine() const override { return FEngine.get(); }

 private:
  // Declared before the engine, which holds a bare reference into this world: members die in
  // reverse order, so the engine goes first.
  std::shared_ptr<TFakeWorld> W;
  std::unique_ptr<TFakeEngine> FEngine;
};

// A data module of the program made in an empty folder, with a word filter
// and drawn rank pictures, installed as the program's for a test.
class TTestModule {
 public:
  TTestModule() {
    const QString programDir = AppPath();
    // The path points to the empty folder just while the module is constructed, then the former
    // path returns.
    SetAppPath(FFolder.path() + "/");
    FModule = std::make_unique<TgDorvane>();
    SetAppPath(programDir);
    FModule->FilterList = QStringList{QStringLiteral("坏话")};
    for (int i = 0; i < 167; ++i) {
      QImage cell(16, 16, QImage::Format_ARGB32);
      // Steps of 47 degrees around the colour circle: cell 1 has hue 47, cell 8 has 376 - 360 =
      // 16. As 47 and 360 share no factor, the 167 hues all differ, and none of the colours is the
      // magenta used as mask.
      cell.fill(QColor::fromHsv((i * 47) % 360, 180, 230));
      FModule->imgLstUserOrder.AddMasked(cell, qRgb(255, 0, 255));
    }
    QImage mark(12, 12, QImage::Format_ARGB32);
    mark.fill(QColor(30, 60, 200));
    FModule->pngUserList = {mark};
    gDorvane = FModule.get();
  }
  // The global is cleared before the members go, so it never points to a destroyed module. The
  // folder is declared first and so outlives the module.
  ~TTestModule() { gDorvane = nullptr; }

 private:
  QTemporaryDir FFolder;
  std::unique_ptr<TgDorvane> FModule;
};

constexpr quint32 kOwnID = 7001;
constexpr quint32 kRoomID = 5;

// Holds what a window needs around it: the world, a clock moved by hand, a lobby widget and the
// message box recorder.
class RoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAppPath(testpaths::ProgramDir());
    FBoxes = std::make_unique<TScopedMessageBoxes>(Boxes);
    W->Me.SetUserID(kOwnID);
    W->Me.SetNickName(QStringLiteral("小王"));
    W->Me.SetRole(30);
    W->Me.SetVipKind(1010);
    // Differs from kOwnID, so the own user is not the room's master.
    W->Room.SetMasterID(4242);
    W->Room.SetAllowPublicChat(true);
    W->Room.SetAllowPrivateChat(true);
    Clock.Set(1000000);
    Lobby.resize(400, 300);
    Hint = new TfrmLoginHint(&Lobby);
    // These offsets are reached through a global function, so a mask set by one test would
    // otherwise carry over into the next.
    for (int i = 0; i < 12; ++i) MaskOffSet().SetMasked(static_cast<uint8_t>(i), false);
  }
  void TearDown() override {
    if (Room) {
      // The callback captures this fixture and counts closings; deleting the window here must not
      // call it. Room is null already if the window has freed itself.
      Room->SetOnClosed({});
      delete Room.data();
    }
    FBoxes.reset();
    SetAppPath(QString());
  }

  // A window made as the lobby makes it, not yet entered.
  TfrmRoom* Make() {
    TfrmRoom* room = TfrmRoom::Create(&Lobby, Hint, std::make_unique<TFakeEngineSource>(W), Clock);
    Room = room;
    if (!room) return nullptr;
    room->SetOnClosed([this](TfrmRoom*) { ++Closed; });
    room->AddServerAddress(0x0100007F);
    room->AddServerAddress(3232235777u);
    room->tmrReConnect().setInterval(8000 * 2);
    room->SetLoginInfo(kRoomID, kOwnID, QStringLiteral("门"), "abcdef", 10086, false);
    return room;
  }
  // A window that entered the room with the own role of W->Me.
  TfrmRoom* Enter() {
    TfrmRoom* room = Make();
    // Plays the engine's success event directly, without a connection. The role is read from W->Me
    // now, so a test that needs another role at entry sets it before. The 100 and 5 are coins and
    // points.
    room->OnEnterSuccess(gbk::encode(QStringLiteral("快乐大厅")).constData(), 0, kRoomID, 100, 5,
                         W->Me.Role(), 0);
    return room;
  }
  // deleteLater takes effect when its event is delivered; this delivers those events alone and
  // leaves the others queued.
  void ProcessDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  QString PrivateText() const { return Room->frameChatView->hcvPrivate->PageText(); }
  QString PublicText() const { return Room->frameChatView->hcvPublic->PageText(); }
  void AddUser(uint32_t id, const QString& nick, uint16_t role = 1, int16_t mic = 0,
               bool hidden = false, bool muted = false) {
    // Tells the window of a user, as the engine would on an entry. The VIP kind is fixed at 100.
    Room->OnUserEnter(id, gbk::encode(nick).constData(), 1, role, 100, 0, mic, 0, hidden ? 1 : 0,
                      muted ? 1 : 0, 0);
  }

  std::shared_ptr<TFakeWorld> W = std::make_shared<TFakeWorld>();
  TMessageBoxRecorder Boxes;
  std::unique_ptr<TScopedMessageBoxes> FBoxes;
  ManualClock Clock;
  QWidget Lobby;
  TfrmLoginHint* Hint = nullptr;
  // Turns null when the window is deleted, whoever deletes it.
  QPointer<TfrmRoom> Room;
  int Closed = 0;
};

}  // namespace
