// The user's commands in the room: chat, shake, dice, favourites, the
// microphone request, the own place in the user list, the card shop.
// Each checks the own rights afresh and ends in one engine request.

#include "app/messageboxes.h"
#include "app/shell.h"
#include "chat/chatedit.h"
#include "chat/chatlines.h"
#include "chat/framechatview.h"
#include "common/apppath.h"
#include "common/gbk.h"
#include "common/userfont.h"
#include "common/webaddress.h"
#include "media/userlistpanel.h"
#include "room/frmroom.h"
#include "room/rights.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString VipOnlyNotice() {
  return QStringLiteral(
      "<a href=\"\" target=\"_blank\">注册用户暂时无法使用此功能，请升级成VIP用户！</a>");
}

}  // namespace

void TfrmRoom::frameChatViewbtnSendMsgClick() {
  const TRoomSelfInfo* me = MyInfo();
  if (!me) return;
  const uint32_t now = FClock.Now();
  THtmlChatEdit* input = frameChatView->hceChat;
  switch (rights::CheckSendChat(me->IsMuted(), me->Role(), TicksBetween(FEnteredTick, now),
                                TicksBetween(FLastSendTick, now), input->InputLength(),
                                input->MaxLength())) {
    case rights::SendRefusal::Muted:
      FrameNotice(QStringLiteral("您在本房间被禁止发言，请联系房主或巡管申请解禁。"));
      return;
    case rights::SendRefusal::GuestWaiting:
      FrameNotice(QStringLiteral("游客进房间十秒后才能发言!"));
      return;
    case rights::SendRefusal::TooFast:
      FrameNotice(QStringLiteral("对不起，您说话太快了，请坐下来休息会！"));
      return;
    case rights::SendRefusal::TooLong:
      ShowMessageBox(this, QStringLiteral("您输入的字数超过最大字符限制！"), QStringLiteral("错误"),
                     TMsgIcon::Error);
      return;
    case rights::SendRefusal::None:
      break;
  }
  FLastSendTick = now;
  frameChatView->btnSendMsgClick();
}

void TfrmRoom::frameChatViewSendChat(int userIDTo, const QString& nickNameTo, bool isStealthily,
                                     bool isAutoReply, const QString& html) {
  if (html.trimmed().isEmpty()) return;
  const TRoomSelfInfo* me = MyInfo();
  const TRoomInfo* room = RoomInfo();
  if (!me || !room) return;
  if (!rights::ChatAllowed(isStealthily, *room, me->Role())) {
    ShowRoomNotice(isStealthily ? QStringLiteral("本房间不允许私聊！")
                                : QStringLiteral("本房间不允许公聊！"));
    return;
  }
  Engine()->SendChatText(static_cast<uint32_t>(userIDTo), gbk::encode(nickNameTo).constData(),
                         isStealthily ? 1 : 0, isAutoReply ? 1 : 0, gbk::encode(html).constData());
}

void TfrmRoom::btnShakeSomeBodyClick() {
  const TRoomSelfInfo* me = MyInfo();
  if (!me) return;
  int targetId = 0;
  QString targetNick;
  frameChatView->GetChatTarget(targetId, targetNick);
  const uint32_t now = FClock.Now();
  switch (rights::CheckShake(me->Role(), targetId, TicksBetween(FLastShakeTick, now))) {
    case rights::ShakeRefusal::NoRight:
      ShowRoomNotice(QStringLiteral("您没有发送窗口抖动的权限。"));
      return;
    case rights::ShakeRefusal::NoTarget:
      ShowRoomNotice(QStringLiteral("请选择一个有效用户。"));
      return;
    case rights::ShakeRefusal::TooOften:
      ShowRoomNotice(QStringLiteral("您发送窗口抖动过于频繁，请稍候再发。"));
      return;
    case rights::ShakeRefusal::None:
      break;
  }
  FLastShakeTick = now;
  ShowRoomNotice(QStringLiteral("您向%1(%2)发送了一个窗口抖动。")
                     .arg(EscapeNickName(targetNick))
                     .arg(targetId));
  Engine()->ShakeUser(static_cast<uint32_t>(targetId));
  StartShake();
}

void TfrmRoom::btnBetClick() {
  const TRoomSelfInfo* me = MyInfo();
  if (!me) return;
  if (rights::MayPlayDice(me->VipKind())) {
    Engine()->PlayDice(1);
  } else {
    ShowRoomNotice(VipOnlyNotice());
  }
}

void TfrmRoom::btnFavoritesClick() {
  if (Engine()) Engine()->AddFavorite();
}

void TfrmRoom::btnLookMeClick() { pnlUserList->ShowUser(static_cast<int>(FLoginInfo.UserID)); }

void TfrmRoom::btnAddCardsClick() {
  const TRoomInfo* room = RoomInfo();
  if (!room) return;
  Shell().OpenUrl(QStringLiteral("%1?agentID=%2").arg(WebAddress(4)).arg(room->MasterID()));
}

void TfrmRoom::MicRequest(int kind) {
  if (!Engine()) return;
  if (kind > 0) {
    Engine()->RequestMic(kind);
  } else {
    Engine()->LeaveMic();
  }
}

void TfrmRoom::ChatFontChanged(const QString& fontText) {
  if (fontText == UserFont().Chat) return;
  UserFont().Chat = fontText;
  const QString config = AppPath() + QStringLiteral("Users/%1/Config.dat").arg(FLoginInfo.UserID);
  if (!QFileInfo::exists(config)) return;
  TUserFont file;
  file.SetFileName(config);
  file.Save(TUserFont::Field::Chat, fontText);
}
