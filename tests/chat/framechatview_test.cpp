// The chat frame: its controls, the target box, sending and its handlers.
#include "chat/framechatview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

#include "app/gdorvane.h"
#include "app/skin.h"
#include "chat/chatedit.h"
#include "chat/chatlines.h"
#include "chat/framefont.h"
#include "chat/htmlchatview.h"
#include "chat/rollingtippanel.h"
#include "common/apppath.h"
#include "support/testpaths.h"

namespace {

// The box's fixed first entry, which stands for target id 0.
const QString kEveryone = QStringLiteral("大家");
// The input's font before a saved one is set. It also appears in the FONT tag around text sent
// from the input.
const QString kInputFont = QStringLiteral("font:10pt 宋体; color:#000000");

// Holds a shown frame built on the real program folder. Tests drive it through its controls or its
// methods, then look at three places: the target box, the OnSendChat signal, and the private view,
// where echoes and system messages appear.
class FrameChatViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the frame is built, so that the frame finds the program folder already
    // set.
    SetAppPath(testpaths::ProgramDir());
    FFrame = std::make_unique<TframeChatView>();
    FFrame->show();
    FFrame->hcvPublic->InitView();
    // Without an editing document nothing typed would arrive, so a test stops here instead of
    // failing later for an unclear reason.
    ASSERT_TRUE(FFrame->hceChat->HasEditingDocument());
  }
  void TearDown() override {
    // The frame goes first, while the program folder it was built with is still set.
    FFrame.reset();
    SetAppPath(QString());
  }

  // The entries in box order, which is also the order of TargetIDs(): entry n belongs to id n.
  QStringList BoxItems() const {
    QStringList items;
    for (int i = 0; i < FFrame->cbbNickNameTo->count(); ++i)
      items << FFrame->cbbNickNameTo->itemText(i);
    return items;
  }
  QString LastPrivateLine() const {
    const QStringList& lines = FFrame->hcvPrivate->PageLines();
    // An empty string for an empty view makes a comparison fail cleanly, where last() on an empty
    // list would be invalid.
    return lines.isEmpty() ? QString() : lines.last();
  }
  // Goes through real key and mouse events, so the text passes the input and gains its FONT tag.
  // Tests that call SendChat directly skip the input, and their text is sent without that tag.
  void TypeAndSend(const QString& text) {
    QTest::keyClicks(FFrame->hceChat->Editor(), text);
    QTest::mouseClick(FFrame->btnSendMsg, Qt::LeftButton);
  }
  static QStringList Captions(const QMenu* menu) {
    QStringList captions;
    for (const QAction* item : menu->actions()) captions << item->text();
    return captions;
  }

  std::unique_ptr<TframeChatView> FFrame;
};

TEST_F(FrameChatViewTest, ControlsAsTheFormGivesThem) {
  TframeChatView& f = *FFrame;
  // A second frame that is never shown gives the designed size, which no window system has had a
  // chance to change.
  EXPECT_EQ(TframeChatView().size(), QSize(575, 536));
  EXPECT_EQ(f.pnlTop->height(), 64);
  EXPECT_EQ(f.pnlTop->property("skin").toString(), "panel_scroll");
  EXPECT_EQ(f.RollingTipPanel->height(), 64);
  EXPECT_EQ(f.RollingTipPanel->property("skin").toString(), "panel_Luxury2");
  EXPECT_EQ(f.RollingTipPanel->parentWidget(), f.pnlCTop);
  EXPECT_EQ(f.hcvPublic->parentWidget(), f.pnlCTop);
  EXPECT_EQ(f.hcvPrivate->parentWidget(), f.pnlCBottom);
  EXPECT_EQ(f.pnlCBottom->height(), 80);
  EXPECT_EQ(f.pnlFont->height(), 26);
  EXPECT_EQ(f.pnlBottom->height(), 90);
  EXPECT_EQ(f.bsknpnlToolBar->height(), 27);
  EXPECT_GE(f.pnlCBottom->minimumHeight(), 60);
  EXPECT_EQ(f.hceChat->MaxLength(), 700);
  EXPECT_EQ(f.hceChat->FontStyle(), kInputFont);

  EXPECT_EQ(BoxItems(), QStringList{kEveryone});
  EXPECT_EQ(f.cbbNickNameTo->currentIndex(), 0);
  EXPECT_EQ(f.ckStealthily->text(), QStringLiteral("悄悄话"));
  EXPECT_FALSE(f.ckStealthily->isEnabled());
  EXPECT_EQ(f.ckScroll->text(), QStringLiteral("滚屏"));
  EXPECT_TRUE(f.ckScroll->isChecked());
  EXPECT_EQ(f.btnAutoReply->text(), QStringLiteral("自动回复"));
  // Tag 1 means that a click opens the reply menu; at 0 the click opens none.
  EXPECT_EQ(f.btnAutoReply->property("Tag").toInt(), 1);
  EXPECT_FALSE(f.FAutoReplyOn);

  // The toolbar from left to right.
  const std::pair<QWidget*, QString> toolbar[] = {
      {f.cbbNickNameTo, QString()},
      {f.ckStealthily, QString()},
      {f.btnSelectFont, QStringLiteral("字体")},
      {f.btnSelectEmotion, QStringLiteral("表情")},
      {f.btnVIPEmotion, QStringLiteral("彩字")},
      {f.btnLaba, QStringLiteral("小喇叭")},
      {f.btnRoomNotice, QStringLiteral("临时公告")},
      {f.btnMaskOffSet, QStringLiteral("屏蔽设置")},
      {f.btnClearScreen, QStringLiteral("清屏")},
      {f.btnShakeSomeBody, QStringLiteral("抖动")},
      {f.btnBet, QStringLiteral("骰子")},
      {f.btnFavorites, QStringLiteral("收藏房间")},
      {f.ckScroll, QString()},
      {f.btnAutoReply, QString()},
  };
  // Starts at -1 so that a first control at x = 0 still passes, then demands a strictly growing x.
  int left = -1;
  for (const auto& [control, hint] : toolbar) {
    EXPECT_GT(control->x(), left) << control->objectName().toStdString();
    left = control->x();
    // An empty hint in the table means that the tooltip is not checked for this control.
    if (!hint.isEmpty()) {
      EXPECT_EQ(control->toolTip(), hint);
    }
  }
  // QRect::right() is the last pixel inside the rectangle, so width - 3 leaves two free pixels at
  // the edge.
  EXPECT_EQ(f.btnAutoReply->geometry().right(), f.bsknpnlToolBar->width() - 3)
      << "the right end stays anchored to the right";
}

