// The user's commands in the room: chat, quick phrases, the automatic
// reply, colour words, shake, dice, favourites, the microphone request, the
// own place in the user list, the card shop. Each checks the own rights
// afresh and ends in one engine request.

#include "app/messageboxes.h"
#include "app/shell.h"
#include "chat/chatedit.h"
#include "chat/chatlines.h"
#include "chat/framechatview.h"
#include "common/apppath.h"
#include "common/gbk.h"
#include "common/refusaltexts.h"
#include "common/userfont.h"
#include "common/webaddress.h"
#include "media/userlistpanel.h"
#include "room/frmroom.h"
#include "room/rights.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>

namespace {

QString VipOnlyNotice() {
  return QStringLiteral("<a href=\"\" target=\"_blank\">%1</a>")
      .arg(QString::fromUtf8(refusal::kVipOnly));
}

// The reply menus hold one item per reply, the whole reply as the item's
// data (its caption may be shortened), then a separator and, last, the item
// that edits the replies.
QString ReplyText(const QAction* item) { return item->data().toString(); }
// Compares by position, so the menu must not be empty and nothing may be added after the edit
// item: with three replies the actions are 0 to 2, the separator 3 and the edit item 4.
bool IsEditItem(const QMenu* menu, const QAction* item) { return menu->actions().last() == item; }

}  // namespace

// Quick phrases come through here too, so they meet the same limits as typed text. Whether the
// room allows the chat at all is decided later, in frameChatViewSendChat.
void TfrmRoom::frameChatViewbtnSendMsgClick() {
  const TRoomSelfInfo* me = MyInfo();
  if (!me) return;
  const uint32_t now = FClock.Now();
  THtmlChatEdit* input = frameChatView->hceChat;
  // The guest's wait runs from FEnteredTick, which OnEnterSuccess sets again after a reconnection,
  // so the wait then starts anew.
  switch (rights::CheckSendChat(me->IsMuted(), me->Role(), TicksBetween(FEnteredTick, now),
                                TicksBetween(FLastSendTick, now), input->InputLength(),
                                input->MaxLength())) {
    case rights::SendRefusal::Muted:
      FrameNotice(QString::fromUtf8(refusal::kMuted));
      return;
    case rights::SendRefusal::GuestWaiting:
      FrameNotice(QString::fromUtf8(refusal::kGuestWaiting));
      return;
    case rights::SendRefusal::TooFast:
      FrameNotice(QString::fromUtf8(refusal::kTooFast));
      return;
    case rights::SendRefusal::TooLong:
      ShowMessageBox(this, QString::fromUtf8(refusal::kTooLong), QStringLiteral("错误"),
                     TMsgIcon::Error);
      return;
    case rights::SendRefusal::None:
      break;
  }
  // Set after the checks have passed: a refused attempt must not push back the moment at which the
  // next message is allowed.
  FLastSendTick = now;
  frameChatView->btnSendMsgClick();
}

// OnMessageToMe calls this directly for automatic replies, so a check that must hold for those as
// well belongs here and not in the send click.
void TfrmRoom::frameChatViewSendChat(int userIDTo, const QString& nickNameTo, bool isStealthily,
                                     bool isAutoReply, const QString& html) {
  if (html.trimmed().isEmpty()) return;
  const TRoomSelfInfo* me = MyInfo();
  const TRoomInfo* room = RoomInfo();
  if (!me || !room) return;
  if (!rights::ChatAllowed(isStealthily, *room, me->Role())) {
    ShowRoomNotice(
        QString::fromUtf8(isStealthily ? refusal::kNoPrivateChat : refusal::kNoPublicChat));
    return;
  }
  // The encoded strings are temporaries that live until the end of this statement, so the pointers
  // handed to the engine are valid during the call and no longer.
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
      ShowRoomNotice(QString::fromUtf8(refusal::kNoShakeRight));
      return;
    case rights::ShakeRefusal::NoTarget:
      ShowRoomNotice(QString::fromUtf8(refusal::kNoShakeTarget));
      return;
    case rights::ShakeRefusal::TooOften:
      ShowRoomNotice(QString::fromUtf8(refusal::kShakeTooOften));
      return;
    case rights::ShakeRefusal::None:
      break;
  }
  // Refused shakes returned above, so the interval is measured from the last shake that was really
  // sent.
  FLastShakeTick = now;
  // A notice may carry markup, as the VIP notice does, so the nickname is escaped before it goes
  // in.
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

