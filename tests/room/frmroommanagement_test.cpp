// Running a room from its window: the room settings form and "室主", the
// temporary and system notices with the rebroadcast links, the details of
// a user, the personal settings and the About box.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "common/digest.h"
#include "common/names.h"
#include "frmroomfixture.h"
#include "room/frmabout.h"
#include "room/frmmyinfoset.h"
#include "room/frmroominfo.h"
#include "room/frmroomnotice.h"
#include "room/frmsystemnotice.h"
#include "room/frmuserinfo.h"
#include "room/rights.h"

namespace {

const QString kSongTi = QStringLiteral("宋体");

// Finds a form's control by object name. A missing one is reported with its name and returned as
// null; EXPECT is used because ASSERT can't leave a function that returns a value.
template <class T>
T* Control(QWidget* form, const char* name) {
  T* control = form->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(control, nullptr) << name;
  return control;
}

// The settings form alone, with what its callback was given.
class RoomInfoFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Room.SetRoomName(QStringLiteral("快乐大厅"));
    Room.SetMasterID(4242);
    Room.SetDeputyID(1, 5001);
    Room.SetGiftSpeed(100);
    Room.SetSwitches(RoomSwitches());  // a new room's
    // The form is also the connection's context, so the connection ends with it. The callback
    // doesn't write back to Room: a second Open() shows the fixture's records, not the saved ones.
    QObject::connect(&Form, &TfrmRoomInfo::OnSaveRoomInfo, &Form,
                     [this](const TRoomInfo& room, bool settingsChanged, const TRoomTexts& texts,
                            bool textsChanged) {
                       Saves.push_back({room, settingsChanged, texts, textsChanged});
                     });
  }
  // The defaults are those of an owner: role 50 with VIP kind 100. A test may open the same form
  // repeatedly to load changed records.
  void Open(quint16 vipKind = 100, quint16 role = 50) { Form.Open(Room, Texts, vipKind, role); }
  QLineEdit* Edit(const char* name) { return Control<QLineEdit>(&Form, name); }
  // click() does nothing on a disabled button, so a test must open the form with rights to the
  // field it sets.
  void Click(const char* name) { Control<QPushButton>(&Form, name)->click(); }
  QPlainTextEdit* Memo(const char* name) { return Control<QPlainTextEdit>(&Form, name); }
  QComboBox* List(const char* name) { return Control<QComboBox>(&Form, name); }

  // Holds copies, so an earlier save keeps its values while the form goes on changing its own.
  struct TSave {
    TRoomInfo Room;
    bool SettingsChanged;
    TRoomTexts Texts;
    bool TextsChanged;
  };
  TRoomInfo Room{};
  TRoomTexts Texts{};
  TfrmRoomInfo Form;
  std::vector<TSave> Saves;
};

TEST_F(RoomInfoFormTest, OpensWithTheRecordsOnTheFunctionTab) {
  Room.SetAllowPublicChat(false);
  Room.SetRoomClosed(true);
  Room.SetHasPassword(true);
  Room.SetPassword("1234");
  Texts.SetNotice2(QStringLiteral("<b>公告二</b>"));
  Open();
  EXPECT_TRUE(Form.isVisible());
  auto* tabs = Control<QTabWidget>(&Form, "pcRoomManage");
  EXPECT_EQ(tabs->currentWidget()->objectName(), "tbActionManage");
  // The tab exists but is hidden. It is looked up by its widget, so the check doesn't depend on
  // the order of the tabs.
  EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(Control<QWidget>(&Form, "tbInfoManage"))));
  EXPECT_EQ(Edit("edtRoomMaster")->text(), "4242");
  EXPECT_EQ(Edit("edtRoomOwner1")->text(), "5001");
  // A deputy place that is not taken shows as 0.
  EXPECT_EQ(Edit("edtRoomOwner2")->text(), "0");
  EXPECT_EQ(Edit("editRoomName")->text(), QStringLiteral("快乐大厅"));
  EXPECT_EQ(Edit("edtPwd")->text(), "1234");
  EXPECT_EQ(Memo("MemoNotify2")->toPlainText(), QStringLiteral("<b>公告二</b>"));
  // "屏蔽" boxes show the switch inverted.
  EXPECT_TRUE(Control<QCheckBox>(&Form, "chkDisablePubChat")->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(&Form, "chkDisablePriChat")->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(&Form, "chkCloseRoom")->isChecked());
  // Not one of the inverted boxes: the switch a new room has on shows as checked.
  EXPECT_TRUE(Control<QCheckBox>(&Form, "chkBet")->isChecked());
}