TEST_F(FrameChatViewTest, MenusAsTheFormGivesThem) {
  TframeChatView& f = *FFrame;
  EXPECT_EQ(Captions(f.popClear),
            QStringList({QStringLiteral("清除公聊信息"), QStringLiteral("清除私聊信息"),
                         QStringLiteral("禁止公屏滚动"), QStringLiteral("禁止私屏滚动")}));
  EXPECT_EQ(f.N1->objectName(), "N1");
  EXPECT_EQ(f.N5->objectName(), "N5");
  EXPECT_EQ(Captions(f.popNotify),
            QStringList({QStringLiteral("小喇叭"), QStringLiteral("系统公告")}));
  EXPECT_EQ(f.miLaba->objectName(), "miLaba");
  EXPECT_EQ(f.miSendSystem->objectName(), "miSendSystem");
  EXPECT_EQ(Captions(f.popIcoInfo),
            QStringList({QStringLiteral("图标说明"), QStringLiteral("我的权限"),
                         QStringLiteral("积分详情"), QStringLiteral("赠送详情")}));
}

TEST_F(FrameChatViewTest, PickingAPartnerTwiceKeepsOneEntryAndEnablesWhispering) {
  FFrame->SelectChatTarget(5, "Ann");
  // The partner is recognised by id, so the second call selects the entry already there instead of
  // adding one.
  FFrame->SelectChatTarget(5, "Ann");
  EXPECT_EQ(BoxItems(), QStringList({kEveryone, "Ann"}));
  EXPECT_EQ(FFrame->TargetIDs(), QStringList({"0", "5"}));
  EXPECT_EQ(FFrame->cbbNickNameTo->currentIndex(), 1);
  int id = 0;
  QString nick;
  FFrame->GetChatTarget(id, nick);
  EXPECT_EQ(id, 5);
  EXPECT_EQ(nick, "Ann");
  EXPECT_TRUE(FFrame->ckStealthily->isEnabled());

  // Id 0 is refused as a partner, whatever nickname comes with it, and the current target stays.
  FFrame->SelectChatTarget(0, "nobody");
  EXPECT_EQ(FFrame->TargetID(), 5);
  EXPECT_EQ(BoxItems().size(), 2);
}

TEST_F(FrameChatViewTest, AnUnnamedPartnerIsTargetedWithoutAnEntry) {
  // A nickname of blanks gives the box nothing to show, so it has no selected entry. The target
  // itself is still set, which means that the box alone does not tell who is addressed.
  FFrame->SelectChatTarget(9, "  ");
  EXPECT_EQ(BoxItems(), QStringList{kEveryone});
  EXPECT_EQ(FFrame->cbbNickNameTo->currentIndex(), -1);
  EXPECT_EQ(FFrame->TargetID(), 9);
  EXPECT_EQ(FFrame->TargetNick(), "  ");
  EXPECT_TRUE(FFrame->ckStealthily->isEnabled());
}

