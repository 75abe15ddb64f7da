// The room window's connection: connecting, entry and its failure,
// connection losses and reconnection, closing, and the chat lines.

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include "app/messageboxes.h"
#include "app/taskbarflash.h"
#include "chat/chatlines.h"
#include "chat/framechatview.h"
#include "chat/htmlchatview.h"
#include "common/gbk.h"
#include "common/log.h"
#include "common/maskoffset.h"
#include "gifts/giftpanel.h"
#include "media/personmicmanage.h"
#include "media/userlistpanel.h"
#include "room/frmloginhint.h"
#include "room/frmroom.h"
#include "room/rights.h"

namespace {

// Successful room entries of this process, whatever the room.
uint32_t gEnteredRooms = 0;

// Text from the engine is GBK; a null pointer becomes an empty string, so the callers need no
// check of their own.
QString FromEngine(const char* text) { return text ? gbk::decode(QByteArray(text)) : QString(); }

}  // namespace

uint32_t TfrmRoom::EnteredRoomCount() { return gEnteredRooms; }

// Stored as decimal text and read back in Connect through toULongLong, because a value such as
// 4000000000 fits in uint32_t but not in int.
void TfrmRoom::AddServerAddress(uint32_t address) { FServers.append(QString::number(address)); }

// Connects at once, so the server addresses must have been added before. The login data stays in
// FLoginInfo because each reconnection sends it again.
void TfrmRoom::SetLoginInfo(quint32 roomId, quint32 userId, const QString& roomPassword,
                            const QString& loginDigest, quint16 port, bool hidden) {
  FLoginInfo.RoomID = roomId;
  FLoginInfo.UserID = userId;
  FLoginInfo.RoomPassword = roomPassword;
  FLoginInfo.LoginDigest = loginDigest;
  FLoginInfo.Port = port;
  FLoginInfo.Hidden = hidden;
  Connect();
}

// Serves the first connection and each retry. The server list is cleared first, or the engine
// would be given the same addresses again on every retry. The outcome arrives later in
// OnEnterSuccess or OnEnterFailed.
void TfrmRoom::Connect() {
  Progress(QStringLiteral("正在连接房间服务器..."));
  IClientEngine* engine = Engine();
  if (!engine) return;
  engine->ClearServers();
  for (const QString& server : FServers) {
    engine->AddServer(static_cast<uint32_t>(server.toULongLong()));
  }
  engine->EnterRoom(FLoginInfo.RoomID, FLoginInfo.UserID,
                    gbk::encode(FLoginInfo.RoomPassword).constData(),
                    gbk::encode(FLoginInfo.LoginDigest).constData(), FLoginInfo.Port,
                    FLoginInfo.Hidden ? 1 : 0, gEnteredRooms);
}

// Runs after a reconnection as well as after the first entry, so what it does must bear repeating.
// Without own user info the nickname stays empty and the ID falls back to the one used to log in.
void TfrmRoom::OnEnterSuccess(const char* roomName, int32_t, uint32_t roomNumber, int32_t coins,
                              int32_t points, uint16_t role, int32_t) {
  Progress(QStringLiteral("连接成功,正在加载数据..."));
  const TRoomSelfInfo* me = MyInfo();
  const QString nick = me ? me->NickName() : QString();
  setWindowTitle(QStringLiteral("%1房间(%2)").arg(roomNumber).arg(nick));
  lblRoomName->setText(QStringLiteral("(%1)%2").arg(roomNumber).arg(FromEngine(roomName)));
  pnlUserList->SetUserID(static_cast<int>(FLoginInfo.UserID));
  if (const TRoomInfo* room = RoomInfo()) {
    pnlUserList->SetRoomOwnerID(static_cast<int>(room->MasterID()));
  }
  lbID->setText(QString::number(me ? me->UserID() : FLoginInfo.UserID));
  lbName->setText(nick);
  GiftPanel->SetBalance(coins, points);
  if (rights::ShowsOwnerSettingButton(role)) btnRoomOwnerSetting->show();
  // Shown once: a window that is already up (a reconnection) keeps its views.
  if (!isVisible()) ShowRoom();
  FEnteredTick = FClock.Now();
  // Ends the retries begun in OnDisconnect; left running, the timer would call Connect again on a
  // room already entered.
  FReconnect.stop();
  ++gEnteredRooms;
}

