// The room window's video panels and its own microphone against a fake
// engine: the video notices start and stop the public panels with the
// address rule and the stream's ticket, the microphone button's choice
// reaches the engine, and the panels' events reach the chat and the engine.

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>

#include "app/skin.h"
#include "chat/framechatview.h"
#include "chat/htmlchatview.h"
#include "common/gbk.h"
#include "common/loginstate.h"
#include "frmroomfixture.h"
#include "media/audioset.h"
#include "media/avwizardform.h"
#include "media/frameavshow.h"
#include "media/framecontrol.h"
#include "media/frmexpertsettings.h"
#include "media/skinpicturebutton.h"
#include "room/frmroom.h"

namespace {

// The first octet sits in the lowest byte: 0x0100007F holds 7F, 00, 00, 01 from the low end up.
constexpr uint32_t kRelay = 0x0100007F;   // 127.0.0.1
constexpr uint32_t kSecond = 0x0200A8C0;  // 192.168.0.2
constexpr uint16_t kRelayPort = 10087;

// Enters the room before each test, so the test bodies start with a window whose panels are idle,
// and drives it through the engine's notices.
class RoomVideoTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    ::NetKind() = 0;
    Enter();
  }
  // NetKind() hands out a reference to a value that outlives the test, so a test that changes it
  // would alter the address choice of the next one. It is put back here as well as in SetUp.
  void TearDown() override {
    ::NetKind() = 0;
    RoomTest::TearDown();
  }
  // Sends a video notice whose first argument tells the own user (1) from others (0). The defaults
  // describe a public microphone, kind 1, without a second address.
  void Open(uint32_t user, uint16_t slot, int16_t kind = 1, uint32_t second = 0) {
    Room->OnVideoOpen(user == kOwnID ? 1 : 0, user,
                      gbk::encode(QStringLiteral("麦上人")).constData(), 30, 1010, kind, slot,
                      kRelay, second, kRelayPort);
  }
  // The slot counts from zero and must be 0 to 2, since the array index is not checked.
  TframeAVShow* Panel(int slot) const {
    return std::array{Room->frameAV1, Room->frameAV2, Room->frameAV3}[slot];
  }
  // The button's look is kept as an element name in a property. Its ending is the microphone
  // state, with -1 for no microphone, so the tests can read the state without painting.
  QString MicButtonElement() const {
    return Room->frameUserCtr->btnAddMic->property(kSkinProperty).toString();
  }
};

}  // namespace

TEST_F(RoomVideoTest, TheAddressIsTheSecondOnlyForAnotherCarrierThatHasOne) {
  struct Case {
    const char* name;
    int16_t netKind;
    uint32_t second;
    uint32_t expected;
  } cases[] = {
      {"first carrier", 0, kSecond, kRelay},
      {"other carrier with a second address", 1, kSecond, kSecond},
      {"other carrier without one", 2, 0, kRelay},
  };
  for (const Case& c : cases) {
    // A second address of 0 means there is none. In the last row carrier 2 therefore still gets
    // the relay, and 0 is never handed on as an address.
    EXPECT_EQ(TfrmRoom::VideoAddress(c.netKind, kRelay, c.second), c.expected) << c.name;
  }
}

TEST_F(RoomVideoTest, APublicVideoStartsThePanelOfItsSlotWithTheStreamsTicket) {
  ::NetKind() = 1;
  Open(42, 1, 1, kSecond);
  EXPECT_EQ(Panel(0)->ShownUserID(), 0);
  EXPECT_EQ(Panel(1)->ShownUserID(), 42);
  EXPECT_EQ(Panel(1)->ShownNickName(), QStringLiteral("麦上人"));
  EXPECT_EQ(Panel(1)->ShownMicKind(), 1);
  // The ticket's text carries the user's id, so a ticket fetched for another stream would show up
  // here.
  EXPECT_EQ(Panel(1)->MediaTicket(), QByteArray("ticket-42"));
  EXPECT_EQ(Panel(2)->ShownUserID(), 0);
  EXPECT_EQ(Room->MyVideoPanel(), nullptr);
  // Another user's video leaves the own microphone button alone.
  EXPECT_EQ(MicButtonElement(), QStringLiteral("button_mic_state_-1"));
}

TEST_F(RoomVideoTest, NoticesOfOtherKindsOrBadSlotsChangeNoPanel) {
  Open(42, 3);     // there are three public panels
  Open(43, 0, 2);  // private microphones have windows of their own
  Open(44, 0, 0);
  // Slot 3 is the first one past the last panel. The other two notices name slot 0, which exists,
  // so only their kind can have kept the panel idle.
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(Panel(slot)->ShownUserID(), 0) << slot;
}