TEST_F(RoomInfoFormTest, SpeedOpensAsItsItemAndAnUnchangedSaveSendsItAgain) {
  const char* items[] = {"慢速", "中速", "快速", "超快", "特快"};
  // Pairs with the names above by index: the smaller the value, the faster the item, from 200 for
  // 慢速 down to 20 for 特快.
  const qint32 speeds[] = {200, 100, 66, 40, 20};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(items[i]);
    Room.SetGiftSpeed(speeds[i]);
    Saves.clear();
    Open();
    EXPECT_EQ(List("cbbSpeed")->currentText(), QString::fromUtf8(items[i]));
    Click("btnOK");
    // OK emits a save even when nothing was changed, with both flags false, and closes the form.
    ASSERT_EQ(Saves.size(), 1u);
    EXPECT_EQ(Saves[0].Room.GiftSpeed(), speeds[i]);
    EXPECT_FALSE(Saves[0].SettingsChanged);
    EXPECT_FALSE(Saves[0].TextsChanged);
    EXPECT_FALSE(Form.isVisible());
  }
}

TEST_F(RoomInfoFormTest, SingleFieldButtonsSendOnlyAChange) {
  Open();
  // Two kinds of non-change: text that isn't a number, and the number deputy 1 already has.
  Edit("edtRoomOwner3")->setText("not a number");
  Click("btnSetRoomOwner3");
  Edit("edtRoomOwner1")->setText("5001");
  Click("btnSetRoomOwner1");
  EXPECT_TRUE(Saves.empty()) << "nothing changed, nothing sent";

  Edit("edtRoomOwner3")->setText("6003");
  Click("btnSetRoomOwner3");
  ASSERT_EQ(Saves.size(), 1u);
  EXPECT_EQ(Saves[0].Room.DeputyID(3), 6003u);
  EXPECT_TRUE(Saves[0].SettingsChanged);
  EXPECT_FALSE(Saves[0].TextsChanged);

  Edit("editRoomName")->setText(QStringLiteral("  新名字  "));
  Click("btnSetRoomName");
  // Item 4 is the last one, 特快, which is stored as 20.
  List("cbbSpeed")->setCurrentIndex(4);
  Click("btnSetSpeed");
  ASSERT_EQ(Saves.size(), 3u);
  EXPECT_EQ(Saves[1].Room.RoomName(), QStringLiteral("新名字"));
  EXPECT_EQ(Saves[2].Room.GiftSpeed(), 20);
  // Deputy 3 came with the first save and is still there in the third, though the fixture's Room
  // never learned of it: the form keeps its own working record.
  EXPECT_EQ(Saves[2].Room.DeputyID(3), 6003u) << "each change builds on the last";
  EXPECT_TRUE(Form.isVisible()) << "the single-field buttons keep the form open";
}

TEST_F(RoomInfoFormTest, PasswordIsTrimmedByItsButtonAndKeptAsTypedByOk) {
  Open();
  Edit("edtPwd")->setText(" abc ");
  Click("btnSetRoomPwd");
  ASSERT_EQ(Saves.size(), 1u);
  EXPECT_TRUE(Saves[0].Room.HasPassword());
  EXPECT_EQ(Saves[0].Room.Password(), "abc");

  // The box still shows the blanks, but it is the trimmed text that is compared.
  Click("btnSetRoomPwd");
  EXPECT_EQ(Saves.size(), 1u) << "the trimmed text is the password already";

  Click("btnOK");
  ASSERT_EQ(Saves.size(), 2u);
  // OK stores the blanks although the comparison ignores them. The save therefore carries " abc "
  // with an unchanged flag, after the button had stored "abc".
  EXPECT_EQ(Saves[1].Room.Password(), " abc ");
  EXPECT_FALSE(Saves[1].SettingsChanged) << "compared trimmed";

  Open();
  // Nothing but blanks means no password: both the flag and the text are cleared.
  Edit("edtPwd")->setText("   ");
  Click("btnOK");
  EXPECT_FALSE(Saves.back().Room.HasPassword());
  EXPECT_EQ(Saves.back().Room.Password(), QString());
}

TEST_F(RoomInfoFormTest, OpeningARoomWithoutPasswordShowsNone) {
  Room.SetHasPassword(true);
  Room.SetPassword("old");
  Open();
  // The form is opened a second time on purpose: the first opening has put "old" into the box, and
  // the second must empty it.
  Room.SetHasPassword(false);
  Room.SetPassword(QString());
  Open();
  EXPECT_EQ(Edit("edtPwd")->text(), QString());
  Click("btnOK");
  EXPECT_FALSE(Saves.back().Room.HasPassword()) << "a stale password came back";
}

