// The video panels and the own microphone: the engine's video notices
// start and stop the three public panels and open and close the floating
// windows of private microphones, the panels' events reach the chat, the
// user list and the engine, the microphone bar's choice becomes a
// microphone request, and the viewers of the own private microphone are
// kept for its form.

#include <QByteArray>
#include <QDateTime>
#include <QPushButton>

#include "chat/framechatview.h"
#include "common/gbk.h"
#include "common/loginstate.h"
#include "common/netutil.h"
#include "common/textutil.h"
#include "media/frameavshow.h"
#include "media/framecontrol.h"
#include "media/frmexpertsettings.h"
#include "media/frmpersonmic.h"
#include "media/mickind.h"
#include "media/personmicmanage.h"
#include "media/primicmng.h"
#include "media/userlistpanel.h"
#include "room/frmroom.h"
#include "room/rights.h"

namespace {

QString FromEngine(const char* text) { return text ? gbk::decode(QByteArray(text)) : QString(); }

// The slot value of a private microphone window carries this bit.
constexpr uint16_t kPrivateSlotFlag = 0x8000;
constexpr int kTicketBufferBytes = 64;

}  // namespace

uint32_t TfrmRoom::VideoAddress(int16_t netKind, uint32_t address, uint32_t secondAddress) {
  return netKind != 0 && secondAddress != 0 ? secondAddress : address;
}

TframeAVShow* TfrmRoom::MyVideoPanel() const { return FMyVideoPanel; }

TfrmPersonMic* TfrmRoom::PersonMicForm() const { return FPersonMicForm; }

void TfrmRoom::WireVideoPanels() {
  FVideoPanels = {frameAV1, frameAV2, frameAV3};
  for (TframeAVShow* panel : FVideoPanels) {
    WireVideoPanel(panel);
    // Ending somebody's hosting is offered on the public panels only.
    connect(panel, &TframeAVShow::OnCancelMic, this, [this](int id, const QString&) {
      const TRoomSelfInfo* me = MyInfo();
      if (me && Engine() && rights::MayDropFromMic(me->Role()))
        Engine()->DropFromMic(static_cast<uint32_t>(id));
    });
  }
  connect(frameUserCtr, &TframeControl::OnMicRequest, this, &TfrmRoom::MicRequest);
  frameUserCtr->btnPersonMicmanager->setEnabled(false);
  connect(frameUserCtr->btnPersonMicmanager, &QPushButton::clicked, this,
          &TfrmRoom::btnPersonMicmanagerClick);
  connect(frameUserCtr->btnAdvanceSet, &QPushButton::clicked, this, &TfrmRoom::btnAdvanceSetClick);
}

void TfrmRoom::WireVideoPanel(TframeAVShow* panel) {
  panel->SetAccountSource([] { return LoginAccount(); });
  connect(panel, &TframeAVShow::OnCaptureVideo, this, [this](const QString& path) {
    ShowRoomNotice(QStringLiteral("您拍的照片路径是: ") + HtmlEscape(path));
  });
  connect(panel, &TframeAVShow::OnSelectUserToChat, this, [this](int id, const QString& nick) {
    if (!IsOwn(id)) frameChatView->SelectChatTarget(id, nick);
  });
  connect(panel, &TframeAVShow::OnSelectUserToGift, this, [this](int id, const QString& nick) {
    if (!IsOwn(id)) SelectGiftRecipient(id, nick);
  });
  connect(panel, &TframeAVShow::OnFindUserInUserList, this,
          [this](int id, const QString&) { pnlUserList->ShowUser(id); });
  connect(panel, &TframeAVShow::OnGiveGift, this, &TfrmRoom::VideoGiveGift);
  connect(panel, &TframeAVShow::OnSelectGift, this, &TfrmRoom::VideoSelectGift);
}

QByteArray TfrmRoom::MediaTicket(uint32_t streamUserId) {
  if (!Engine()) return {};
  uint8_t buffer[kTicketBufferBytes];
  const int32_t size = Engine()->GetMediaTicket(streamUserId, buffer, sizeof buffer);
  if (size <= 0 || size > kTicketBufferBytes) return {};
  return QByteArray(reinterpret_cast<const char*>(buffer), size);
}