TEST_F(RoomVideoTest, TheOwnVideoShowsTheMicrophoneStateAndLeavingStopsIt) {
  Open(kOwnID, 0);
  EXPECT_EQ(Room->MyVideoPanel(), Panel(0));
  EXPECT_EQ(MicButtonElement(), QStringLiteral("button_mic_state_1"));
  // Request 0 means leaving. The panel stops and the button goes back at once, without waiting for
  // a close notice from the service.
  Room->MicRequest(0);
  EXPECT_TRUE(W->Called("LeaveMic"));
  EXPECT_EQ(Panel(0)->ShownUserID(), 0);
  EXPECT_EQ(Room->MyVideoPanel(), nullptr);
  EXPECT_EQ(MicButtonElement(), QStringLiteral("button_mic_state_-1"));
}

TEST_F(RoomVideoTest, LeavingWithoutAnOwnVideoOnlyAsksTheEngine) {
  // State 3 is set by hand while no own panel runs. The button is reset as part of stopping the
  // own panel, so here it has to keep what it shows.
  Room->frameUserCtr->ShowMicState(3);
  Room->MicRequest(0);
  EXPECT_TRUE(W->Called("LeaveMic"));
  EXPECT_EQ(MicButtonElement(), QStringLiteral("button_mic_state_3"));
}

TEST_F(RoomVideoTest, TheMicrophoneMenuAsksTheEngineForEachKind) {
  TframeControl* bar = Room->frameUserCtr;
  // The three items map to requests 1, 3 and leaving.
  bar->N1->trigger();
  bar->VIP1->trigger();
  bar->N4->trigger();
  EXPECT_TRUE(W->Called("RequestMic 1"));
  EXPECT_TRUE(W->Called("RequestMic 3"));
  EXPECT_TRUE(W->Called("LeaveMic"));
}

TEST_F(RoomVideoTest, AVideoCloseStopsItsPanelOnlyForTheUserItNames) {
  Open(42, 0);
  Open(43, 1);
  // A close must match both slot and user. A late notice for somebody who has already been
  // replaced would otherwise stop the new user's video. Slots beyond the panels, such as 0x8000
  // and 7, have to be turned away before they are used as an index.
  Room->OnVideoClose(42, 1);       // slot 1 shows somebody else
  Room->OnVideoClose(42, 0x8000);  // a private window's notice
  Room->OnVideoClose(42, 7);
  EXPECT_EQ(Panel(0)->ShownUserID(), 42);
  EXPECT_EQ(Panel(1)->ShownUserID(), 43);
  Room->OnVideoClose(42, 0);
  EXPECT_EQ(Panel(0)->ShownUserID(), 0);
  EXPECT_EQ(Panel(0)->ShownMicKind(), -1);
}

TEST_F(RoomVideoTest, TheOwnVideoClosedByTheServiceResetsTheButton) {
  Open(kOwnID, 2);
  Room->OnVideoClose(kOwnID, 2);
  // The room must forget its own panel here too, not only when the user leaves by the menu.
  EXPECT_EQ(Room->MyVideoPanel(), nullptr);
  EXPECT_EQ(MicButtonElement(), QStringLiteral("button_mic_state_-1"));
  // A later panel of another user in that slot is not the own one to stop.
  Open(42, 2);
  // If the room still held slot 2 as its own panel, this request would stop the video of user 42.
  Room->MicRequest(0);
  EXPECT_EQ(Panel(2)->ShownUserID(), 42);
}

TEST_F(RoomVideoTest, LeavingRenamingAndLosingTheConnectionReachThePanels) {
  AddUser(42, QStringLiteral("甲"));
  AddUser(43, QStringLiteral("乙"));
  Open(42, 0);
  Open(43, 1);
  Room->OnUserName(43, gbk::encode(QStringLiteral("新名字")).constData(), 1);
  // The rename has to reach both the name the panel stores and the label it shows; updating just
  // one would leave them apart.
  EXPECT_EQ(Panel(1)->ShownNickName(), QStringLiteral("新名字"));
  EXPECT_EQ(Panel(1)->lblName->text(), QStringLiteral("新名字"));
  Room->OnUserLeave(42);
  EXPECT_EQ(Panel(0)->ShownUserID(), 0);
  EXPECT_EQ(Panel(1)->ShownUserID(), 43);
  // Losing the connection stops the panel that user 42's leaving had left running.
  Room->OnDisconnect("", 1);
  EXPECT_EQ(Panel(1)->ShownUserID(), 0);
}

TEST_F(RoomVideoTest, ThePrivateMicrophoneButtonFollowsTheOwnState) {
  QPushButton* manage = Room->frameUserCtr->btnPersonMicmanager;
  EXPECT_FALSE(manage->isEnabled());
  // The last argument is the state that counts: above 1 enables the button, -1 disables it, and
  // other values leave it as it was.
  Room->OnMicState(kOwnID, 0, 0, 0, 2);
  EXPECT_TRUE(manage->isEnabled());
  Room->OnMicState(kOwnID, 0, 0, 0, 1);  // neither -1 nor above 1: unchanged
  EXPECT_TRUE(manage->isEnabled());
  Room->OnMicState(42, 0, 0, 0, -1);  // somebody else's state
  EXPECT_TRUE(manage->isEnabled());
  Room->OnMicState(kOwnID, 0, 0, 0, -1);
  EXPECT_FALSE(manage->isEnabled());
}