TEST_F(RoomInfoFormTest, GreetingStyleRoundTripsThroughTheForm) {
  // The marker {style} parts the greeting from its style. From the style come the shape (bold is
  // item 1), the size 12, the font name and the colour.
  Texts.SetWelcome(QStringLiteral("欢迎光临{style}font:bold 12pt 宋体;color:#00ff00"));
  Open();
  EXPECT_EQ(Memo("memoRoomNotify")->toPlainText(), QStringLiteral("欢迎光临"));
  EXPECT_EQ(List("CmbWelcomeStyle")->currentText(), kSongTi) << "the blank after pt is no name";
  EXPECT_EQ(List("CmbWelcomeShape")->currentIndex(), 1);
  EXPECT_EQ(List("CmbWelcomeSize")->currentText(), "12");
  EXPECT_EQ(List("CmbWelcomeColor")->currentData().toUInt(), 0x00FF00u);
  Click("btnOK");
  ASSERT_EQ(Saves.size(), 1u);
  EXPECT_FALSE(Saves[0].TextsChanged);
  // Reading the style into the controls and writing it out again must give the same string, or a
  // save without edits would count as a change.
  EXPECT_EQ(Saves[0].Texts.Welcome(), Texts.Welcome());
  EXPECT_EQ(Form.WelcomeStyleText(), QStringLiteral("font:bold 12pt 宋体;color:#00ff00"));
}

TEST_F(RoomInfoFormTest, GreetingWithoutMarkerKeepsTheStyleControls) {
  Texts.SetWelcome(QStringLiteral("hi{style}font:italic 16pt Arial;color:#0000ff"));
  Open();
  // Looks like a style but has no marker, so all of it is greeting text. The style controls keep
  // what the first opening set: Arial, italic, 16.
  Texts.SetWelcome(QStringLiteral("font:bold 9pt x 整段都是问候"));
  Open();
  EXPECT_EQ(Memo("memoRoomNotify")->toPlainText(), Texts.Welcome());
  EXPECT_EQ(List("CmbWelcomeStyle")->currentText(), "Arial");
  EXPECT_EQ(List("CmbWelcomeShape")->currentIndex(), 2);
  EXPECT_EQ(List("CmbWelcomeSize")->currentText(), "16");
  // The colour data has blue in the highest byte and red in the lowest, so #0000ff is held as
  // 0xFF0000.
  EXPECT_EQ(List("CmbWelcomeColor")->currentData().toUInt(), 0xFF0000u);
}

TEST_F(RoomInfoFormTest, GreetingIsEscapedOneLineAndAnEmptyOneStoredEmpty) {
  Texts.SetWelcome(QStringLiteral("old{style}font:normal 9pt 宋体;color:#000000"));
  Open();
  // The brackets come back escaped and the second line is dropped; the marker and the current
  // style are then appended.
  Memo("memoRoomNotify")->setPlainText(QStringLiteral("<b>你好</b>\n第二行"));
  Click("btnOK");
  ASSERT_EQ(Saves.size(), 1u);
  EXPECT_TRUE(Saves[0].TextsChanged);
  EXPECT_EQ(Saves[0].Texts.Welcome(),
            QStringLiteral("&lt;b&gt;你好&lt;/b&gt;{style}") + Form.WelcomeStyleText());

  Open();
  // A greeting of blanks counts as empty, and then neither marker nor style is stored. It is still
  // a change, since the fixture's text has a greeting.
  Memo("memoRoomNotify")->setPlainText("   ");
  Click("btnOK");
  EXPECT_EQ(Saves.back().Texts.Welcome(), QString()) << "no marker, no style";
  EXPECT_TRUE(Saves.back().TextsChanged);
}

TEST_F(RoomInfoFormTest, OkTakesEveryFieldAndTheSwitches) {
  Open();
  Edit("edtRoomOwner2")->setText("7002");
  // Checking this "disable" box turns the switch off, while chkSendColorWord below is direct:
  // unchecking it turns its switch off.
  Control<QCheckBox>(&Form, "chkDisableRoomNotice")->setChecked(true);
  Control<QCheckBox>(&Form, "chkSendColorWord")->setChecked(false);
  Memo("MemoNotify1")->setPlainText(QStringLiteral("<font color=red>公告</font>"));
  Click("btnOK");
  ASSERT_EQ(Saves.size(), 1u);
  const TSave& save = Saves[0];
  EXPECT_TRUE(save.SettingsChanged);
  EXPECT_TRUE(save.TextsChanged);
  EXPECT_EQ(save.Room.DeputyID(2), 7002u);
  EXPECT_FALSE(save.Room.AllowRoomNotice());
  EXPECT_FALSE(save.Room.AllowColorWord());
  EXPECT_TRUE(save.Room.AllowPublicChat());
  // Notices keep their markup as typed, unlike the greeting, which is escaped.
  EXPECT_EQ(save.Texts.Notice1(), QStringLiteral("<font color=red>公告</font>"));
}

