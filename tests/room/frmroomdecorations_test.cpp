// The room window's decorations: emotions and their member rule, colour
// words sent and shown, the loudspeaker button by role, quick phrases and
// automatic replies with their editor, the task-bar flash.
#include <QActionGroup>
#include <QListWidget>
#include <QRadioButton>
#include <QTextEdit>

#include "chat/frameemotion.h"
#include "chat/frmemotion.h"
#include "chat/frmlaba.h"
#include "chat/frmreplyedit.h"
#include "chat/reply.h"
#include "frmroomfixture.h"
#include "room/catalogues.h"

namespace {

// The program's catalogues over the program folder's data files.
class DecorationsTest : public RoomTest {
 protected:
  // Reply.dat is deleted before each test because the rooms build their reply menus from it; a
  // file left by an earlier test would change the menu sizes asserted below.
  void SetUp() override {
    RoomTest::SetUp();
    QFile::remove(AppPath() + "Reply.dat");
    FModule = std::make_unique<TgDorvane>(&TCatalogues::Create);
    gDorvane = FModule.get();
  }
  // The picker is shared by the program and outlives a room, so it is deleted here; if no test
  // opened it, the delete gets a null pointer and does nothing. The global gDorvane is cleared
  // before the module it points to is destroyed, so it never dangles.
  void TearDown() override {
    delete TfrmEmotion::Existing();
    RoomTest::TearDown();
    gDorvane = nullptr;
    FModule.reset();
    QFile::remove(AppPath() + "Reply.dat");
  }
  // Returns the editor's HTML, not its plain text, so that an inserted face can be found by its
  // picture path.
  QString Input() const { return Room->frameChatView->hceChat->Editor()->toHtml(); }
  // Calls holds one line of text per recorded engine call, the name followed by its arguments.
  // With none recorded the result is an empty string, since last() must not be called on an empty
  // list.
  QString LastCall() const { return W->Calls.isEmpty() ? QString() : W->Calls.last(); }

  // Owns the module; gDorvane only borrows the pointer.
  std::unique_ptr<TgDorvane> FModule;
};

// Group 1 is free for everyone, also when written with blanks around it; group 2 depends on the
// VIP kind. The fourth case shows that role 30 alone is not enough while the VIP kind is 100. Each
// case expects either the picture in the input or the notice, never both.
TEST_F(DecorationsTest, MemberEmotionsNeedAVipUser) {
  struct Case {
    const char* name;
    uint16_t role;
    uint16_t vip;
    const char* group;
    bool inserted;
  };
  for (const Case& c : {Case{"free face, guest", 1, 0, "1", true},
                        Case{"free face written with blanks", 1, 100, " 1 ", true},
                        Case{"member face, registered user", 1, 100, "2", false},
                        Case{"member face, role 30 but no VIP", 30, 100, "2", false},
                        Case{"member face, VIP", 30, 1010, "2", true}}) {
    W->Me.SetRole(c.role);
    W->Me.SetVipKind(c.vip);
    TfrmRoom* room = Enter();
    room->EmotionPicked("100.gif", c.group);
    EXPECT_EQ(Input().contains("emotions/100.gif"), c.inserted) << c.name;
    EXPECT_EQ(PrivateText().contains(QStringLiteral("您还不能发送会员表情")), !c.inserted)
        << c.name;
    // The room is deleted by hand so that the next case can enter a new one with its own role and
    // VIP kind. The close handler is taken off first, so this deletion cannot run it.
    Room->SetOnClosed({});
    delete Room.data();
  }
}

TEST_F(DecorationsTest, TheEmotionButtonOpensTheSharedPickerForTheInput) {
  TfrmRoom* room = Enter();
  room->frameChatView->btnSelectEmotion->click();
  TfrmEmotion* picker = TfrmEmotion::Existing();
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->isVisible());
  ASSERT_FALSE(picker->Frames().isEmpty());
  EXPECT_GT(picker->Frames()[0]->FaceCount(), 0);
  // The picker is the program's: a second opening uses it again.
  picker->close();
  room->frameChatView->btnSelectEmotion->click();
  EXPECT_EQ(TfrmEmotion::Existing(), picker);
}