TEST_F(RoomVideoTest, PanelEventsReachTheChatTheListAndTheEngine) {
  AddUser(42, QStringLiteral("甲"));
  Open(42, 0);
  TframeAVShow* panel = Panel(0);
  emit panel->OnSelectUserToChat(42, QStringLiteral("甲"));
  int id = 0;
  QString nick;
  Room->frameChatView->GetChatTarget(id, nick);
  EXPECT_EQ(id, 42);
  // Choosing oneself is ignored, so the target stays at 42 from the step before.
  emit panel->OnSelectUserToChat(static_cast<int>(kOwnID), QStringLiteral("小王"));
  Room->frameChatView->GetChatTarget(id, nick);
  EXPECT_EQ(id, 42);

  emit panel->OnCaptureVideo(QStringLiteral("/照片/<1>.bmp"));
  // The angle brackets must come out as plain text. Put into the HTML view unescaped, <1> would be
  // taken for a tag and vanish from the path.
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("您拍的照片路径是: /照片/<1>.bmp")));

  // Role 29 is one short of the right to drop somebody from the microphone. This refusal has to be
  // checked first, because Called() would also find a call recorded by the allowed attempt.
  W->Me.SetRole(29);
  emit panel->OnCancelMic(42, QStringLiteral("甲"));
  EXPECT_FALSE(W->Called("DropFromMic 42"));
  W->Me.SetRole(30);
  emit panel->OnCancelMic(42, QStringLiteral("甲"));
  EXPECT_TRUE(W->Called("DropFromMic 42"));
}

TEST_F(RoomVideoTest, TheVideoSettingsCommandOpensTheWizardMadeOnce) {
  int made = 0;
  // The maker is set before the first opening and supplies one made-up device name, so the wizard
  // needs no real camera. The counter shows how often the room asks for a window.
  Room->SetAVWizardMaker([&made](QWidget* owner) {
    ++made;
    TAVWizardForm::TSetup setup;
    setup.Devices.Names = [](mediadevices::Kind) { return QStringList{QStringLiteral("摄像头")}; };
    setup.Devices.Element = [](mediadevices::Kind, int) { return nullptr; };
    return new TAVWizardForm(owner, std::move(setup));
  });
  QAction* item = Room->SystemMenu()->findChild<QAction*>("miVideoSettings");
  ASSERT_NE(item, nullptr);
  item->trigger();
  TAVWizardForm* wizard = Room->AVWizard();
  ASSERT_NE(wizard, nullptr);
  EXPECT_TRUE(wizard->isVisible());
  EXPECT_TRUE(wizard->isModal() || wizard->windowModality() != Qt::NonModal);
  EXPECT_EQ(wizard->parentWidget(), Room.data());
  EXPECT_EQ(wizard->Page(), TWizardPage::WelCome);

  // Going one page on before cancelling gives the later check its meaning: the kept wizard must
  // return to its first page when it is shown again.
  wizard->btnNext->click();
  wizard->btnCancel->click();
  EXPECT_FALSE(wizard->isVisible());
  // The command sent directly takes the same path as the menu item and must find the wizard
  // already made.
  Room->SystemCommand(TfrmRoom::VideoSettingsCommand);
  EXPECT_EQ(Room->AVWizard(), wizard);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(wizard->isVisible());
  EXPECT_EQ(wizard->Page(), TWizardPage::WelCome);
  wizard->btnCancel->click();
}

TEST_F(RoomVideoTest, TheAdvancedSettingsButtonShowsTheWindowMadeOnce) {
  int made = 0;
  Room->SetExpertSettingsMaker([&made](QWidget* owner) {
    ++made;
    return new TfrmExpertSettings(TfrmExpertSettings::TSetup{}, owner);
  });
  // Setting the maker builds nothing; the window is made at the first click.
  EXPECT_EQ(Room->ExpertSettings(), nullptr);
  Room->frameUserCtr->btnAdvanceSet->click();
  TfrmExpertSettings* settings = Room->ExpertSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->isVisible());
  EXPECT_EQ(settings->parentWidget(), Room.data());
  // Closing only hides the window, which is why the second click can show the same pointer again
  // with the counter still at 1.
  settings->btnClose->click();
  EXPECT_FALSE(settings->isVisible());
  Room->frameUserCtr->btnAdvanceSet->click();
  EXPECT_EQ(Room->ExpertSettings(), settings);
  EXPECT_TRUE(settings->isVisible());
  EXPECT_EQ(made, 1);
}