TEST_F(RoomInfoFormTest, MemosHoldAtMost500Bytes) {
  Open();
  // 300 characters of two GBK bytes each are 600 bytes; the memo keeps 250 of them, which is 500
  // bytes.
  Memo("MemoNotify3")->setPlainText(QStringLiteral("中").repeated(300));
  EXPECT_EQ(gbk::byteLength(Memo("MemoNotify3")->toPlainText()), 500);
}

TEST_F(RoomInfoFormTest, NarrowingFollowsTheRights) {
  struct Case {
    const char* name;
    quint16 vipKind;
    quint16 role;
  };
  // Roles 49 and 50 lie on both sides of the owner's limit; the other cases have a higher role or
  // a special VIP kind. One form serves them all, so each opening must also undo the narrowing of
  // the one before.
  const std::vector<Case> cases = {{"deputy", 100, 49},
                                   {"owner", 100, 50},
                                   {"VIP kind 1070", 1070, 50},
                                   {"role 200", 100, 200},
                                   {"site master", 100, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.vipKind, c.role);
    // The expected values come from the rights function itself. This test shows that the form
    // follows it, not which rights a role has.
    const rights::TRoomSettingsRights may = rights::RoomSettingsRights(c.vipKind, c.role);
    EXPECT_EQ(Edit("edtRoomMaster")->isEnabled(), may.Master);
    EXPECT_EQ(Control<QPushButton>(&Form, "btnSetRoomOwner")->isEnabled(), may.Master);
    // The rights array counts from 0 and the controls from 1: Deputy[0] belongs to edtRoomOwner1
    // and Deputy[1] to btnSetRoomOwner2.
    EXPECT_EQ(Edit("edtRoomOwner1")->isEnabled(), may.Deputy[0]);
    EXPECT_EQ(Control<QPushButton>(&Form, "btnSetRoomOwner2")->isEnabled(), may.Deputy[1]);
    EXPECT_TRUE(Edit("edtRoomOwner4")->isEnabled());
    EXPECT_EQ(Edit("edtPwd")->isEnabled(), may.Password);
    EXPECT_EQ(Control<QPushButton>(&Form, "btnSetRoomName")->isEnabled(), may.RoomName);
  }
}

// The room window's commands.
class RoomManagementTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    W->Room.SetRoomName(QStringLiteral("快乐大厅"));
    W->Room.SetAllowRoomNotice(true);
  }
};

TEST_F(RoomManagementTest, OwnerButtonRefusesNonOwnersAndSavesThroughTheEngine) {
  W->Me.SetRole(30);
  Enter();
  Room->btnRoomOwnerSettingClick();
  ASSERT_EQ(Boxes.Shown().size(), 1);
  EXPECT_EQ(Boxes.Shown()[0].Text, QStringLiteral("您不是本房间房主，不能查看房间信息！"));
  EXPECT_EQ(Boxes.Shown()[0].Caption, QStringLiteral("提示"));
  EXPECT_EQ(Boxes.Shown()[0].Icon, TMsgIcon::Error);
  EXPECT_EQ(Room->RoomInfoForm(), nullptr);

  // Changing the record is enough: the click asks for the role anew, so no event has to tell the
  // window.
  W->Me.SetRole(50);
  W->Texts.SetNotice1(QStringLiteral("公告一"));
  Room->btnRoomOwnerSettingClick();
  TfrmRoomInfo* form = Room->RoomInfoForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  Control<QLineEdit>(form, "editRoomName")->setText(QStringLiteral("改名"));
  Control<QPushButton>(form, "btnOK")->click();
  // Settings changed, texts not. The texts are handed over all the same, which is why the notice
  // can be read from the saved record below.
  EXPECT_TRUE(W->Called("SaveRoomInfo 1 0"));
  EXPECT_EQ(W->SavedRoom.RoomName(), QStringLiteral("改名"));
  EXPECT_EQ(W->SavedTexts.Notice1(), QStringLiteral("公告一"));

  Room->btnRoomOwnerSettingClick();
  EXPECT_EQ(Room->RoomInfoForm(), form) << "made once";
}

TEST_F(RoomManagementTest, RoomNameEventRenamesTheTopBar) {
  Enter();
  Room->OnRoomName(kRoomID, gbk::encode(QStringLiteral("新的名字")).constData());
  // The bar shows the room's number in brackets before the name.
  EXPECT_EQ(Room->lblRoomName->text(), QStringLiteral("(5)新的名字"));
}