TEST_F(FrameChatViewTest, ChoosingEveryoneInTheBoxClearsAndDisablesTheWhisperBox) {
  FFrame->SelectChatTarget(5, "Ann");
  FFrame->ckStealthily->setChecked(true);
  FFrame->cbbNickNameTo->setCurrentIndex(0);
  // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user. The test
  // emits it to play that choice.
  emit FFrame->cbbNickNameTo->activated(0);
  EXPECT_EQ(FFrame->TargetID(), 0);
  EXPECT_EQ(FFrame->TargetNick(), kEveryone);
  EXPECT_FALSE(FFrame->ckStealthily->isChecked());
  EXPECT_FALSE(FFrame->ckStealthily->isEnabled());
}

TEST_F(FrameChatViewTest, RemovingTheSelectedPartnerReturnsToEveryone) {
  FFrame->SelectChatTarget(5, "Ann");
  FFrame->SelectChatTarget(7, "Bob");
  FFrame->ckStealthily->setChecked(true);
  // Removing the current target falls back to everyone, not to the neighbouring entry "Ann". The
  // whisper box is cleared as well, because whispering needs a person.
  FFrame->RemoveChatTarget(7);
  EXPECT_EQ(BoxItems(), QStringList({kEveryone, "Ann"}));
  EXPECT_EQ(FFrame->TargetIDs(), QStringList({"0", "5"}));
  EXPECT_EQ(FFrame->cbbNickNameTo->currentIndex(), 0);
  EXPECT_EQ(FFrame->TargetID(), 0);
  EXPECT_EQ(FFrame->TargetNick(), kEveryone);
  EXPECT_FALSE(FFrame->ckStealthily->isChecked());
  EXPECT_FALSE(FFrame->ckStealthily->isEnabled());

  // A partner who is not the target leaves only the list.
  FFrame->SelectChatTarget(7, "Bob");
  // "Ann" stands before "Bob", so Bob's position drops from 2 to 1. Selection and target have to
  // follow him and not the old position.
  FFrame->RemoveChatTarget(5);
  EXPECT_EQ(BoxItems(), QStringList({kEveryone, "Bob"}));
  EXPECT_EQ(FFrame->cbbNickNameTo->currentText(), "Bob");
  EXPECT_EQ(FFrame->TargetID(), 7);
  // Everyone never leaves.
  FFrame->RemoveChatTarget(0);
  EXPECT_EQ(BoxItems(), QStringList({kEveryone, "Bob"}));
}

TEST_F(FrameChatViewTest, RenamingChangesTheEntryAndTheTargetOnlyWhenSelected) {
  FFrame->SelectChatTarget(5, "Ann");
  FFrame->SelectChatTarget(7, "Bob");
  // The entry is renamed where it stands, so the order and the ids beside it are unchanged. "Bob"
  // is the target and keeps his name until his own id is renamed.
  FFrame->RenameChatTarget(5, "Anna");
  EXPECT_EQ(BoxItems(), QStringList({kEveryone, "Anna", "Bob"}));
  EXPECT_EQ(FFrame->TargetNick(), "Bob");
  FFrame->RenameChatTarget(7, "Bobby");
  EXPECT_EQ(FFrame->TargetNick(), "Bobby");
  EXPECT_EQ(FFrame->cbbNickNameTo->currentText(), "Bobby");
}

TEST_F(FrameChatViewTest, SendingToEveryoneEchoesWithPicturesAndSendsTheCodes) {
  // The tests read these arguments of the signal: 0 is the target's id, 1 the nickname, 2 whether
  // it is a whisper, and 4 the text.
  QSignalSpy sent(FFrame.get(), &TframeChatView::OnSendChat);
  TypeAndSend("\\e101");
  const QString html = "<FONT STYLE=\"" + kInputFont + "\">\\e101</FONT>";
  ASSERT_EQ(sent.count(), 1);
  EXPECT_EQ(sent[0][0].toInt(), 0);
  EXPECT_EQ(sent[0][1].toString(), kEveryone);
  EXPECT_FALSE(sent[0][2].toBool());
  EXPECT_FALSE(sent[0][3].toBool());
  // The code goes out as typed; only the echo turns it into a picture.
  EXPECT_EQ(sent[0][4].toString(), html);
  // The echo is the prefix, then the sent HTML with its codes expanded, then a closing <BR>.
  EXPECT_EQ(LastPrivateLine(), ChatEchoPrefix(0, kEveryone, false) + "<FONT STYLE=\"" + kInputFont +
                                   "\"><img src=\"" + AppPath() + "emotions/1.gif\"></FONT><BR>");
  EXPECT_TRUE(FFrame->hceChat->Editor()->toPlainText().isEmpty());
}