// The running timer is what tells a failed retry from a failed first entry; the first entry gets a
// message box and closes the window.
void TfrmRoom::OnEnterFailed(const char* reason) {
  if (FHint) FHint->hide();
  if (FReconnect.isActive()) return;  // a reconnection tries again silently
  ShowMessageBox(FLobby, FromEngine(reason), QStringLiteral("登录失败"), TMsgIcon::Error);
  close();
}

// Kind 0 ends the room, kind 1 starts reconnecting, and any other kind stops after the clearing.
// Users are cleared in each case, since OnUserEnter fills the list again.
void TfrmRoom::OnDisconnect(const char* text, int32_t kind) {
  StopAllVideo();
  pnlUserList->ClearUsers();
  // The own private microphone does not outlive the connection, nor do
  // its viewers.
  FPersonMicManage->Clear();
  RefreshPersonMicForm();
  if (kind == 0) {
    if (Engine()) Engine()->LeaveRoom();
    ShowMessageBox(this, FromEngine(text), QStringLiteral("提示"), TMsgIcon::Information);
    close();
  } else if (kind == 1) {
    ShowRoomNotice(FromEngine(text));
    // The engine that lost the connection is replaced by a fresh one.
    FEngines->CloseInstance();
    // A new engine has no sink yet; without this no event, not even the entry, would reach the
    // window. If creation fails the timer starts all the same, and tmrReConnectTimer tries to
    // create one.
    if (FEngines->CreateInstance() && Engine()) Engine()->SetSink(this);
    FReconnect.start();
  }
}

void TfrmRoom::tmrReConnectTimer() {
  ShowRoomNotice(QStringLiteral("正在重连服务器...."));
  if (!Engine() && FEngines->CreateInstance() && Engine()) Engine()->SetSink(this);
  Connect();
}

// The word filter is skipped when the low byte of msgType is 0, as in 0x0100, while the shielding
// tests compare the whole value. A shielded line returns early and is not logged either.
void TfrmRoom::ShowRoomMessage(const QString& text, bool isPublic, int msgType) {
  QString line = (msgType & 0xFF) != 0 ? FilterWords(text) : text;
  const TMaskOffSet& masks = MaskOffSet();
  if (isPublic) {
    if ((msgType == CodeOf(TMessageKind::PublicChat) && masks.IsMasked(TMaskSwitch::PublicChat)) ||
        (msgType == CodeOf(TMessageKind::EnterLeave) &&
         masks.IsMasked(TMaskSwitch::UserEnterLeave)) ||
        (msgType == CodeOf(TMessageKind::Gift) && masks.IsMasked(TMaskSwitch::Gift)))
      return;
    frameChatView->hcvPublic->AddMessage(line + "<BR>");
  } else {
    if (msgType == CodeOf(TMessageKind::PrivateChat) && masks.IsMasked(TMaskSwitch::PrivateChat))
      return;
    frameChatView->hcvPrivate->AddMessage(line + "<BR>");
    if (!isActiveWindow()) {
      ++FFlashCount;
      taskbar::Flash(this);
    }
  }
  DebugLog(line + "<BR>");
}

// Notices go to the private view, so they flash the taskbar when the window is inactive. The
// private chat switch tests for another kind and does not hide them.
void TfrmRoom::ShowRoomNotice(const QString& text) {
  ShowRoomMessage(SystemMessageHtml(text), false, CodeOf(TMessageKind::System));
}

void TfrmRoom::OnShowMessage(const char* text, uint8_t isPublic, int32_t msgType) {
  ShowRoomMessage(FromEngine(text), isPublic != 0, msgType);
}

// FClosing turns away a second close, for instance one made from FOnClosed. The timer stops before
// the room is left so that no retry can enter it again. FOnClosed must not delete the window on
// the spot, as Qt is still delivering this event.
void TfrmRoom::closeEvent(QCloseEvent* event) {
  if (FClosing) {
    event->ignore();
    return;
  }
  FClosing = true;
  FReconnect.stop();
  if (Engine()) Engine()->LeaveRoom();
  StopAllVideo();
  if (FOnClosed) FOnClosed(this);
  event->accept();
}