void TfrmRoom::OnVideoOpen(uint8_t isOwn, uint32_t userId, const char* nickName, uint16_t role,
                           uint16_t vipKind, int16_t micKind, uint16_t slot, uint32_t address,
                           uint32_t secondAddress, uint16_t port) {
  if (isOwn) frameUserCtr->ShowMicState(micKind);
  const QString addressText = IpToText(VideoAddress(::NetKind(), address, secondAddress));
  if (micKind > mickind::kPublic) {
    OpenPrivateWindow(isOwn != 0, userId, FromEngine(nickName), role, vipKind, micKind, addressText,
                      port);
    return;
  }
  if (micKind != mickind::kPublic) return;
  if (slot >= FVideoPanels.size()) return;
  TframeAVShow* panel = FVideoPanels[slot];
  panel->SetMediaTicket(MediaTicket(userId));
  panel->StartShow(isOwn != 0, static_cast<int>(userId), FromEngine(nickName), micKind, role,
                   vipKind, addressText, port);
  if (isOwn) FMyVideoPanel = panel;
}

void TfrmRoom::OpenPrivateWindow(bool isOwn, uint32_t userId, const QString& nickName,
                                 uint16_t role, uint16_t vipKind, int16_t micKind,
                                 const QString& address, uint16_t port) {
  const int id = static_cast<int>(userId);
  auto* window = new TframeAVShow(this);
  window->setObjectName(QStringLiteral("f%1").arg(userId));
  window->resize(frameAV1->size());
  window->MakeFloating();
  WireVideoPanel(window);
  connect(window, &TframeAVShow::OnCloseVideo, this, &TfrmRoom::CloseVideoClick);
  const int slot = FPriMicMng->AddWindow(id, window);
  if (slot < 0) {
    // Never shown and never started: nothing but this code knows it.
    delete window;
    if (slot == TPriMicMng::kNoSlot && Engine()) {
      // No place left to show it: the stream is not taken at all, so the
      // service does not count a viewer (or a speaker) nobody sees.
      if (isOwn) {
        Engine()->LeaveMic();
        frameUserCtr->ShowMicState(mickind::kLeave);
      } else {
        Engine()->CloseUserVideo(userId);
      }
    }
    return;
  }
  window->move(FPriMicMng->WindowLeft(slot), FPriMicMng->WindowTop(slot));
  window->show();
  window->raise();
  window->SetMediaTicket(MediaTicket(userId));
  window->StartShow(isOwn, id, nickName, micKind, role, vipKind, address, port);
  if (isOwn) FMyVideoPanel = window;
}

void TfrmRoom::ClosePrivateWindow(int userId) {
  TframeAVShow* window = FPriMicMng->Window(userId);
  if (!window) return;
  // The own private microphone ended without a request of the own: the
  // button shows that the user is off it.
  if (window == FMyVideoPanel) ForgetOwnVideo();
  FPriMicMng->CloseWindow(userId);
}

void TfrmRoom::ForgetOwnVideo() {
  FMyVideoPanel = nullptr;
  frameUserCtr->ShowMicState(mickind::kLeave);
}

void TfrmRoom::CloseVideoClick(int userId) {
  if (userId <= 0) return;
  if (IsOwn(userId)) {
    MicRequest(mickind::kLeave);
    // Also when the window was not (or no longer) the own video: the
    // table never keeps a window whose close button was pressed.
    FPriMicMng->CloseWindow(userId);
    return;
  }
  FPriMicMng->CloseWindow(userId);
  if (Engine()) Engine()->CloseUserVideo(static_cast<uint32_t>(userId));
}

void TfrmRoom::OnVideoClose(uint32_t userId, uint16_t slot) {
  if (slot & kPrivateSlotFlag) {
    ClosePrivateWindow(static_cast<int>(userId));
    return;
  }
  if (slot >= FVideoPanels.size()) return;
  TframeAVShow* panel = FVideoPanels[slot];
  // The notice names the user it closes: a late one for a panel that
  // already shows somebody else leaves that panel alone.
  if (panel->ShownUserID() != static_cast<int>(userId)) return;
  StopVideoPanel(panel);
}