// Safe to repeat on the same menu: the room's earlier connections to an item's triggered signal
// are dropped first, otherwise one click would run the handler once per binding. This also drops
// any other connection from that signal to the room.
void TfrmRoom::BindMenuItems(QMenu* menu, void (TfrmRoom::*handler)(QAction*)) {
  for (QAction* item : menu->actions()) {
    if (item->isSeparator()) continue;
    disconnect(item, &QAction::triggered, this, nullptr);
    // The captured item is also the sender, so the connection ends with it and the pointer cannot
    // be used after the item is gone.
    connect(item, &QAction::triggered, this, [this, item, handler] { (this->*handler)(item); });
  }
}

void TfrmRoom::btnVIPEmotionClick() {
  BindMenuItems(frameChatView->popColorWord, &TfrmRoom::ColorWordClick);
  frameChatView->btnVIPEmotionClick();
}

void TfrmRoom::ColorWordClick(QAction* item) {
  const TRoomInfo* room = RoomInfo();
  if (!room) return;
  if (!room->AllowColorWord()) {
    ShowRoomNotice(QString::fromUtf8(refusal::kNoColorWord));
    return;
  }
  // The number sent is the item's place in the menu counted from 1, so the first item sends
  // \ColorWord1. Separators count as well, and a change to the menu's order changes what is sent.
  const qsizetype position = frameChatView->popColorWord->actions().indexOf(item);
  frameChatView->SendColorWord(QStringLiteral("\\ColorWord%1").arg(position + 1));
}

// Works as a switch: while a reply is active the click turns it off, otherwise the frame handles
// the click after the items have been bound.
void TfrmRoom::btnAutoReplyClick() {
  const TRoomSelfInfo* me = MyInfo();
  if (!me) return;
  if (!rights::MayUseAutoReply(me->VipKind())) {
    ShowRoomNotice(VipOnlyNotice());
    return;
  }
  QMenu* menu = frameChatView->popAutoReply;
  const bool replying = frameChatView->AutoReplyActive();
  BindMenuItems(menu, &TfrmRoom::AutoReplyClick);
  for (QAction* item : menu->actions()) {
    if (item->isSeparator() || IsEditItem(menu, item)) continue;
    // Repeated at each click because editing the replies refills the menu. The old mark is cleared
    // when switching off, or the next click on that reply would toggle it to unchecked and
    // AutoReplyClick would read that as off. setChecked does not emit triggered, so the handler
    // stays quiet.
    item->setCheckable(true);
    if (replying) item->setChecked(false);
  }
  if (replying) {
    SwitchAutoReply(false);
  } else {
    frameChatView->btnAutoReplyClick();
  }
}

void TfrmRoom::AutoReplyClick(QAction* item) {
  if (IsEditItem(frameChatView->popAutoReply, item)) {
    EditReplies(AutoReplies(), frameChatView->popAutoReply);
    return;
  }
  // The click has toggled the item's check mark.
  SwitchAutoReply(item->isChecked(), ReplyText(item));
}

void TfrmRoom::SwitchAutoReply(bool on, const QString& text) {
  frameChatView->SetAutoReply(on, text);
}

// Binds again because EditReplies may have refilled the menu since the last time.
void TfrmRoom::popShortCutReplyPopup() {
  BindMenuItems(frameChatView->popShortCutReply, &TfrmRoom::QuickPhraseClick);
}

void TfrmRoom::QuickPhraseClick(QAction* item) {
  if (IsEditItem(frameChatView->popShortCutReply, item)) {
    EditReplies(ShortCutReplies(), frameChatView->popShortCutReply);
    return;
  }
  // Codes are expanded before sending, so the length check sees the expanded input. If the send is
  // refused, nothing here takes the phrase out of the input again.
  frameChatView->hceChat->SetInputHtml(ExpandEmotionCodes(ReplyText(item)));
  frameChatViewbtnSendMsgClick();
}

void TfrmRoom::btnLookMeClick() { pnlUserList->ShowUser(static_cast<int>(FLoginInfo.UserID)); }

void TfrmRoom::btnAddCardsClick() {
  const TRoomInfo* room = RoomInfo();
  if (!room) return;
  Shell().OpenUrl(QStringLiteral("%1?agentID=%2").arg(WebAddress(4)).arg(room->MasterID()));
}

// The new font applies in memory even when the user has no Config.dat; the file is updated if it
// exists and is not created here. A separate TUserFont does the saving and writes the Chat field
// alone.
void TfrmRoom::ChatFontChanged(const QString& fontText) {
  if (fontText == UserFont().Chat) return;
  UserFont().Chat = fontText;
  const QString config = AppPath() + QStringLiteral("Users/%1/Config.dat").arg(FLoginInfo.UserID);
  if (!QFileInfo::exists(config)) return;
  TUserFont file;
  file.SetFileName(config);
  file.Save(TUserFont::Field::Chat, fontText);
}