TEST_F(RoomManagementTest, TemporaryNoticeChecksRightsThenSends) {
  // One below the role that may send. The refusal is a line in the private pane, and the form,
  // which exists already, stays hidden.
  W->Me.SetRole(29);
  Enter();
  ASSERT_NE(Room->RoomNoticeForm(), nullptr) << "made when the window was first shown";
  Room->btnRoomNoticeClick();
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("您没有发送临时公告的权限。")));
  EXPECT_FALSE(Room->RoomNoticeForm()->isVisible());

  W->Me.SetRole(30);
  // With the role now sufficient, the room's own switch is what refuses.
  W->Room.SetAllowRoomNotice(false);
  Room->btnRoomNoticeClick();
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("本房间目前不允许发送临时公告。")));
  EXPECT_FALSE(Room->RoomNoticeForm()->isVisible());

  W->Me.SetRole(235);  // the site's staff pass a room that forbids notices
  Room->btnRoomNoticeClick();
  TfrmRoomNotice* form = Room->RoomNoticeForm();
  EXPECT_TRUE(form->isVisible());
  form->Input()->SetInputText(QStringLiteral("今晚八点有活动"));
  form->btnSendClick();
  ASSERT_EQ(W->CountOf("SendRoomNotice"), 1);
  EXPECT_TRUE(W->Calls.filter("SendRoomNotice").first().contains(QStringLiteral("今晚八点有活动")));
  EXPECT_TRUE(form->isVisible()) << "the form stays open";
  // The first send has emptied the input, so this second click finds nothing to send.
  form->btnSendClick();
  EXPECT_EQ(W->CountOf("SendRoomNotice"), 1) << "an empty input sends nothing";
}

TEST_F(RoomManagementTest, TooLongNoticesAreRefusedWithTheirBoxes) {
  // This role passes the checks for both kinds of notice, so the length is what refuses them.
  W->Me.SetRole(255);
  Enter();
  Room->btnRoomNoticeClick();
  // 801 letters are too many for a room notice, and 201 for a system notice further down. The two
  // refusals differ in caption and icon.
  Room->RoomNoticeForm()->Input()->SetInputText(QString(801, 'a'));
  Room->RoomNoticeForm()->btnSendClick();
  Room->frameChatView->miSendSystem->trigger();
  ASSERT_NE(Room->SystemNoticeForm(), nullptr);
  Room->SystemNoticeForm()->Input()->SetInputText(QString(201, 'b'));
  Room->SystemNoticeForm()->btnSendClick();
  ASSERT_EQ(Boxes.Shown().size(), 2);
  EXPECT_EQ(Boxes.Shown()[0].Text, QStringLiteral("您输入的字数超过最大字符限制！"));
  EXPECT_EQ(Boxes.Shown()[0].Caption, QStringLiteral("错误"));
  EXPECT_EQ(Boxes.Shown()[0].Icon, TMsgIcon::Error);
  EXPECT_EQ(Boxes.Shown()[1].Caption, QStringLiteral("提示"));
  EXPECT_EQ(Boxes.Shown()[1].Icon, TMsgIcon::Warning);
  EXPECT_EQ(W->CountOf("SendRoomNotice"), 0);
  EXPECT_EQ(W->CountOf("SendSystemNotice"), 0);
}

TEST_F(RoomManagementTest, SystemNoticeOnlyForStaffAndMarked) {
  // Just below the staff role: the menu item does nothing visible, and the form isn't even made.
  W->Me.SetRole(234);
  Enter();
  Room->frameChatView->miSendSystem->trigger();
  EXPECT_EQ(Room->SystemNoticeForm(), nullptr);

  W->Me.SetRole(235);
  Room->frameChatView->miSendSystem->trigger();
  TfrmSystemNotice* form = Room->SystemNoticeForm();
  ASSERT_NE(form, nullptr);
  form->Input()->SetInputText(QStringLiteral("系统维护"));
  form->btnSendClick();
  ASSERT_EQ(W->CountOf("SendSystemNotice"), 1);
  const QString sent = W->Calls.filter("SendSystemNotice").first();
  // The red heading is put in front of the typed text, so readers can tell the notice from chat.
  EXPECT_TRUE(sent.startsWith(QStringLiteral(
      "SendSystemNotice <FONT STYLE=\"FONT:bold 11pt 宋体; color: red\">【系统通知】：</FONT>")));
  EXPECT_TRUE(sent.contains(QStringLiteral("系统维护")));
}