TEST_F(FrameChatViewTest, WhisperingToAPerson) {
  QSignalSpy sent(FFrame.get(), &TframeChatView::OnSendChat);
  FFrame->SelectChatTarget(5, "Ann");
  FFrame->ckStealthily->setChecked(true);
  FFrame->SendChat("hi");
  ASSERT_EQ(sent.count(), 1);
  EXPECT_EQ(sent[0][0].toInt(), 5);
  EXPECT_EQ(sent[0][1].toString(), "Ann");
  // The whisper flag comes from the check box at the time of sending and also picks the red prefix
  // of the echo.
  EXPECT_TRUE(sent[0][2].toBool());
  EXPECT_EQ(LastPrivateLine(), ChatEchoPrefix(5, "Ann", true) + "hi<BR>");

  FFrame->ckStealthily->setChecked(false);
  FFrame->SendChat("hey");
  EXPECT_FALSE(sent[1][2].toBool());
  EXPECT_EQ(LastPrivateLine(), ChatEchoPrefix(5, "Ann", false) + "hey<BR>");
}

TEST_F(FrameChatViewTest, WithoutATargetNothingIsSentAndTheUserIsTold) {
  QSignalSpy sent(FFrame.get(), &TframeChatView::OnSendChat);
  FFrame->SelectChatTarget(9, QString());
  FFrame->cbbNickNameTo->setCurrentIndex(-1);
  // No entry is selected and the user's choice reports -1, which leaves the frame with target id
  // -1.
  emit FFrame->cbbNickNameTo->activated(-1);
  // The rest of the test means nothing unless the frame really has no target.
  ASSERT_EQ(FFrame->TargetID(), -1);
  FFrame->SendChat("hi");
  EXPECT_EQ(sent.count(), 0);
  // The refusal appears as a system message in the private view, the same place where the echo
  // would have been.
  EXPECT_EQ(LastPrivateLine(), SystemMessageHtml(QStringLiteral("请选择聊天对象！")) + "<BR>");
}

TEST_F(FrameChatViewTest, FilterWordsShowInTheEchoButAreSentUnfiltered) {
  TgDorvane module;
  module.FilterList = QStringList{"darn"};
  // The frame reads the filter words through this global pointer.
  gDorvane = &module;
  QSignalSpy sent(FFrame.get(), &TframeChatView::OnSendChat);
  FFrame->SendChat("oh darn it");
  // Cleared before the checks, since an ASSERT that fails below would leave the test with the
  // pointer still aimed at the local module.
  gDorvane = nullptr;
  EXPECT_EQ(LastPrivateLine(), ChatEchoPrefix(0, kEveryone, false) + "oh *** it<BR>");
  ASSERT_EQ(sent.count(), 1);
  // Filtering works on the echo only, after the text to send has been set aside.
  EXPECT_EQ(sent[0][4].toString(), "oh darn it");
}

TEST_F(FrameChatViewTest, AnEmptySendShowsTheQuickPhrasesAndAPhrasePutsItsText) {
  QSignalSpy sent(FFrame.get(), &TframeChatView::OnSendChat);
  // Added after the frame was built, so the menu's handler has to serve entries that come later
  // and not just those present at the start.
  FFrame->popShortCutReply->addAction("see you");
  // The click returns while the menu is still open, so the menu does not block. With an empty
  // input the button offers phrases instead of sending.
  QTest::mouseClick(FFrame->btnSendMsg, Qt::LeftButton);
  EXPECT_EQ(sent.count(), 0);
  EXPECT_TRUE(FFrame->popShortCutReply->isVisible());
  FFrame->popShortCutReply->actions().at(0)->trigger();
  EXPECT_EQ(FFrame->hceChat->Editor()->toPlainText(), "see you");
}

TEST_F(FrameChatViewTest, ColourWordsAreSentWithoutEcho) {
  QSignalSpy sent(FFrame.get(), &TframeChatView::OnSendChat);
  FFrame->SelectChatTarget(5, "Ann");
  FFrame->ckStealthily->setChecked(true);
  // An empty colour word is ignored, which is why two calls give one signal.
  FFrame->SendColorWord(QString());
  FFrame->SendColorWord("\\ColorWord3");
  ASSERT_EQ(sent.count(), 1);
  EXPECT_EQ(sent[0][0].toInt(), 5);
  // The whisper box is checked, but a colour word goes out as open speech all the same. The box
  // does not decide here as it does in SendChat.
  EXPECT_FALSE(sent[0][2].toBool());
  EXPECT_EQ(sent[0][4].toString(), "\\ColorWord3");
  EXPECT_TRUE(FFrame->hcvPrivate->PageLines().isEmpty());
}

