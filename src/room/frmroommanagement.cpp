// Running the room: the room settings of "室主", the temporary and the
// system notice, the rebroadcasts of the "zb:" links, the details of a
// user, the own personal settings and the About box.

#include <QAction>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include "app/gdorvane.h"
#include "app/messageboxes.h"
#include "chat/chatedit.h"
#include "chat/chatlines.h"
#include "chat/framechatview.h"
#include "chat/frmemotion.h"
#include "common/apppath.h"
#include "common/gbk.h"
#include "common/names.h"
#include "common/refusaltexts.h"
#include "media/userlistpanel.h"
#include "room/catalogues.h"
#include "room/frmabout.h"
#include "room/frmmyinfoset.h"
#include "room/frmroom.h"
#include "room/frmroominfo.h"
#include "room/frmroomnotice.h"
#include "room/frmsystemnotice.h"
#include "room/frmuserinfo.h"
#include "room/rights.h"

// Only the clicks are wired here; the handlers make their forms when they are first needed.
void TfrmRoom::WireManagement() {
  connect(btnRoomOwnerSetting, &QPushButton::clicked, this, &TfrmRoom::btnRoomOwnerSettingClick);
  connect(frameChatView->btnRoomNotice, &QToolButton::clicked, this, &TfrmRoom::btnRoomNoticeClick);
  connect(frameChatView->miSendSystem, &QAction::triggered, this, &TfrmRoom::miSendSystemClick);
  connect(btnModifyInfo, &QPushButton::clicked, this, &TfrmRoom::btnModifyInfoClick);
}

// These four return null until the form in question has been made.
TfrmRoomInfo* TfrmRoom::RoomInfoForm() const { return FRoomInfoForm; }
TfrmRoomNotice* TfrmRoom::RoomNoticeForm() const { return FRoomNoticeForm; }
TfrmSystemNotice* TfrmRoom::SystemNoticeForm() const { return FSystemNoticeForm; }
TfrmUserInfo* TfrmRoom::UserInfoForm() const { return FUserInfoForm; }

void TfrmRoom::btnRoomOwnerSettingClick() {
  const TRoomSelfInfo* me = MyInfo();
  const TRoomInfo* room = RoomInfo();
  if (!me || !room) return;
  if (!rights::MayOpenRoomSettings(me->Role())) {
    ShowMessageBox(this, QStringLiteral("您不是本房间房主，不能查看房间信息！"),
                   QStringLiteral("提示"), TMsgIcon::Error);
    return;
  }
  // The connection is made together with the form and only then. Connecting at every click would
  // save the room several times for one "确定".
  if (!FRoomInfoForm) {
    FRoomInfoForm = new TfrmRoomInfo(this);
    connect(FRoomInfoForm, &TfrmRoomInfo::OnSaveRoomInfo, this,
            [this](const TRoomInfo& info, bool settingsChanged, const TRoomTexts& texts,
                   bool textsChanged) {
              if (Engine()) {
                // The engine gets pointers to the signal's arguments and each flag as 1 or 0, so
                // it can tell which of the two records has changed.
                Engine()->SaveRoomInfo(&info, settingsChanged ? 1 : 0, &texts,
                                       textsChanged ? 1 : 0);
              }
            });
  }
  // Without texts from the engine the dialog opens with empty ones.
  TRoomTexts texts{};
  if (const TRoomTexts* current = Engine()->GetRoomTexts()) texts = *current;
  FRoomInfoForm->Open(*room, texts, me->VipKind(), me->Role());
}

void TfrmRoom::MakeRoomNoticeForm() {
  // Both the notice button and the rebroadcasts call this method; the early return keeps them on
  // one form with one set of connections.
  if (FRoomNoticeForm) return;
  FRoomNoticeForm = new TfrmRoomNotice(this);
  connect(FRoomNoticeForm, &TfrmRoomNotice::OnSendNotice, this, [this](const QString& html) {
    // The encoded bytes are a temporary that lives until the end of this statement, so the pointer
    // is good for the duration of the call.
    if (Engine()) Engine()->SendRoomNotice(gbk::encode(html).constData());
  });
  // Emotions as the room's own command offers them, for every member.
  connect(FRoomNoticeForm, &TfrmRoomNotice::OnSelectEmotion, this, [this](const QPoint& at) {
    TfrmEmotion* picker = TfrmEmotion::Existing();
    TCatalogues* catalogues = ProgramCatalogues();
    if (!picker && catalogues) {
      picker = TfrmEmotion::Shared(catalogues->Emotions, AppPath() + QStringLiteral("emotions/"));
    }
    if (!picker) return;
    // The picker is shared and can outlast the notice form. The QPointer turns null when the form
    // is deleted, and a later pick then does nothing.
    QPointer<TfrmRoomNotice> form = FRoomNoticeForm;
    // The callback is set at every opening, because another user of the shared picker may have put
    // its own in place.
    picker->SetOnPick([form](const QString& fp, const QString&) {
      if (form) form->InsertEmotion(fp);
    });
    picker->ShowAt(at);
  });
}

