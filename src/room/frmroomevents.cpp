// The engine events that are not about entry and connection: users,
// microphones, names, tickers, loudspeakers, shakes and the shielding
// switches.

#include <QLabel>
#include <QPushButton>

#include "chat/chatedit.h"
#include "chat/chatlines.h"
#include "chat/framechatview.h"
#include "chat/htmlchatview.h"
#include "chat/htmlroomnote.h"
#include "chat/rollingtippanel.h"
#include "common/gbk.h"
#include "common/log.h"
#include "common/maskoffset.h"
#include "gifts/giftpanel.h"
#include "media/framecontrol.h"
#include "media/mickind.h"
#include "media/personmicmanage.h"
#include "media/userlistpanel.h"
#include "room/frmroom.h"
#include "room/rights.h"

namespace {

QString FromEngine(const char* text) { return text ? gbk::decode(QByteArray(text)) : QString(); }

// Tickers paid with this amount or more run at the top of the chat.
constexpr int32_t kTopTickerAmount = 500000;
// Four steps make a closed square, so 16 steps end where they began and the 17th leaves the window
// 3 pixels to the right until the geometry is restored.
constexpr int kShakeSteps = 17;
// Ends the shake by time when the timer ticks too slowly to finish the steps.
constexpr uint32_t kShakeLimitMs = 2000;
constexpr int kShakeStepPx = 3;

}  // namespace

// The limit itself counts as top: 500000 runs in pnlTop, 499999 in RollingTipPanel.
void TfrmRoom::OnTicker(const char* text, int32_t amount) {
  TRollingTipPanel* ticker =
      amount >= kTopTickerAmount ? frameChatView->pnlTop : frameChatView->RollingTipPanel;
  ticker->SetTip(FromEngine(text));
}

void TfrmRoom::OnRoomNote(const char* text) { HTMLRoomNote->SetNote(FromEngine(text)); }

// Goes straight to its own view and the log, past the word filter and shielding switches of
// ShowRoomMessage.
void TfrmRoom::OnLoudspeaker(const char* text) {
  const QString line = FromEngine(text) + "<BR>";
  ChatHorn->AddMessage(line);
  DebugLog(line);
}

void TfrmRoom::OnUserEnter(uint32_t userId, const char* nickName, int16_t face, uint16_t role,
                           uint16_t vipKind, uint16_t starKind, int16_t micState, uint8_t hasCamera,
                           uint8_t isHidden, uint8_t isMuted, int32_t sealId) {
  // A hidden user is listed only if the own role may see such users; while the own info is missing
  // the user is left out.
  if (isHidden) {
    const TRoomSelfInfo* me = MyInfo();
    if (!me || !rights::MaySeeHiddenUsers(me->Role())) return;
  }
  const int seal = FSealImageOf ? FSealImageOf(sealId) : -1;
  // AddUser takes the microphone state before the face, the reverse of this event's order. Both
  // are int16_t, so the compiler would not notice a swap. A seal of -1 is passed when no
  // FSealImageOf is set.
  pnlUserList->AddUser(static_cast<int>(userId), FromEngine(nickName), role, vipKind, starKind,
                       micState, face, hasCamera != 0, isHidden != 0, isMuted != 0, seal);
}

// The user must go from each place that keeps them: list, chat targets, gift recipients, viewers
// and video. The microphone form is refreshed only if the user was a viewer.
void TfrmRoom::OnUserLeave(uint32_t userId) {
  pnlUserList->RemoveUser(static_cast<int>(userId));
  frameChatView->RemoveChatTarget(static_cast<int>(userId));
  GiftPanel->RemoveRecipient(static_cast<int>(userId));
  if (FPersonMicManage->Contains(userId)) {
    FPersonMicManage->RemoveViewer(userId);
    RefreshPersonMicForm();
  }
  StopUserVideo(static_cast<int>(userId));
}

void TfrmRoom::OnMicState(uint32_t userId, int32_t, int32_t, int32_t, int16_t micState) {
  pnlUserList->SetUserMicState(static_cast<int>(userId), micState);
  if (!IsOwn(static_cast<int>(userId))) return;
  // Two separate tests on purpose of the states between: one that is neither kNone nor manageable
  // leaves the button as it was.
  if (micState == mickind::kNone) frameUserCtr->btnPersonMicmanager->setEnabled(false);
  if (rights::MayManagePrivateMic(micState)) frameUserCtr->btnPersonMicmanager->setEnabled(true);
}