TEST_F(RoomManagementTest, RebroadcastLinksSendTemporaryNotices) {
  W->Me.SetRole(30);
  Enter();
  // The link carries just a number. Nickname, role and VIP kind come from the engine's record, so
  // the user is put into the world and not into the window's list.
  TRoomUserInfo guest{};
  guest.SetNickName(QStringLiteral("小李"));
  guest.SetRole(1);
  guest.SetVipKind(100);
  W->Users[8001] = guest;
  // The scheme is matched without regard to case: "ZB:" works here as "zb:" does below.
  Room->LinkSelected("ZB:enterroom_8001");
  ASSERT_EQ(W->CountOf("SendRoomNotice"), 1);
  EXPECT_TRUE(W->Calls.filter("SendRoomNotice")
                  .first()
                  .contains(QStringLiteral("小李(8001)") + UserTitle(1, 100, 0) +
                            QStringLiteral("进入房间")));
  Room->LinkSelected("zb:enterroom_8002");  // nobody the engine knows
  EXPECT_EQ(W->CountOf("SendRoomNotice"), 1);
  Room->LinkSelected(QStringLiteral("zb:recvgift_小李收到了玫瑰"));
  ASSERT_EQ(W->CountOf("SendRoomNotice"), 2);
  EXPECT_TRUE(W->Calls.filter("SendRoomNotice").last().contains(QStringLiteral("小李收到了玫瑰")));
  // A gift line's own link: its words percent-encoded.
  Room->LinkSelected(QStringLiteral("zb:recvgift_A%20%26amp%3B%20B_%25"));
  ASSERT_EQ(W->CountOf("SendRoomNotice"), 3);
  EXPECT_TRUE(W->Calls.filter("SendRoomNotice").last().contains(QStringLiteral("A &amp; B_%")));

  W->Me.SetRole(29);
  Room->LinkSelected(QStringLiteral("zb:recvgift_again"));
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("您没有发送临时公告的权限，不能转播")));
  W->Me.SetRole(30);
  W->Room.SetAllowRoomNotice(false);
  Room->LinkSelected(QStringLiteral("zb:recvgift_again"));
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("本房间目前不允许发送临时公告，不能转播")));
  // Both refusals leave the count at three.
  EXPECT_EQ(W->CountOf("SendRoomNotice"), 3);
}

TEST_F(RoomManagementTest, UserDetailsShowTheUserOfTheList) {
  W->Me.SetRole(235);
  Enter();
  AddUser(8001, QStringLiteral("小李"), 30);
  // The event brings points, coins and the login address. Nickname, role and VIP kind are not in
  // it; they come from the list entry made above.
  Room->OnUserDetail(8001, 1200, 34000, 0x0100007F);
  TfrmUserInfo* form = Room->UserInfoForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->isModal());
  EXPECT_EQ(Control<QLineEdit>(form, "edtUserID")->text(), "8001");
  EXPECT_EQ(Control<QLineEdit>(form, "edtNickName")->text(), QStringLiteral("小李"));
  EXPECT_EQ(Control<QLineEdit>(form, "edtPoints")->text(), "1200");
  EXPECT_EQ(Control<QLineEdit>(form, "edtCoins")->text(), "34000");
  // The number is read from its lowest byte: 0x7F is 127 and 0x01 is the last part.
  EXPECT_EQ(Control<QLineEdit>(form, "edtLoginIP")->text(), "127.0.0.1");
  EXPECT_EQ(Control<QLineEdit>(form, "edtUserType")->text(), RoleName(30));
  EXPECT_EQ(Control<QLineEdit>(form, "edtUserLevel")->text(), VipKindName(100));
  // Hidden so that the next call can show that it doesn't open the form again.
  form->hide();

  // User 8002 was never added to the list, so there is no form, just a line in the private pane.
  Room->OnUserDetail(8002, 1, 2, 0);
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("对方不在房间里。")));
}

// Opens the personal settings of a user whose password is known to the test.
class MyInfoTest : public RoomTest {
 protected:
  TfrmMyInfoSet* OpenForm() {
    Enter();
    // Replaces the login digest given by Make() with that of "secret", since the form checks the
    // old password against it. It must come before the form is used.
    Room->SetLoginInfo(kRoomID, kOwnID, QString(), PasswordDigest("secret"), 10086, false);
    Room->btnModifyInfoClick();
    // Searched among the window's children. The check doesn't stop the helper, so the tests test
    // the result for null again.
    auto* form = Room->findChild<TfrmMyInfoSet*>();
    EXPECT_NE(form, nullptr);
    return form;
  }
  QLineEdit* Edit(QWidget* form, const char* name) { return Control<QLineEdit>(form, name); }
};