TEST_F(DecorationsTest, ColourWordsFromTheMenuAndOnTheirLine) {
  W->Room.SetAllowColorWord(true);
  TfrmRoom* room = Enter();
  QMenu* menu = room->frameChatView->popColorWord;
  // An assertion that stops the test, because actions 0 and 2 are used below.
  ASSERT_GE(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("生日快乐"));
  room->btnVIPEmotionClick();
  menu->close();
  menu->actions()[2]->trigger();
  // Menu positions count from 0 and colour words from 1, so the action at index 2 sends
  // \ColorWord3. Receiver 0 with the name 大家 is the whole room.
  EXPECT_EQ(LastCall(), QStringLiteral("SendChatText 0 大家 0 0 \\ColorWord3"));
  // Without the room's leave nothing is sent.
  W->Room.SetAllowColorWord(false);
  // The number of calls is compared because LastCall() would still show the word sent before.
  const int calls = W->Calls.size();
  menu->actions()[0]->trigger();
  EXPECT_EQ(W->Calls.size(), calls);
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("本房间屏蔽了彩字功能。")));

  // A received word: its picture after the sender's link, in the public view.
  room->OnColorWord(gbk::encode(QStringLiteral("阿明")).constData(), "", "\\ColorWord2", 321, 0, 1,
                    100, 0, 0, -1, -1);
  // The picture is looked for in the page's markup, while names are checked in the visible text.
  // The receiver was passed as an empty name with id 0 and has to appear as 大家.
  const QString html = room->frameChatView->hcvPublic->PageLines().join(QString());
  EXPECT_TRUE(html.contains("ColorWord/cw2.gif")) << html.toStdString();
  EXPECT_TRUE(PublicText().contains(QStringLiteral("阿明(321)")));
  EXPECT_TRUE(PublicText().contains(QStringLiteral("对 大家")));
  // Numbers the catalogue does not have show nothing.
  const QString before = room->frameChatView->hcvPublic->PageLines().join(QString());
  // 99 is a number without an entry and x is no number at all; both must leave the page exactly as
  // it was.
  room->OnColorWord("x", "", "\\ColorWord99", 1, 0, 1, 100, 0, 0, -1, -1);
  room->OnColorWord("x", "", "\\ColorWordx", 1, 0, 1, 100, 0, 0, -1, -1);
  EXPECT_EQ(room->frameChatView->hcvPublic->PageLines().join(QString()), before);
}

TEST_F(DecorationsTest, TheLoudspeakerButtonByRole) {
  // Not VIP: the VIP-only notice, no form.
  W->Me.SetVipKind(100);
  TfrmRoom* room = Enter();
  room->frameChatView->btnLaba->click();
  EXPECT_EQ(room->LabaForm(), nullptr);
  EXPECT_TRUE(
      PrivateText().contains(QStringLiteral("注册用户暂时无法使用此功能，请升级成VIP用户！")));

  // A VIP: the form, made once; its send goes to the engine.
  W->Me.SetVipKind(1010);
  // The VIP kind changed while the same room stayed open, so the button has to look at it on each
  // click and not once on entry.
  room->frameChatView->btnLaba->click();
  TfrmLaba* laba = room->LabaForm();
  ASSERT_NE(laba, nullptr);
  EXPECT_TRUE(laba->isVisible());
  laba->close();
  room->frameChatView->btnLaba->click();
  // The same pointer after close() means that closing only hides the form.
  EXPECT_EQ(room->LabaForm(), laba);
  QCoreApplication::processEvents();
  laba->htmlchtdt->SetInputText("hi all");
  laba->btnOK->click();
  EXPECT_TRUE(LastCall().startsWith("SendLoudspeaker 0 <FONT STYLE=")) << LastCall().toStdString();
  EXPECT_TRUE(LastCall().contains("hi all"));

  // Lines reach the loudspeaker view.
  room->OnLoudspeaker(gbk::encode(QStringLiteral("【小喇叭】你好")).constData());
  EXPECT_TRUE(room->ChatHorn->PageText().contains(QStringLiteral("【小喇叭】你好")));
}