void TfrmRoom::OnUserRole(uint32_t userId, uint16_t role) {
  pnlUserList->SetUserRole(static_cast<int>(userId), role);
}

// The nickname is held in several places, and each is renamed here; a new place that shows it
// needs its own call.
void TfrmRoom::OnUserName(uint32_t userId, const char* nickName, int16_t face) {
  const QString nick = FromEngine(nickName);
  pnlUserList->SetUserNameFace(static_cast<int>(userId), nick, face);
  if (IsOwn(static_cast<int>(userId))) lbName->setText(nick);
  frameChatView->RenameChatTarget(static_cast<int>(userId), nick);
  GiftPanel->RenameRecipient(static_cast<int>(userId), nick);
  RenameUserVideo(static_cast<int>(userId), nick);
}

void TfrmRoom::OnRoomName(uint32_t roomNumber, const char* roomName) {
  lblRoomName->setText(QStringLiteral("(%1)%2").arg(roomNumber).arg(FromEngine(roomName)));
}

void TfrmRoom::OnPrivateMicCut(uint32_t userId, const char* nickName) {
  ClosePrivateWindow(static_cast<int>(userId));
  ShowRoomMessage(SystemMessageHtml(QStringLiteral("%1(%2) 主动断开了您的私麦连接。")
                                        .arg(EscapeNickName(FromEngine(nickName)))
                                        .arg(userId)),
                  false, CodeOf(TMessageKind::System));
}

// Sent as public chat, so the room's public chat right applies, and flagged as an automatic reply.
// Both values go into one arg call, so a "%1" inside the reply text is not taken for a
// placeholder.
void TfrmRoom::OnMessageToMe(uint32_t userId, const char* nickName, int32_t) {
  if (!frameChatView->FAutoReplyOn || frameChatView->FAutoReplyText.isEmpty()) return;
  const QString html = QStringLiteral("<FONT STYLE=\"%1\">%2</FONT>")
                           .arg(frameChatView->hceChat->FontStyle(), frameChatView->FAutoReplyText);
  frameChatViewSendChat(static_cast<int>(userId), FromEngine(nickName), false, true, html);
}

void TfrmRoom::OnUserMuted(uint32_t userId, int32_t, uint8_t isMuted) {
  pnlUserList->SetUserMuted(static_cast<int>(userId), isMuted != 0);
}

void TfrmRoom::OnUserSeal(uint32_t userId, int32_t sealId) {
  pnlUserList->SetUserSeal(static_cast<int>(userId), FSealImageOf ? FSealImageOf(sealId) : -1);
}

void TfrmRoom::OnShake() { StartShake(); }

// Used for a shake received and for one sent. The geometry is kept so that the last tick can put
// the window back.
void TfrmRoom::StartShake() {
  FShakeCount = 0;
  FShakeStartTick = FClock.Now();
  FShakeRect = geometry();
  FShakeTimer.start();
}

// Each tick moves 3 pixels: right, up, left, down, then again from the start. The first tick after
// step 17, or later than 2000 ms, stops the timer and restores the saved geometry, which also
// undoes a move by the user meanwhile.
void TfrmRoom::TimerShakeTimer() {
  if (FShakeCount < kShakeSteps && TicksBetween(FShakeStartTick, FClock.Now()) <= kShakeLimitMs) {
    static constexpr QPoint kSteps[4] = {
        {kShakeStepPx, 0}, {0, -kShakeStepPx}, {-kShakeStepPx, 0}, {0, kShakeStepPx}};
    move(pos() + kSteps[FShakeCount % 4]);
    ++FShakeCount;
    return;
  }
  FShakeTimer.stop();
  setGeometry(FShakeRect);
}

void TfrmRoom::OnCityTitlesReset() { pnlUserList->ResetCityTitles(); }

// The remainder brings the kind into the range of the switches before the cast: 130 is looked up
// as 2. ShowRoomMessage, in contrast, compares the whole kind.
bool TfrmRoom::IsMessageMasked(int32_t kind) {
  return MaskOffSet().IsMasked(static_cast<uint8_t>(kind % 128));
}
