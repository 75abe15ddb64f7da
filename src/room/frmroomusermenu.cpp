// The user list's popup menu and the links of the chat views: the items are
// shown and enabled by the own rights (rights.h) over the selected row.

#include <QAction>
#include <QMenu>

#include "chat/chatedit.h"
#include "chat/framechatview.h"
#include "chat/htmlchatview.h"
#include "common/gbk.h"
#include "common/htmlsanitizer.h"
#include "gifts/giftpanel.h"
#include "media/mickind.h"
#include "media/userlistpanel.h"
#include "room/frmroom.h"
#include "room/rights.h"

namespace {

using rights::MenuItem;

// One row per menu item. The name is more than a label: ItemOf finds the action by it, so it has
// to be unique within the menu.
struct TMenuItemName {
  MenuItem item;
  const char* name;
  const char* caption;  // UTF-8
};

// Object names and first captions of the items, in menu order.
const TMenuItemName kMenuItems[] = {
    {MenuItem::SelectToChat, "miSelectToChat", "选中聊天对象"},
    {MenuItem::SelectGiveUser, "miSelectGiveUser", "选中赠送用户"},
    {MenuItem::GiftAttachMessage, "miGiftAttachMessage", "发送赠言道具"},
    {MenuItem::Seal, "miSeal", "盖章"},
    {MenuItem::ClearSeal, "miClearSeal", "清除印章"},
    {MenuItem::ReqMic, "miReqMic", "私麦视频连接"},
    {MenuItem::AddMic, "miAddMic", "邀请主持节目"},
    {MenuItem::AddVIPMic, "miAddVIPMic", "邀请VIP私麦"},
    {MenuItem::CancelPriMic, "miCancelPriMic", "取消私麦主持"},
    {MenuItem::AddTmpManager, "miAddTmpManager", "任命临时管理员"},
    {MenuItem::AddRoomManager, "miAddRoomManager", "任命房间管理员"},
    {MenuItem::BanChat, "miBanChat", "添加房间禁言"},
    {MenuItem::InquiryIP, "miInquiryIP", "查看用户IP"},
    {MenuItem::UserInfo, "miUserInfo", "查看详细资料"},
    {MenuItem::DropUser, "miDropUser", "踢出房间"},
    {MenuItem::BlackUser, "miBlackUser", "加入黑名单"},
    {MenuItem::DropAndBlackUser, "miDropAndBalckUser", "踢出并拉黑房间"},
    {MenuItem::DropAndBlackIP, "miDropAndBlackIP", "踢出房间并封IP"},
};

// 24 * 60 * 60 * 1000 milliseconds, which fits in 32 bits.
constexpr uint32_t kMuteOneDayMs = 86400000;

// Goes from item to object name to action. An item without a row gives null, and popUserListPopup
// uses the result unchecked, so each item it asks for needs a row in kMenuItems.
QAction* ItemOf(QMenu* menu, MenuItem item) {
  for (const TMenuItemName& entry : kMenuItems) {
    if (entry.item == item) return menu->findChild<QAction*>(entry.name);
  }
  return nullptr;
}

// Narrows a user list record to the five fields handed to the menu rules.
rights::TMenuTarget TargetOf(const TRoomUser& u) {
  rights::TMenuTarget target;
  target.UserID = static_cast<uint32_t>(u.UserID);
  target.Role = u.Role;
  target.MicState = u.MicState;
  target.IsMuted = u.IsMuted;
  target.SealImage = u.SealImage;
  return target;
}

// The number at the start of text up to `stop`, 0 when it is none.
int LeadingNumber(const QString& text, QChar stop) {
  bool ok = false;
  // The whole part before `stop` must be a number: with ':' as stop, "12:x" gives 12 but "12a:x"
  // gives 0.
  const int n = text.section(stop, 0, 0).toInt(&ok);
  return ok ? n : 0;
}

}  // namespace