// Three neighbouring roles mark two limits: from 235 the system item is shown, and from 236 the
// button opens the menu instead of the loudspeaker form.
TEST_F(DecorationsTest, HighRolesGetTheNoticeMenu) {
  struct Case {
    uint16_t role;
    bool menu;
    bool systemItem;
  };
  for (const Case& c : {Case{234, false, false}, Case{235, false, true}, Case{236, true, true}}) {
    W->Me.SetRole(c.role);
    TfrmRoom* room = Enter();
    room->frameChatView->btnLaba->click();
    QMenu* notify = room->frameChatView->popNotify;
    EXPECT_EQ(notify->isVisible(), c.menu) << c.role;
    EXPECT_EQ(room->LabaForm() != nullptr, !c.menu) << c.role;
    // Called directly because for 234 and 235 the click does not open the menu, yet the item's
    // visibility must still be worked out for the role.
    room->popNotifyPopup();
    EXPECT_EQ(room->frameChatView->miSendSystem->isVisible(), c.systemItem) << c.role;
    notify->close();
    Room->SetOnClosed({});
    delete Room.data();
  }
}

TEST_F(DecorationsTest, QuickPhrasesAndTheirEditor) {
  TfrmRoom* room = Enter();
  Clock.Advance(20000);
  QMenu* menu = room->frameChatView->popShortCutReply;
  // Without Reply.dat: the ten everyday phrases, a separator, the editor.
  ASSERT_EQ(menu->actions().size(), 12);
  EXPECT_EQ(menu->actions().last()->text(), QStringLiteral("编辑回复..."));
  room->popShortCutReplyPopup();
  menu->actions()[0]->trigger();
  EXPECT_TRUE(LastCall().startsWith(QStringLiteral("SendChatText 0 大家 0 0 <FONT STYLE=")))
      << LastCall().toStdString();
  EXPECT_TRUE(LastCall().contains(QStringLiteral("大家好！")));

  // The editor adds a phrase with an emotion code; on OK the menu is new
  // and Reply.dat holds it.
  room->SetReplyEditRunner([](TfrmReplyEdit& editor) {
    // Replaces the question for the phrase's text, so no dialog waits for a user. It has to be set
    // before btnAdd is clicked, which asks for the text.
    editor.SetAskText([](const QString&) { return QStringLiteral("看我\\e103"); });
    editor.btnAdd->click();
    editor.btnConfirm->click();
    return true;
  });
  room->popShortCutReplyPopup();
  menu->actions().last()->trigger();
  // The twelve entries from before plus the new phrase.
  ASSERT_EQ(menu->actions().size(), 13);
  EXPECT_TRUE(QFile::exists(AppPath() + "Reply.dat"));
  Clock.Advance(1000);
  room->popShortCutReplyPopup();
  // The ten everyday phrases take indexes 0 to 9, so the added one is at 10, ahead of the
  // separator at 11 and the editor at 12.
  menu->actions()[10]->trigger();
  // The emotion code is sent as typed; for the private view only the words before it are checked.
  EXPECT_TRUE(LastCall().contains(QStringLiteral("看我\\e103"))) << LastCall().toStdString();
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("看我")));
}