void TfrmRoom::StopVideoPanel(TframeAVShow* panel) {
  // The own video ended without a request of the own (a manager took the
  // microphone): the button shows that the user is off it.
  if (panel == FMyVideoPanel) ForgetOwnVideo();
  panel->StopShow();
}

void TfrmRoom::StopUserVideo(int userId) {
  for (TframeAVShow* panel : FVideoPanels) {
    if (panel->ShownUserID() == userId) StopVideoPanel(panel);
  }
  ClosePrivateWindow(userId);
}

void TfrmRoom::StopAllVideo() {
  for (TframeAVShow* panel : FVideoPanels) {
    if (panel->ShownUserID() != 0) StopVideoPanel(panel);
  }
  if (FMyVideoPanel && FMyVideoPanel->IsFloating()) ForgetOwnVideo();
  FPriMicMng->CloseAll();
}

void TfrmRoom::RenameUserVideo(int userId, const QString& nickName) {
  for (TframeAVShow* panel : FVideoPanels) {
    if (panel->ShownUserID() == userId) panel->RenameUser(nickName);
  }
  FPriMicMng->RenameUser(userId, nickName);
}

void TfrmRoom::MicRequest(int kind) {
  if (!Engine()) return;
  if (kind > 0) {
    Engine()->RequestMic(kind);
    return;
  }
  Engine()->LeaveMic();
  if (!FMyVideoPanel) return;
  TframeAVShow* own = FMyVideoPanel;
  FMyVideoPanel = nullptr;
  if (own->ShownMicKind() < mickind::kPrivateAll) {
    own->StopShow();
  } else {
    FPriMicMng->CloseWindow(static_cast<int>(FLoginInfo.UserID));
  }
  frameUserCtr->ShowMicState(kind);
}

void TfrmRoom::btnPersonMicmanagerClick() {
  const TRoomSelfInfo* me = MyInfo();
  if (!me) return;
  if (!rights::MayManagePrivateMic(me->PrivateMic())) {
    FrameNotice(QStringLiteral("您没有上私麦，不能查看私麦管理。"));
    return;
  }
  if (!FPersonMicForm) {
    FPersonMicForm = new TfrmPersonMic(this);
    connect(FPersonMicForm, &TfrmPersonMic::OnCutViewer, this, [this](int userId) {
      if (Engine()) Engine()->CutMicViewer(static_cast<uint32_t>(userId));
    });
  }
  FPersonMicForm->ShowViewers(FPersonMicManage.get());
  FPersonMicForm->show();
  FPersonMicForm->raise();
  FPersonMicForm->activateWindow();
}

TfrmExpertSettings* TfrmRoom::ExpertSettings() const { return FExpertSettings; }

void TfrmRoom::btnAdvanceSetClick() {
  if (!FExpertSettings) {
    FExpertSettings =
        FExpertSettingsMaker ? FExpertSettingsMaker(this) : new TfrmExpertSettings(this);
    if (!FExpertSettings) return;
  }
  FExpertSettings->show();
  FExpertSettings->raise();
  FExpertSettings->activateWindow();
}

void TfrmRoom::OnMicViewer(uint32_t userId, const char* nickName, uint16_t vipKind, int16_t second,
                           int16_t kind) {
  if (kind == 0) {
    FPersonMicManage->RemoveViewer(userId);
  } else if (kind == 1) {
    TPersonMicViewer viewer;
    viewer.UserID = userId;
    viewer.NickName.Set(FromEngine(nickName));
    viewer.VipKind = vipKind;
    viewer.ViewerExtra = second;
    viewer.ConnectTime = QDateTime::currentDateTime();
    FPersonMicManage->AddViewer(viewer);
  }
  RefreshPersonMicForm();
}

void TfrmRoom::RefreshPersonMicForm() {
  if (FPersonMicForm) FPersonMicForm->ShowViewers(FPersonMicManage.get());
}