void TfrmRoom::BuildUserMenu() {
  popUserList = new QMenu(this);
  popUserList->setObjectName("popUserList");
  for (const TMenuItemName& entry : kMenuItems) {
    QAction* action = popUserList->addAction(QString::fromUtf8(entry.caption));
    action->setObjectName(entry.name);
    // ItemOf searches the children of the menu, so the action must have the menu as its parent.
    action->setParent(popUserList);
    // UserMenuItemClick turns this number back into the MenuItem, which lets one slot serve all
    // rows of the table.
    action->setData(static_cast<int>(entry.item));
  }
  QAction* world = popUserList->addAction(QStringLiteral("发送世界道具"));
  world->setObjectName("miGiveWorldGiftProp");
  world->setParent(popUserList);
  world->setVisible(false);
  // Choosing this action fires the menu's triggered signal as well as its own. The negative number
  // makes UserMenuItemClick return, so only the handler below acts. Without any data toInt() would
  // give 0, which could pass for a real item.
  world->setData(-1);
  connect(world, &QAction::triggered, this, [this] {
    if (const TRoomUser* u = pnlUserList->SelectedUser()) ShowWorldGiftForm(u->UserID, u->NickName);
  });
  connect(popUserList, &QMenu::aboutToShow, this, &TfrmRoom::popUserListPopup);
  connect(popUserList, &QMenu::triggered, this, &TfrmRoom::UserMenuItemClick);
}

// Runs before each showing and fits the lasting actions to the selected row. When the row, the own
// record or the room is missing, it returns early and the items keep the state of the previous
// showing.
void TfrmRoom::popUserListPopup() {
  const TRoomUser* u = pnlUserList->SelectedUser();
  const TRoomSelfInfo* me = MyInfo();
  const TRoomInfo* room = RoomInfo();
  if (!u || !me || !room) return;
  const rights::TUserMenuState state = rights::UserMenuState(*me, *room, TargetOf(*u));
  for (const TMenuItemName& entry : kMenuItems) {
    QAction* action = ItemOf(popUserList, entry.item);
    action->setVisible(state[entry.item].Visible);
    action->setEnabled(state[entry.item].Enabled);
  }
  // The three captions below depend on the target, and since the actions are reused each must be
  // set in both directions. When TmpManager is neither Cancel nor Appoint, the text stays as it
  // was.
  QAction* tmp = ItemOf(popUserList, MenuItem::AddTmpManager);
  if (state.TmpManager == rights::TmpManagerCaption::Cancel) {
    tmp->setText(QStringLiteral("取消临时管理员"));
  } else if (state.TmpManager == rights::TmpManagerCaption::Appoint) {
    tmp->setText(QStringLiteral("任命临时管理员"));
  }
  ItemOf(popUserList, MenuItem::BanChat)
      ->setText(state.BanChatUnmutes ? QStringLiteral("取消房间禁言")
                                     : QStringLiteral("添加房间禁言"));
  ItemOf(popUserList, MenuItem::AddMic)
      ->setText(state.AddMicStops ? QStringLiteral("取消主持节目")
                                  : QStringLiteral("邀请主持节目"));
}