TEST_F(MyInfoTest, NicknameOrFaceAloneSendsNoNewDigest) {
  W->Me.SetFace(3);
  TfrmMyInfoSet* form = OpenForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isModal());
  EXPECT_EQ(Edit(form, "edtUserID")->text(), QString::number(kOwnID));
  EXPECT_EQ(Edit(form, "edtNickName")->text(), QStringLiteral("小王"));
  EXPECT_FALSE(Edit(form, "edtOldPwd")->isEnabled());
  Edit(form, "edtNickName")->setText(QStringLiteral("<小王>"));
  form->SetFace(7);
  Control<QPushButton>(form, "btnOK")->click();
  // The fields are login digest, nickname, new digest and face. The empty new digest leaves two
  // blanks before the 7, and the nickname arrives escaped.
  EXPECT_TRUE(
      W->Called(QStringLiteral("ChangeMyInfo %1 &lt;小王&gt;  7").arg(PasswordDigest("secret"))));
  EXPECT_EQ(Room->LoginInfo().LoginDigest, PasswordDigest("secret"));
}

TEST_F(MyInfoTest, RefusalsKeepTheFormAndEmptyThePasswords) {
  TfrmMyInfoSet* form = OpenForm();
  ASSERT_NE(form, nullptr);
  // Becomes null if a refusal frees the form, so the check further down can tell a living form
  // from a deleted one.
  QPointer<TfrmMyInfoSet> alive = form;
  // Blanks alone count as an empty nickname.
  Edit(form, "edtNickName")->setText("  ");
  Control<QPushButton>(form, "btnOK")->click();
  ASSERT_EQ(Boxes.Shown().size(), 1);
  EXPECT_EQ(Boxes.Shown()[0].Text, QStringLiteral("昵称不能为空"));
  EXPECT_EQ(Boxes.Shown()[0].Caption, QStringLiteral("错误"));

  Edit(form, "edtNickName")->setText(QStringLiteral("小王"));
  Control<QCheckBox>(form, "chkModifyPwd")->setChecked(true);
  EXPECT_TRUE(Edit(form, "edtOldPwd")->isEnabled());
  // The skin goes with the enabled state: "edit" while the password fields are open, nothing when
  // they are closed again below.
  EXPECT_EQ(Edit(form, "edtNewPwd")->property("skin").toString(), "edit");
  Edit(form, "edtOldPwd")->setText("wrong");
  Edit(form, "edtNewPwd")->setText("new1");
  Edit(form, "edtConfirmPwd")->setText("new1");
  Control<QPushButton>(form, "btnOK")->click();
  ASSERT_EQ(Boxes.Shown().size(), 2);
  EXPECT_EQ(Boxes.Shown()[1].Text, QStringLiteral("您输入的旧密码不正确，请重新输入"));
  EXPECT_EQ(Boxes.Shown()[1].Caption, QStringLiteral("密码修改错误"));
  // The refusal has emptied the password fields, so the next attempt types all three again.
  EXPECT_EQ(Edit(form, "edtNewPwd")->text(), QString());

  Edit(form, "edtOldPwd")->setText("secret");
  Edit(form, "edtNewPwd")->setText("new1");
  // The old password is right this time, so the mismatch of the two new ones is what refuses.
  Edit(form, "edtConfirmPwd")->setText("new2");
  Control<QPushButton>(form, "btnOK")->click();
  ASSERT_EQ(Boxes.Shown().size(), 3);
  EXPECT_EQ(Boxes.Shown()[2].Text, QStringLiteral("您两次输入的密码不一致，请重新输入。"));
  // Three refusals, and none of them reached the engine.
  EXPECT_EQ(W->CountOf("ChangeMyInfo"), 0);
  EXPECT_TRUE(alive && form->isVisible());

  Control<QCheckBox>(form, "chkModifyPwd")->setChecked(false);
  EXPECT_FALSE(Edit(form, "edtOldPwd")->isEnabled());
  EXPECT_EQ(Edit(form, "edtNewPwd")->property("skin").toString(), QString());
}

TEST_F(MyInfoTest, NewPasswordReplacesTheLoginDigest) {
  TfrmMyInfoSet* form = OpenForm();
  ASSERT_NE(form, nullptr);
  QStringList toldLobby;
  Room->SetOnLoginDigestChanged([&](const QString& digest) { toldLobby << digest; });
  Control<QCheckBox>(form, "chkModifyPwd")->setChecked(true);
  Edit(form, "edtOldPwd")->setText("secret");
  // Typed with blanks here and without them in the confirmation: both are trimmed before they are
  // compared and before the digest is made.
  Edit(form, "edtNewPwd")->setText(" fresh ");
  Edit(form, "edtConfirmPwd")->setText("fresh");
  Control<QPushButton>(form, "btnOK")->click();
  const QString digest = PasswordDigest("fresh");
  EXPECT_EQ(W->CountOf("ChangeMyInfo"), 1);
  EXPECT_TRUE(W->Calls.filter("ChangeMyInfo").first().contains(digest));
  EXPECT_EQ(Room->LoginInfo().LoginDigest, digest);
  // The lobby is told once, with the digest and not the password.
  EXPECT_EQ(toldLobby, QStringList{digest});
  // Emptied so that the count below sees just the entry made by Connect().
  W->Calls.clear();
  Room->Connect();
  ASSERT_EQ(W->CountOf("EnterRoom"), 1);
  EXPECT_TRUE(W->Calls.filter("EnterRoom").first().contains(digest)) << "reconnects with it";
}