TEST_F(DecorationsTest, AutomaticRepliesAnswerPrivateMessagesOnly) {
  TfrmRoom* room = Enter();
  room->SetReplyEditRunner([](TfrmReplyEdit& editor) {
    editor.SetAskText([](const QString&) { return QStringLiteral("我不在\\e101"); });
    editor.btnAdd->click();
    editor.btnConfirm->click();
    return true;
  });
  QMenu* menu = room->frameChatView->popAutoReply;
  ASSERT_EQ(menu->actions().size(), 2);  // no replies yet
  room->btnAutoReplyClick();
  menu->close();
  // The last entry opens the editor through the runner set above. The menu then holds the new
  // reply, the separator and the editor, which makes three.
  menu->actions().last()->trigger();
  ASSERT_EQ(menu->actions().size(), 3);
  room->btnAutoReplyClick();
  menu->close();
  menu->actions()[0]->trigger();
  EXPECT_EQ(room->frameChatView->btnAutoReply->text(), QStringLiteral("取消回复"));

  room->OnMessageToMe(88, gbk::encode(QStringLiteral("阿明")).constData(), 0);
  // The answer goes to the sender, id 88, and its last number is 1 where the public lines in the
  // other tests have 0.
  EXPECT_TRUE(LastCall().startsWith(QStringLiteral("SendChatText 88 阿明 0 1 <FONT STYLE=")))
      << LastCall().toStdString();
  EXPECT_TRUE(LastCall().endsWith(QStringLiteral("我不在\\e101</FONT>")));

  // Pressed again, the reply is off.
  room->btnAutoReplyClick();
  EXPECT_EQ(room->frameChatView->btnAutoReply->text(), QStringLiteral("自动回复"));
  const int calls = W->Calls.size();
  room->OnMessageToMe(88, "x", 0);
  EXPECT_EQ(W->Calls.size(), calls);
  // Switching off also takes the check mark from the chosen reply, so the menu and the button
  // agree.
  EXPECT_FALSE(menu->actions()[0]->isChecked());
}

// Fills each view with sample lines and keeps a picture for looking at by eye; the only thing
// checked is that the picture could be kept.
TEST_F(DecorationsTest, Look) {
  W->Room.SetAllowColorWord(true);
  TfrmRoom* room = Enter();
  room->resize(1000, 700);
  // Unlike the earlier colour word, this one is addressed to the user's own id, with a receiver
  // name given.
  room->OnColorWord(gbk::encode(QStringLiteral("阿明")).constData(),
                    gbk::encode(QStringLiteral("小王")).constData(), "\\ColorWord1", 321, kOwnID, 1,
                    1070, 30, 1010, -1, -1);
  room->OnLoudspeaker(
      gbk::encode(QStringLiteral("<FONT class=\"nickrgb\">阿明(321)</FONT>：周末一起唱歌！"))
          .constData());
  room->OnTicker(gbk::encode(QStringLiteral("<b>系统公告：</b>欢迎来到欢乐大厅")).constData(), 0);
  room->OnRoomNote(gbk::encode(QStringLiteral("本房间今晚八点有歌会")).constData());
  room->EmotionPicked("5.gif", "1");
  EXPECT_TRUE(testpaths::KeepPicture(room->grab().toImage(), "room_decorations.png"));
}

}  // namespace

namespace {

TEST_F(DecorationsTest, AnEmptyAutomaticReplyAnswersNothing) {
  QFile file(AppPath() + "Reply.dat");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Entry 1 has no text and entry 2 says busy. The file is written and closed before Enter(), as
  // the room fills its menu from it on entry.
  file.write("[Auto]\r\n1=\r\n2=busy\r\n");
  file.close();
  TfrmRoom* room = Enter();
  QMenu* menu = room->frameChatView->popAutoReply;
  // The empty reply still gets its own entry: two replies, the separator and the editor.
  ASSERT_EQ(menu->actions().size(), 4);
  room->btnAutoReplyClick();
  menu->close();
  menu->actions()[0]->trigger();
  // The reply counts as on even though its text is empty, so the silence checked next comes from
  // the empty text and not from a reply that was never switched on.
  EXPECT_TRUE(room->frameChatView->FAutoReplyOn);
  const int calls = W->Calls.size();
  room->OnMessageToMe(88, "x", 0);
  EXPECT_EQ(W->Calls.size(), calls);
  // Another reply of the group takes its place.
  menu->actions()[1]->trigger();
  // The choice is exclusive and can be changed while replies are on, without switching them off
  // first.
  EXPECT_FALSE(menu->actions()[0]->isChecked());
  room->OnMessageToMe(88, "x", 0);
  EXPECT_TRUE(LastCall().endsWith(">busy</FONT>")) << LastCall().toStdString();
}

}  // namespace