// Carries out the chosen item on the row selected now. Items that toggle decide from the user's
// current record, not from the caption, as that record may have changed while the menu was open.
void TfrmRoom::UserMenuItemClick(QAction* action) {
  const TRoomUser* u = pnlUserList->SelectedUser();
  IClientEngine* engine = Engine();
  const TRoomSelfInfo* me = MyInfo();
  if (!u || !engine || !me || action->data().toInt() < 0) return;
  const auto id = static_cast<uint32_t>(u->UserID);
  const bool own = IsOwn(u->UserID);
  const auto item = static_cast<MenuItem>(action->data().toInt());
  switch (item) {
    case MenuItem::AddMic:
      if (rights::HostingAction(u->MicState) == rights::MicAction::Drop) {
        engine->DropFromMic(id);
      } else {
        engine->InviteToMic(mickind::kPublic, id);
      }
      break;
    case MenuItem::AddRoomManager:
      engine->AddRoomManager(id);
      break;
    case MenuItem::AddTmpManager:
      switch (rights::TmpManagerActionFor(u->Role)) {
        case rights::TmpManagerAction::Add:
          engine->AddTempManager(id);
          break;
        case rights::TmpManagerAction::Remove:
          engine->RemoveTempManager(id);
          break;
        case rights::TmpManagerAction::None:
          break;
      }
      break;
    case MenuItem::InquiryIP:
      engine->QueryUserIP(id);
      break;
    case MenuItem::DropUser:
    case MenuItem::BlackUser:
    case MenuItem::DropAndBlackUser:
    case MenuItem::DropAndBlackIP:
      // The four items differ only in the code sent. The result of ManageActionOf is dereferenced
      // unchecked, so every item listed in these cases must have an action there.
      engine->ManageUser(CodeOf(*rights::ManageActionOf(item)), id);
      break;
    case MenuItem::CancelPriMic:
      engine->DropFromMic(id);
      break;
    case MenuItem::UserInfo:
      // The right is tested again at the click, and the own row never sends a query.
      if (rights::MayQueryUserDetail(me->Role(), me->VipKind()) && !own) {
        engine->QueryUserDetail(id);
      }
      break;
    case MenuItem::SelectToChat:
      if (!own) {
        frameChatView->SelectChatTarget(u->UserID, u->NickName);
        frameChatView->hceChat->FocusInput();
      }
      break;
    case MenuItem::ReqMic:
      engine->RequestPrivateVideo(id);
      break;
    case MenuItem::BanChat:
      // Toggles the mute: the last argument is 0 for a muted user and 1 for anyone else. The
      // one-day length is passed in both cases.
      engine->MuteUser(id, 2, kMuteOneDayMs, u->IsMuted ? 0 : 1);
      break;
    case MenuItem::AddVIPMic:
      if (rights::MayInviteToVipMic(u->MicState)) engine->InviteToMic(mickind::kPrivateVip, id);
      break;
    case MenuItem::Seal:
      ShowSealForm(u->UserID, u->NickName);
      break;
    case MenuItem::ClearSeal:
      ShowClearSeal(u->UserID, u->NickName);
      break;
    case MenuItem::SelectGiveUser:
      if (!own) GiftPanel->AddRecipient(u->UserID, u->NickName);
      break;
    case MenuItem::GiftAttachMessage:
      ShowMessageGiftForm(u->UserID, u->NickName);
      break;
    case MenuItem::Count:
      break;
  }
}

// Splits a link at its first colon into a kind, compared in lower case, and the rest, which may
// hold more colons. "ID:12:x" becomes "id" and "12:x", and user 12 is located. An unknown kind
// does nothing.
void TfrmRoom::LinkSelected(const QString& context) {
  const QString kind = context.section(':', 0, 0).toLower();
  const QString rest = context.section(':', 1);
  IClientEngine* engine = Engine();
  if (!engine) return;
  if (kind == "id") {
    const int n = LeadingNumber(rest, ':');
    if (n > 0 && !IsOwn(n)) pnlUserList->LocateUser(n);
  } else if (kind == "rm") {
    const QString action = rest.section('_', 0, 0);
    // "rm:agree_57" gives action "agree" and n 57, answered with 1; "refuse" is answered with 0.
    // Everything after the first underscore must be a number, otherwise n is 0 and no answer goes
    // out.
    const int n = rest.section('_', 1).toInt();
    if (n > 0 && !IsOwn(n)) {
      if (action == "agree") engine->AnswerPrivateVideo(static_cast<uint32_t>(n), 1);
      if (action == "refuse") engine->AnswerPrivateVideo(static_cast<uint32_t>(n), 0);
    }
    frameChatView->hcvPrivate->ReleaseElement(QStringLiteral("action_%1").arg(n),
                                              TElementContent::PlainText);
  } else if (kind == "zb") {
    RebroadcastLink(rest);
  } else if (kind == "mic" || kind == "mic1") {
    // "mic1:57_3" requests private video from user 57 and then empties the element "need_arrow_3";
    // plain "mic" sends the request alone. The second part stays text because it only completes an
    // element name.
    const int user = rest.section('_', 0, 0).toInt();
    const QString n = rest.section('_', 1);
    if (user > 0 && !IsOwn(user)) engine->RequestPrivateVideo(static_cast<uint32_t>(user));
    if (kind == "mic1") {
      frameChatView->hcvPrivate->ReleaseElement("need_arrow_" + n, TElementContent::Empty);
    }
  }
}