TEST_F(RoomManagementTest, AboutBoxFromTheSystemMenuClosesOnAClick) {
  Enter();
  Room->SystemCommand(TfrmRoom::AboutCommand);
  TfrmAbout* about = nullptr;
  // The box is looked for among all top-level widgets of the program; being visible marks the one
  // just opened.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<TfrmAbout*>(top); box && box->isVisible()) about = box;
  }
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->size(), QSize(397, 74));
  EXPECT_TRUE(about->windowFlags().testFlag(Qt::FramelessWindowHint));
  auto* title = Control<QLabel>(about, "lblTitle");
  auto* notice = Control<QLabel>(about, "lblRights");
  EXPECT_EQ(title->text(), QStringLiteral("Velora视频聊天室"));
  EXPECT_EQ(notice->x() - (title->x() + title->width()), 20);
  // Title, gap of 20 and notice are centred as one block. Widths of 100 and 200 would put the
  // title at (397 - 320) / 2 = 38.
  EXPECT_EQ(title->x(), (397 - (title->width() + 20 + notice->width())) / 2);
  EXPECT_TRUE(testpaths::KeepPicture(about->grab().toImage(), "frmabout.png"));
  QPointer<TfrmAbout> alive = about;
  // The click lands on a label inside the box, not on the box itself, and must still close it.
  QTest::mouseClick(notice, Qt::LeftButton);
  // The box is freed through a deferred delete, which waits for its event to be delivered; without
  // this line it would still be alive.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull()) << "a click closes and frees it";
}

// Draws the forms for a person to look at. Beyond the size of the settings form, it checks that
// they open and that the pictures are kept.
TEST_F(RoomManagementTest, FormsAsTheyAreDrawn) {
  // The highest role used in these tests, so one window can open all the forms without a refusal.
  W->Me.SetRole(255);
  W->Room.SetGiftSpeed(66);
  W->Room.SetDeputyID(1, 10008);
  W->Texts.SetWelcome(QStringLiteral("欢迎来到快乐大厅！{style}font:bold 12pt 宋体;color:#ff0000"));
  W->Texts.SetNotice1(QStringLiteral("文明聊天，禁止刷屏。"));
  Enter();
  Room->btnRoomOwnerSettingClick();
  TfrmRoomInfo* info = Room->RoomInfoForm();
  ASSERT_NE(info, nullptr);
  auto* tabs = Control<QTabWidget>(info, "pcRoomManage");
  const char* names[] = {"tbActionManage", "tbWelcomeManage", "tbNotifyManage"};
  for (const char* name : names) {
    tabs->setCurrentWidget(Control<QWidget>(info, name));
    const QImage shot = info->grab().toImage();
    // The size must be the same whichever tab is shown.
    EXPECT_EQ(shot.size(), QSize(446, 350));
    EXPECT_TRUE(testpaths::KeepPicture(shot, QStringLiteral("frmroominfo_%1.png").arg(name)));
  }
  Room->btnRoomNoticeClick();
  Room->RoomNoticeForm()->Input()->SetInputText(QStringLiteral("今晚八点有活动"));
  EXPECT_TRUE(
      testpaths::KeepPicture(Room->RoomNoticeForm()->grab().toImage(), "frmroomnotice.png"));
  Room->frameChatView->miSendSystem->trigger();
  EXPECT_TRUE(
      testpaths::KeepPicture(Room->SystemNoticeForm()->grab().toImage(), "frmsystemnotice.png"));
  AddUser(8001, QStringLiteral("小李"), 30);
  Room->OnUserDetail(8001, 1200, 34000, 0x0100007F);
  EXPECT_TRUE(testpaths::KeepPicture(Room->UserInfoForm()->grab().toImage(), "frmuserinfo.png"));
  // The details form is modal; it is put away before the next modal form opens.
  Room->UserInfoForm()->hide();
  Room->btnModifyInfoClick();
  auto* myInfo = Room->findChild<TfrmMyInfoSet*>();
  ASSERT_NE(myInfo, nullptr);
  // Opens the password fields so that the picture shows them enabled.
  Control<QCheckBox>(myInfo, "chkModifyPwd")->setChecked(true);
  EXPECT_TRUE(testpaths::KeepPicture(myInfo->grab().toImage(), "frmmyinfoset.png"));
}

}  // namespace