void TfrmRoom::btnRoomNoticeClick() {
  const TRoomSelfInfo* me = MyInfo();
  const TRoomInfo* room = RoomInfo();
  if (!me || !room) return;
  // The role and the room's settings are both judged before the form is made, so a refused user
  // never gets to type a notice.
  switch (rights::CheckRoomNotice(me->Role(), *room)) {
    case rights::NoticeRefusal::NoRight:
      FrameNotice(QString::fromUtf8(refusal::kNoNoticeRight));
      return;
    case rights::NoticeRefusal::NotAllowed:
      FrameNotice(QString::fromUtf8(refusal::kNoticeNotAllowed));
      return;
    case rights::NoticeRefusal::None:
      break;
  }
  MakeRoomNoticeForm();
  FRoomNoticeForm->ShowNotice();
}

void TfrmRoom::RebroadcastAsNotice(const QString& html) {
  const TRoomSelfInfo* me = MyInfo();
  const TRoomInfo* room = RoomInfo();
  if (!me || !room) return;
  // The same test as for a typed notice, with words of its own for a rebroadcast.
  switch (rights::CheckRoomNotice(me->Role(), *room)) {
    case rights::NoticeRefusal::NoRight:
      FrameNotice(QStringLiteral("您没有发送临时公告的权限，不能转播"));
      return;
    case rights::NoticeRefusal::NotAllowed:
      FrameNotice(QStringLiteral("本房间目前不允许发送临时公告，不能转播"));
      return;
    case rights::NoticeRefusal::None:
      break;
  }
  MakeRoomNoticeForm();
  // The words go through the notice form's own input and send handler, not straight to the engine,
  // so a rebroadcast takes the same path as a typed notice. The form is not shown here.
  FRoomNoticeForm->Input()->InsertHtml(html);
  FRoomNoticeForm->btnSendClick();
}

void TfrmRoom::RebroadcastLink(const QString& rest) {
  const QString action = rest.section('_', 0, 0).toLower();
  // Everything behind the first underscore is kept, further underscores included: "recvgift_a_b"
  // gives the action "recvgift" and the rest "a_b". Only the action is lowered in case; one that
  // matches neither branch is ignored.
  const QString after = rest.section('_', 1);
  if (action == QLatin1String("enterroom")) {
    bool ok = false;
    const uint32_t userId = after.toUInt(&ok);
    // An ID that is no number, a missing engine and an unknown user all end in null, and the link
    // is then dropped without a message.
    const TRoomUserInfo* user = ok && Engine() ? Engine()->GetUserInfo(userId) : nullptr;
    if (!user) return;
    RebroadcastAsNotice(
        EscapeNickName(user->NickName()) + QStringLiteral("(%1)").arg(userId) +
        UserTitle(static_cast<uint8_t>(user->Role()), user->VipKind(), user->StarKind()) +
        QStringLiteral("进入房间"));
  } else if (action == QLatin1String("recvgift")) {
    // The gift line's link carries its words percent-encoded.
    RebroadcastAsNotice(QUrl::fromPercentEncoding(after.toUtf8()));
  }
}

void TfrmRoom::miSendSystemClick() {
  const TRoomSelfInfo* me = MyInfo();
  // A user without the right gets no message here, unlike with the room notice.
  if (!me || !rights::MaySendSystemNotice(me->Role())) return;
  if (!FSystemNoticeForm) {
    FSystemNoticeForm = new TfrmSystemNotice(this);
    connect(FSystemNoticeForm, &TfrmSystemNotice::OnSendNotice, this, [this](const QString& html) {
      if (Engine()) Engine()->SendSystemNotice(gbk::encode(html).constData());
    });
  }
  FSystemNoticeForm->show();
  FSystemNoticeForm->raise();
  FSystemNoticeForm->activateWindow();
}

void TfrmRoom::btnModifyInfoClick() {
  const TRoomSelfInfo* me = MyInfo();
  if (!me) return;
  // This form is made anew at each click, not kept in a member as the others are. Without gDorvane
  // it gets no face list.
  auto* form = new TfrmMyInfoSet(gDorvane ? &gDorvane->FaceList : nullptr, this);
  connect(form, &TfrmMyInfoSet::OnSaveMyInfo, this,
          [this](const QString& currentDigest, const QString& nickName, const QString& newDigest,
                 qint16 face) {
            if (!Engine()) return;
            Engine()->ChangeMyInfo(gbk::encode(currentDigest).constData(),
                                   gbk::encode(nickName).constData(),
                                   gbk::encode(newDigest).constData(), face);
            // The next connection proves the new password.
            if (newDigest.isEmpty()) return;
            // Reached only with a new password: a change of nickname or face alone leaves the
            // stored digest as it was. The callback then passes the new digest on outside the
            // room.
            FLoginInfo.LoginDigest = newDigest;
            if (FOnLoginDigestChanged) FOnLoginDigestChanged(newDigest);
          });
  form->Open(me->UserID(), me->Face(), FLoginInfo.LoginDigest, me->NickName());
}

void TfrmRoom::OnUserDetail(uint32_t userId, int32_t points, int32_t coins, uint32_t ipAddress) {
  // The details arrive separately from the user list, so the user may have left the list by then.
  // The form needs the list's entry as well, hence the notice instead of a half-filled form.
  const TRoomUser* user = pnlUserList->FindUser(static_cast<int>(userId));
  if (!user) {
    ShowRoomNotice(QString::fromUtf8(refusal::kTargetAway));
    return;
  }
  if (!FUserInfoForm) FUserInfoForm = new TfrmUserInfo(this);
  FUserInfoForm->ShowDetail(userId, points, coins, ipAddress, *user);
}

// The box is given no parent, so it does not belong to the room and is not deleted with it.
void TfrmRoom::ShowAbout() { (new TfrmAbout)->ShowAbout(); }