TEST_F(FrameChatViewTest, SavedFontGoesToThePickerAndTheInput) {
  QSignalSpy changed(FFrame.get(), &TframeChatView::OnChangeFont);
  FFrame->pnlFont->show();
  // The fields are name, size, colour, bold, italic and one more switch. The colour keeps red in
  // its low byte, so 255 becomes #ff0000.
  FFrame->SetChatFont("Arial,12,255,1,0,0");
  EXPECT_EQ(FFrame->hceChat->FontStyle(), "font:bold 12pt Arial; color:#ff0000");
  EXPECT_TRUE(FFrame->findChild<QToolButton*>("btnBold")->isChecked());
  EXPECT_TRUE(FFrame->pnlFont->isHidden());
  // A font set by the program is not reported back; OnChangeFont is for changes the user makes in
  // the picker.
  EXPECT_EQ(changed.count(), 0);

  FFrame->SetChatFont("broken");
  // Text that cannot be read as a font leaves the former one in place.
  EXPECT_EQ(FFrame->hceChat->FontStyle(), "font:bold 12pt Arial; color:#ff0000");

  QTest::mouseClick(FFrame->findChild<QToolButton*>("btnItalic"), Qt::LeftButton);
  ASSERT_EQ(changed.count(), 1);
  // The click changes the italic field alone, so the picker must have taken over the other values
  // of the saved font.
  EXPECT_EQ(changed[0][0].toString(), "Arial,12,255,1,1,0");
  EXPECT_EQ(FFrame->hceChat->FontStyle(), "font:bold italic 12pt Arial; color:#ff0000");
}

TEST_F(FrameChatViewTest, ScrollSwitches) {
  // This box rules both views at once, while the two menu entries below work on one view each.
  QTest::mouseClick(FFrame->ckScroll, Qt::LeftButton);
  EXPECT_FALSE(FFrame->hcvPublic->EnableScroll());
  EXPECT_FALSE(FFrame->hcvPrivate->EnableScroll());
  QTest::mouseClick(FFrame->ckScroll, Qt::LeftButton);
  EXPECT_TRUE(FFrame->hcvPublic->EnableScroll());

  FFrame->N3->trigger();
  // The entry's check mark is the reverse of the view's state: checked means that scrolling is
  // off.
  EXPECT_TRUE(FFrame->N3->isChecked());
  EXPECT_FALSE(FFrame->hcvPublic->EnableScroll());
  EXPECT_TRUE(FFrame->hcvPrivate->EnableScroll());
  FFrame->N3->trigger();
  EXPECT_TRUE(FFrame->hcvPublic->EnableScroll());
  FFrame->N5->trigger();
  EXPECT_FALSE(FFrame->hcvPrivate->EnableScroll());
}

TEST_F(FrameChatViewTest, ClearMenuEmptiesEachView) {
  FFrame->hcvPublic->AddMessage("public<BR>");
  // System messages go to the private view, so each view now holds one text.
  FFrame->ShowSystemMessage("private");
  QTest::mouseClick(FFrame->btnClearScreen, Qt::LeftButton);
  EXPECT_TRUE(FFrame->popClear->isVisible());
  FFrame->N2->trigger();
  EXPECT_TRUE(FFrame->hcvPrivate->PageText().trimmed().isEmpty());
  // Tested between the two clears, to show that emptying the private view leaves the public one
  // alone.
  EXPECT_FALSE(FFrame->hcvPublic->PageText().trimmed().isEmpty());
  FFrame->N1->trigger();
  EXPECT_TRUE(FFrame->hcvPublic->PageText().trimmed().isEmpty());
}

TEST_F(FrameChatViewTest, ToolbarButtonsOpenTheirMenus) {
  QTest::mouseClick(FFrame->btnLaba, Qt::LeftButton);
  EXPECT_TRUE(FFrame->popNotify->isVisible());
  // Each menu is hidden again so that the next click reaches its button and not an open popup.
  FFrame->popNotify->hide();
  QTest::mouseClick(FFrame->btnVIPEmotion, Qt::LeftButton);
  EXPECT_TRUE(FFrame->popColorWord->isVisible());
  FFrame->popColorWord->hide();
  QTest::mouseClick(FFrame->btnMaskOffSet, Qt::LeftButton);
  EXPECT_TRUE(FFrame->popMaskOffType->isVisible());
  EXPECT_EQ(FFrame->popMaskOffType->actions().size(), 12);
  FFrame->popMaskOffType->hide();

  FFrame->popAutoReply->addAction("away");
  // Tag 0 is the state SetAutoReply(true) leaves, in which the click must not open the menu.
  FFrame->btnAutoReply->setProperty("Tag", 0);
  QTest::mouseClick(FFrame->btnAutoReply, Qt::LeftButton);
  EXPECT_FALSE(FFrame->popAutoReply->isVisible());
  FFrame->btnAutoReply->setProperty("Tag", 1);
  QTest::mouseClick(FFrame->btnAutoReply, Qt::LeftButton);
  EXPECT_TRUE(FFrame->popAutoReply->isVisible());
  FFrame->popAutoReply->hide();

  // The panel's first state is taken as found; the test only asks that one click flips it and a
  // second restores it.
  const bool shown = !FFrame->pnlFont->isHidden();
  QTest::mouseClick(FFrame->btnSelectFont, Qt::LeftButton);
  EXPECT_EQ(FFrame->pnlFont->isHidden(), shown);
  QTest::mouseClick(FFrame->btnSelectFont, Qt::LeftButton);
  EXPECT_EQ(FFrame->pnlFont->isHidden(), !shown);
}

