// The video panels and the own microphone: the engine's video notices
// start and stop the three public panels, the panels' events reach the
// chat, the user list and the engine, and the microphone bar's choice
// becomes a microphone request.

#include <QByteArray>
#include <QPushButton>

#include "chat/framechatview.h"
#include "common/gbk.h"
#include "common/loginstate.h"
#include "common/netutil.h"
#include "common/textutil.h"
#include "media/frameavshow.h"
#include "media/framecontrol.h"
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

void TfrmRoom::WireVideoPanels() {
  FVideoPanels = {frameAV1, frameAV2, frameAV3};
  for (TframeAVShow* panel : FVideoPanels) WireVideoPanel(panel);
  connect(frameUserCtr, &TframeControl::OnMicRequest, this, &TfrmRoom::MicRequest);
  frameUserCtr->btnPersonMicmanager->setEnabled(false);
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
  connect(panel, &TframeAVShow::OnCancelMic, this, [this](int id, const QString&) {
    const TRoomSelfInfo* me = MyInfo();
    if (me && Engine() && rights::MayDropFromMic(me->Role()))
      Engine()->DropFromMic(static_cast<uint32_t>(id));
  });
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
  if (micKind != 1) return;  // private microphones open windows of their own
  if (slot >= FVideoPanels.size()) return;
  TframeAVShow* panel = FVideoPanels[slot];
  panel->SetMediaTicket(MediaTicket(userId));
  panel->StartShow(isOwn != 0, static_cast<int>(userId), FromEngine(nickName), micKind, role,
                   vipKind, addressText, port);
  if (isOwn) FMyVideoPanel = panel;
}

void TfrmRoom::OnVideoClose(uint32_t userId, uint16_t slot) {
  if (slot & kPrivateSlotFlag) return;  // a private microphone window
  if (slot >= FVideoPanels.size()) return;
  TframeAVShow* panel = FVideoPanels[slot];
  // The notice names the user it closes: a late one for a panel that
  // already shows somebody else leaves that panel alone.
  if (panel->ShownUserID() != static_cast<int>(userId)) return;
  StopVideoPanel(panel);
}

void TfrmRoom::StopVideoPanel(TframeAVShow* panel) {
  if (panel == FMyVideoPanel) {
    // The own video ended without a request of the own (a manager took
    // the microphone): the button shows that the user is off it.
    FMyVideoPanel = nullptr;
    frameUserCtr->ShowMicState(0);
  }
  panel->StopShow();
}

void TfrmRoom::StopUserVideo(int userId) {
  for (TframeAVShow* panel : FVideoPanels) {
    if (panel->ShownUserID() == userId) StopVideoPanel(panel);
  }
}

void TfrmRoom::StopAllVideo() {
  for (TframeAVShow* panel : FVideoPanels) {
    if (panel->ShownUserID() != 0) StopVideoPanel(panel);
  }
}

void TfrmRoom::RenameUserVideo(int userId, const QString& nickName) {
  for (TframeAVShow* panel : FVideoPanels) {
    if (panel->ShownUserID() == userId) panel->RenameUser(nickName);
  }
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
  if (own->ShownMicKind() < 2) own->StopShow();
  frameUserCtr->ShowMicState(kind);
}