TEST_F(FrameChatViewTest, EnterInTheInputSendsThroughTheRoomsHandler) {
  // The room window connects the input's Enter to its send handler.
  QObject::connect(FFrame->hceChat, &THtmlChatEdit::OnEnterChat, FFrame.get(),
                   &TframeChatView::btnSendMsgClick);
  QSignalSpy sent(FFrame.get(), &TframeChatView::OnSendChat);
  QTest::keyClicks(FFrame->hceChat->Editor(), "a<b>");
  QTest::keyClick(FFrame->hceChat->Editor(), Qt::Key_Return);
  ASSERT_EQ(sent.count(), 1);
  // Typed brackets arrive escaped inside the FONT tag, so they are shown and not read as markup.
  EXPECT_EQ(sent[0][4].toString(), "<FONT STYLE=\"" + kInputFont + "\">a&lt;b&gt;</FONT>");
}

// The owner's handlers run instead of the frame's own; without them the
// frame's own run again.
TEST_F(FrameChatViewTest, OwnersHandlersComeBeforeTheFramesOwn) {
  QStringList ran;
  // The order of the handlers is send, colour words, automatic reply, and last the quick phrases,
  // which receives the chosen entry.
  FFrame->SetOwnerHandlers({[&] { ran << "send"; }, [&] { ran << "colour words"; },
                            [&] { ran << "reply"; },
                            [&](QAction* item) { ran << "phrase " + item->text(); }});
  FFrame->popAutoReply->addAction("away");
  QAction* phrase = FFrame->popShortCutReply->addAction("hello");
  QSignalSpy sent(FFrame.get(), &TframeChatView::OnSendChat);
  QTest::keyClicks(FFrame->hceChat->Editor(), "hi");
  QTest::mouseClick(FFrame->btnSendMsg, Qt::LeftButton);
  QTest::mouseClick(FFrame->btnVIPEmotion, Qt::LeftButton);
  QTest::mouseClick(FFrame->btnAutoReply, Qt::LeftButton);
  phrase->trigger();
  EXPECT_EQ(ran, QStringList({"send", "colour words", "reply", "phrase hello"}));
  // The send click ran the owner's handler alone, so nothing was sent and "hi" is still in the
  // input.
  EXPECT_EQ(sent.count(), 0);
  EXPECT_FALSE(FFrame->popColorWord->isVisible());
  EXPECT_FALSE(FFrame->popAutoReply->isVisible());

  // Empty handlers bring back the frame's own. It also drops the lambdas that refer to the local
  // list before that list is gone, as the frame lives on until TearDown.
  FFrame->SetOwnerHandlers({});
  QTest::mouseClick(FFrame->btnSendMsg, Qt::LeftButton);
  // What is sent now is the "hi" left over from the first click.
  EXPECT_EQ(sent.count(), 1);
  QTest::mouseClick(FFrame->btnVIPEmotion, Qt::LeftButton);
  EXPECT_TRUE(FFrame->popColorWord->isVisible());
  FFrame->popColorWord->hide();
}

TEST_F(FrameChatViewTest, TheAutomaticReplyShowsOnItsButton) {
  FFrame->SetAutoReply(true, QStringLiteral("稍后回来"));
  EXPECT_TRUE(FFrame->FAutoReplyOn);
  EXPECT_EQ(FFrame->FAutoReplyText, QStringLiteral("稍后回来"));
  EXPECT_TRUE(FFrame->AutoReplyActive());
  EXPECT_EQ(FFrame->btnAutoReply->text(), QStringLiteral("取消回复"));
  // Caption and Tag change together: the button now offers to cancel, and Tag 0 keeps its click
  // from opening the menu.
  EXPECT_EQ(FFrame->btnAutoReply->property("Tag").toInt(), 0);
  FFrame->SetAutoReply(false);
  EXPECT_FALSE(FFrame->FAutoReplyOn);
  EXPECT_FALSE(FFrame->AutoReplyActive());
  EXPECT_EQ(FFrame->btnAutoReply->text(), QStringLiteral("自动回复"));
  EXPECT_EQ(FFrame->btnAutoReply->property("Tag").toInt(), 1);
}

}  // namespace

namespace {

// The room window gives the frame less than its designed width, under the
// skin, whose tool buttons are wider than the toolkit's own.
TEST(FrameChatViewToolBarTest, NarrowFrameKeepsTheToolbarReadable) {
  TSkinData skin;
  ASSERT_TRUE(skin.LoadFromFile(testpaths::SourceDir() + "data/SkinRes/Default/skin1.skn"));
  ApplySkinToApplication(skin, *qApp);
  // Puts the plain look back in a destructor, so it also happens when an ASSERT leaves the test
  // early. The skin belongs to the whole application and would otherwise reach the tests that
  // follow.
  struct SkinReset {
    ~SkinReset() { ApplySkinToApplication(TSkinData(), *qApp); }
  } reset;

  // Starts at the full number of buttons, so the first width passes the comparison below. The
  // widths must run from wide to narrow for it to hold.
  qsizetype fittingWider = 10;
  for (const int width : {575, 514, 480, 420}) {
    SCOPED_TRACE(width);
    TframeChatView f;
    f.resize(width, 536);
    f.show();
    // Lets the pending resize and layout events run before positions are read.
    QCoreApplication::processEvents();
    // A minimum size could hold the frame wider than asked, and the checks for that width would
    // then prove nothing.
    ASSERT_EQ(f.width(), width);

    QList<QWidget*> shown;
    for (QWidget* control : f.bsknpnlToolBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (control->isVisible()) shown << control;
    // findChildren does not return the controls by position, so they are sorted by x to make list
    // neighbours the neighbours on screen.
    std::sort(shown.begin(), shown.end(),
              [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    for (qsizetype i = 0; i < shown.size(); ++i) {
      const QString name = shown[i]->objectName();
      EXPECT_TRUE(f.bsknpnlToolBar->rect().contains(shown[i]->geometry())) << name.toStdString();
      if (i > 0) {
        EXPECT_FALSE(shown[i - 1]->geometry().intersects(shown[i]->geometry()))
            << shown[i - 1]->objectName().toStdString() << " overlaps " << name.toStdString();
      }
    }
    for (const QWidget* whole :
         {static_cast<QWidget*>(f.cbbNickNameTo), static_cast<QWidget*>(f.ckStealthily),
          static_cast<QWidget*>(f.ckScroll), static_cast<QWidget*>(f.btnAutoReply)}) {
      EXPECT_TRUE(whole->isVisible()) << whole->objectName().toStdString();
      // A control narrower than its size hint would have its text cut off. These four must stay
      // whole at each width; only the buttons may give way.
      EXPECT_GE(whole->width(), whole->sizeHint().width()) << whole->objectName().toStdString();
    }

    // The buttons that do not fit are the last ones, offered in order in
    // the overflow menu, and its entries act as the buttons do.
    const QList<QToolButton*> tools = {
        f.btnSelectFont, f.btnSelectEmotion, f.btnVIPEmotion,    f.btnLaba, f.btnRoomNotice,
        f.btnMaskOffSet, f.btnClearScreen,   f.btnShakeSomeBody, f.btnBet,  f.btnFavorites};
    // Ends as the index of the first hidden button. If three buttons fit it is 3, and tools[3]
    // onwards must be hidden too, so there is no gap in the row.
    qsizetype fitting = 0;
    while (fitting < tools.size() && tools[fitting]->isVisible()) ++fitting;
    QStringList overflowed;
    for (qsizetype i = fitting; i < tools.size(); ++i) {
      EXPECT_FALSE(tools[i]->isVisible()) << tools[i]->objectName().toStdString();
      // The tooltips are collected because the overflow menu uses them as the texts of its
      // entries.
      overflowed << tools[i]->toolTip();
    }
    EXPECT_EQ(f.btnToolMore->isVisible(), !overflowed.isEmpty());
    // A narrower frame never shows more buttons than a wider one.
    EXPECT_LE(fitting, fittingWider);
    fittingWider = fitting;
    if (width == 575) {
      EXPECT_TRUE(overflowed.isEmpty()) << "the designed width holds every button";
    }
    // Makes sure that at least one width overflows, as the menu checks below are skipped when
    // every button fits.
    if (width == 420) {
      EXPECT_FALSE(overflowed.isEmpty());
    }
    if (width == 480 || width == 575) {
      const QString file = QCoreApplication::applicationDirPath() +
                           QStringLiteral("/framechatview-%1.png").arg(width);
      EXPECT_TRUE(f.grab().save(file));
    }
    if (overflowed.isEmpty()) continue;
    // The overflow button stands right of the last button that fits and left of the scroll box.
    EXPECT_GT(f.btnToolMore->x(), tools[fitting - 1]->x());
    EXPECT_LT(f.btnToolMore->x(), f.ckScroll->x());

    QTest::mouseClick(f.btnToolMore, Qt::LeftButton);
    ASSERT_TRUE(f.popToolMore->isVisible());
    QStringList entries;
    for (const QAction* item : f.popToolMore->actions()) entries << item->text();
    EXPECT_EQ(entries, overflowed);
    // The last tool is also the last entry of the menu. The button is hidden, yet choosing its
    // entry must still make it emit clicked once.
    QSignalSpy clicked(tools.last(), &QToolButton::clicked);
    f.popToolMore->actions().last()->trigger();
    f.popToolMore->close();
    EXPECT_EQ(clicked.count(), 1);
  }
}

// The frame as a user sees it in a busy room, saved to a picture for a
// look: a few hundred lines with emotions, running tickers, a filled input.
TEST(FrameChatViewPictureTest, BusyRoomRendersToAPicture) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString app = folder.path() + "/";
  const QString library = LibraryFileName("Dorvane");
  // The program folder moves to a temporary one below, so the library is linked into it to be
  // found there as well.
  ASSERT_TRUE(QFile::link(testpaths::ProgramDir() + library, app + library));
  // Small faces of our own; the pictures are read by their content.
  QDir().mkpath(app + "emotions");
  const QColor faces[] = {QColor(255, 200, 0), QColor(255, 120, 120), QColor(120, 200, 255)};
  const int faceCount = 3;
  for (int i = 0; i < faceCount; ++i) {
    QImage face(24, 24, QImage::Format_ARGB32);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(faces[i]);
    painter.setPen(Qt::darkGray);
    painter.drawEllipse(1, 1, 22, 22);
    painter.setBrush(Qt::black);
    painter.drawEllipse(7, 8, 3, 4);
    painter.drawEllipse(14, 8, 3, 4);
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: the arc starts at 200 degrees and runs 140 degrees
    // counter-clockwise through the bottom, which draws the smile.
    painter.drawArc(6, 8, 12, 10, 200 * 16, 140 * 16);
    // The painter has to let go of the image before the image is saved.
    painter.end();
    // Qt can read GIF but not write it, so PNG data is stored under the .gif name. The numbers 1
    // to 3 match the codes 101 to 103 used below.
    ASSERT_TRUE(face.save(app + QStringLiteral("emotions/%1.gif").arg(i + 1), "PNG"));
  }
  SetAppPath(app);
  {
    // Lives in its own block, so the frame is gone before the program folder is cleared and the
    // temporary folder deleted.
    TframeChatView frame;
    frame.resize(575, 536);
    frame.show();
    frame.hcvPublic->InitView();
    frame.SelectChatTarget(5, "Ann");
    for (int i = 1; i <= 300; ++i) {
      // The remainder runs from 0 to 2, so the codes cycle through the three faces drawn above.
      const QString code = QStringLiteral("\\e%1").arg(101 + i % faceCount);
      frame.hcvPublic->AddMessage(
          ColorWordLineHtml("Bob", "Ann", ExpandEmotionCodes(QString::number(i) + " " + code), 7,
                            i % 3 ? 5 : 0, 1, 100, 1, 100, -1, -1) +
          "<BR>");
    }
    for (int i = 1; i <= 40; ++i) frame.SendChat(QStringLiteral("hello %1 \\e102").arg(i));
    frame.ShowSystemMessage("welcome");
    frame.pnlTop->SetTip(SystemMessageHtml("top ticker running across the strip"));
    frame.RollingTipPanel->SetTip(ExpandEmotionCodes("<b>second ticker</b> \\e101"));
    // 8388608 is 128 * 65536, so the low byte that holds red is zero.
    frame.SetChatFont(QStringLiteral("宋体,10,8388608,1,0,0"));
    frame.pnlFont->show();
    // Stepped by hand, so the picture does not depend on how far a timer got.
    for (int i = 0; i < 120; ++i) frame.RollingTipPanel->Step();
    // No events are processed between this reading and the check, so a timer cannot slip in steps
    // of its own.
    const int start = frame.pnlTop->Offset();
    for (int i = 0; i < 60; ++i) frame.pnlTop->Step();
    // Each step lowers the offset by the same amount, and 60 steps are too few for the text to
    // start over.
    EXPECT_EQ(frame.pnlTop->Offset(), start - 60 * TRollingTipPanel::kStepPixels);
    QTest::keyClicks(frame.hceChat->Editor(), "typing a reply ");
    frame.hceChat->InsertPicture(app + "emotions/", "2.gif");
    // Handles the outstanding events first, so the picture shows the frame in its settled state.
    QCoreApplication::processEvents();

    // 300 lines were added, so the view must have dropped old ones along the way.
    EXPECT_LE(frame.hcvPublic->PageLines().size(), 155);
    const QPixmap picture = frame.grab();
    EXPECT_EQ(picture.size(), QSize(575, 536));
    // Beside the test program, so builds side by side do not share the file.
    const QString file = QCoreApplication::applicationDirPath() + "/framechatview.png";
    EXPECT_TRUE(picture.save(file));
    std::printf("frame picture: %s\n", qPrintable(file));
  }
  SetAppPath(QString());
}

}  // namespace
