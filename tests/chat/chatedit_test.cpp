// The chat input as the user types into it.
#include "chat/chatedit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <functional>

#include "app/messageboxrecorder.h"
#include "common/apppath.h"
#include "support/testpaths.h"

namespace {

const QString kChinese = QStringLiteral("提示");  // two characters, four GBK bytes

class ChatEditTest : public ::testing::Test {
 protected:
  // The path is set before the input is built because the input looks for its editor page from
  // there while it is constructed.
  void SetUp() override {
    SetAppPath(testpaths::ProgramDir());
    FInput = std::make_unique<THtmlChatEdit>();
    FInput->resize(300, 60);
    FInput->show();
    ASSERT_TRUE(FInput->HasEditingDocument()) << "the resource library's editor page is missing";
    Editor()->setFocus();
    FFaces = AppPath() + "emotions/";
  }
  void TearDown() override {
    // The input goes first, while the path it was built with is still set.
    FInput.reset();
    SetAppPath(QString());
  }

  QTextEdit* Editor() const { return FInput->Editor(); }
  void Type(const QString& text) { QTest::keyClicks(Editor(), text); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Editor(), key, modifiers);
  }
  QString Content() const { return Editor()->toPlainText(); }
  void RightClick() { QTest::mouseClick(Editor()->viewport(), Qt::RightButton); }
  // The index follows the menu order: 0 select all, 1 copy, 2 paste, 3 cut, 4 clear.
  QAction* Item(int index) const { return FInput->InputMenu()->actions().at(index); }

  std::unique_ptr<THtmlChatEdit> FInput;
  QString FFaces;
  TMessageBoxRecorder FBoxes;
  // Members are destroyed in reverse order, so the installation ends before the recorder it points
  // to. Swapping the two declarations would break that.
  TScopedMessageBoxes FScopedBoxes{FBoxes};
};

TEST_F(ChatEditTest, StartsWithTheDefaultFontAndLength) {
  EXPECT_EQ(FInput->FontStyle(), QStringLiteral("font:10pt 宋体; color:#000000"));
  EXPECT_EQ(FInput->MaxLength(), 1000);
  EXPECT_FALSE(Editor()->isReadOnly());
}

TEST_F(ChatEditTest, ReadingWrapsTheTextInTheFontAndEmptiesTheInput) {
  Type("a<b>");
  EXPECT_EQ(FInput->ReadChatInfo(),
            QStringLiteral("<FONT STYLE=\"font:10pt 宋体; color:#000000\">a&lt;b&gt;</FONT>"));
  EXPECT_EQ(Content(), QString());
  // The second read finds nothing, and an empty message is an empty string, without the
  // surrounding FONT tag.
  EXPECT_EQ(FInput->ReadChatInfo(), QString());

  // A read empties the input also when nothing is sent.
  Type("   ");
  EXPECT_EQ(FInput->ReadChatInfo(), QString());
  EXPECT_EQ(Content(), QString());
}

TEST_F(ChatEditTest, InsertedEmotionsReadBackAsCodesBetweenTheText) {
  Type("x");
  FInput->InsertPicture(FFaces, "5.gif");
  FInput->InsertPicture(FFaces, "12.gif");
  FInput->InsertPicture(AppPath() + "VIPEmotions/", "3.gif");
  Type("y");
  // The code is the file's number plus 100, so 5.gif gives 105 and 12.gif gives 112. Pictures from
  // the VIPEmotions folder are marked with a capital E.
  EXPECT_EQ(FInput->ReadChatText(), "x\\e105\\e112\\E103y");
}

TEST_F(ChatEditTest, CtrlEnterBreaksTheLineButTheMessageIsOneLine) {
  Type("one");
  for (int i = 0; i < 3; ++i) Key(Qt::Key_Return, Qt::ControlModifier);
  Type("two");
  // The breaks are line separators (U+2028) inside one paragraph. That matters because only the
  // first paragraph of the input is sent.
  EXPECT_EQ(Editor()->document()->blockCount(), 1);
  EXPECT_EQ(Editor()->document()->toRawText().count(QChar(0x2028)), 3);
  // Each of the three breaks becomes one blank; none is dropped or merged.
  EXPECT_EQ(FInput->ReadChatText(), "one   two");
}

TEST_F(ChatEditTest, EnterRaisesOnEnterChatOnlyForAMessageOfAcceptableLength) {
  // The spy is connected to the signal and so counts as a listener, without which Enter does
  // nothing.
  QSignalSpy entered(FInput.get(), &THtmlChatEdit::OnEnterChat);
  FInput->SetMaxLength(700);

  Type("   ");
  Key(Qt::Key_Return);
  // A message of blanks only is dropped without a signal, and no box is shown for it either.
  EXPECT_EQ(entered.count(), 0);
  EXPECT_EQ(Editor()->document()->blockCount(), 1) << "Enter reached the editor";

  FInput->SetInputText(kChinese.repeated(175) + kChinese.left(1));  // 351 characters, 702 bytes
  // The length is counted in GBK bytes: 175 * 2 + 1 = 351 characters of two bytes each make 702,
  // just over the limit of 700.
  EXPECT_EQ(FInput->InputLength(), 702);
  // Enter on the number pad is a key code of its own and must act like Return.
  Key(Qt::Key_Enter);
  EXPECT_EQ(entered.count(), 0);
  ASSERT_EQ(FBoxes.Shown().size(), 1);
  EXPECT_EQ(FBoxes.Shown()[0].Text, QStringLiteral("您输入的字数超过最大字符限制！"));
  EXPECT_EQ(FBoxes.Shown()[0].Caption, kChinese);
  EXPECT_EQ(FBoxes.Shown()[0].Icon, TMsgIcon::Warning);
  EXPECT_FALSE(Content().isEmpty()) << "a refused message stays in the input";

  FInput->SetInputText(kChinese.repeated(175));  // 700 bytes
  // Exactly 700 bytes is still allowed; the limit itself is part of the range.
  Key(Qt::Key_Return);
  EXPECT_EQ(entered.count(), 1);
  EXPECT_EQ(FBoxes.Shown().size(), 1);
}

TEST_F(ChatEditTest, EnterWithoutAListenerDoesNothing) {
  FInput->SetMaxLength(1);
  Type("long text");
  Key(Qt::Key_Return);
  // The text is 9 bytes against a limit of 1, yet no box appears, because the length is not even
  // checked when nobody listens. The text also stays in the input.
  EXPECT_TRUE(FBoxes.Shown().isEmpty());
  EXPECT_EQ(Content(), "long text");
}

TEST_F(ChatEditTest, ClipboardKeys) {
  Type("hello");
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Editor()->textCursor().selectedText(), "hello");
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "hello");
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Content(), QString());
  // Pasting twice shows that the cut text stays on the clipboard and that each paste goes in at
  // the cursor, after the one before.
  Key(Qt::Key_V, Qt::ControlModifier);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(FInput->ReadChatText(), "hellohello");
  Type("gone");
  Key(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(Content(), QString());
  Type("f");
  Key(Qt::Key_F, Qt::ControlModifier);
  // Ctrl+F must neither type a letter nor change the text.
  EXPECT_EQ(Content(), "f");
}

TEST_F(ChatEditTest, PasteTakesAtMost2048BytesAndNoTextStartingWithALineBreak) {
  QApplication::clipboard()->setText("\r\nsecond line");
  FInput->PasteText();
  EXPECT_EQ(Content(), QString());
  // A lone line feed at the start is refused just as a carriage return with line feed is.
  QApplication::clipboard()->setText("\nsecond line");
  FInput->PasteText();
  EXPECT_EQ(Content(), QString());

  QApplication::clipboard()->setText(kChinese.repeated(600));  // 2400 bytes
  FInput->PasteText();
  // Of 2400 bytes 2048 are kept; at four bytes a pair that is 512 whole pairs, so the cut does not
  // split a character.
  EXPECT_EQ(FInput->ReadChatText(), kChinese.repeated(512));
}

TEST_F(ChatEditTest, PastedTextIsTakenAsHtmlAndOnlyItsFirstParagraphIsSent) {
  QApplication::clipboard()->setText("first<p>second</p>");
  FInput->PasteText();
  EXPECT_EQ(FInput->ReadChatText(), "first");
}

TEST_F(ChatEditTest, DropsInsertOnlyTheirPlainText) {
  QMimeData data;
  data.setText("dropped");
  // The data offers the picture as HTML too. If that were used, the message would begin with an
  // emotion code.
  data.setHtml("<img src=\"" + FFaces + "1.gif\">dropped");
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // The events go to the viewport, since that is the part of a scrolling widget that lies under
  // the pointer.
  QApplication::sendEvent(Editor()->viewport(), &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Editor()->viewport(), &drop);
  EXPECT_EQ(FInput->ReadChatText(), "dropped");
}

TEST_F(ChatEditTest, InputMenuItemsAreEnabledByContentAndSelection) {
  const QStringList captions{"全选(Ctrl+A)", "复制(Ctrl+C)", "粘贴(Ctrl+V)", "剪切(Ctrl+X)",
                             "清除(Ctrl+Q)"};
  QStringList shown;
  for (QAction* item : FInput->InputMenu()->actions()) shown << item->text();
  EXPECT_EQ(shown, captions);

  const auto enabled = [this] {
    QList<bool> states;
    for (QAction* item : FInput->InputMenu()->actions()) states << item->isEnabled();
    return states;
  };
  const auto selectAll = [this] { Key(Qt::Key_A, Qt::ControlModifier); };
  // Select all and clear follow the text of the input, copy and cut the
  // text of the selection; pictures are no text.
  const struct {
    const char* what;
    std::function<void()> fill;
    // The states stand in menu order: select all, copy, paste, cut, clear. Paste is enabled in
    // every case.
    QList<bool> states;
  } cases[] = {
      {"empty", [] {}, {false, false, true, false, false}},
      {"text", [this] { Type("text"); }, {true, false, true, false, true}},
      {"text selected",
       [&] {
         Type("text");
         selectAll();
       },
       {true, true, true, true, true}},
      {"pictures only",
       [this] {
         FInput->InsertPicture(FFaces, "1.gif");
         FInput->InsertPicture(FFaces, "2.gif");
       },
       {false, false, true, false, false}},
      {"pictures and text selected",
       [&] {
         FInput->InsertPicture(FFaces, "1.gif");
         Type("x");
         selectAll();
       },
       {true, true, true, true, true}},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty input, otherwise the text of one case would enable items in
    // the next.
    FInput->ClearInput();
    c.fill();
    // The click opens the menu and brings its items up to date, so the states are read only
    // afterwards.
    RightClick();
    EXPECT_TRUE(FInput->InputMenu()->isVisible()) << c.what;
    EXPECT_EQ(enabled(), c.states) << c.what;
    FInput->InputMenu()->hide();
  }

  Type("gone");
  RightClick();
  Item(4)->trigger();
  EXPECT_EQ(Content(), QString());
  FInput->InputMenu()->hide();
}

TEST_F(ChatEditTest, NoMenuWhileAPictureIsSelected) {
  FInput->InsertPicture(FFaces, "1.gif");
  QTextCursor cursor(Editor()->document());
  cursor.setPosition(0);
  // A picture counts as one character in the document, so moving by one with the anchor kept
  // selects exactly the picture.
  cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  Editor()->setTextCursor(cursor);
  FInput->ShowInputMenu();
  EXPECT_FALSE(FInput->InputMenu()->isVisible());
}

TEST_F(ChatEditTest, FontStyleFollowsTheChosenFont) {
  const QString song = QStringLiteral("宋体");
  // The colour has red in its lowest byte, so 0xFF becomes #ff0000. The style text and the
  // editor's own font and palette must change together.
  FInput->SetInputFont(TFontStyle::Bold | TFontStyle::Italic | TFontStyle::Underline, song, 0xFF,
                       12);
  EXPECT_EQ(FInput->FontStyle(),
            QStringLiteral("font:bold italic 12pt 宋体; color:#ff0000; text-decoration:underline"));
  EXPECT_TRUE(Editor()->font().bold());
  EXPECT_TRUE(Editor()->font().italic());
  EXPECT_TRUE(Editor()->font().underline());
  EXPECT_EQ(Editor()->font().pointSize(), 12);
  EXPECT_EQ(Editor()->palette().color(QPalette::Text), QColor(Qt::red));

  // An empty style set takes bold and underline away again; styles are replaced, not added.
  FInput->SetInputFont({}, song, 0, 9);
  EXPECT_EQ(FInput->FontStyle(), QStringLiteral("font:9pt 宋体; color:#000000"));
  EXPECT_FALSE(Editor()->font().bold());
  EXPECT_FALSE(Editor()->font().underline());
}

TEST_F(ChatEditTest, SetInputTextReplacesTheContent) {
  Type("old");
  FInput->SetInputText("a<b>");
  EXPECT_EQ(Content(), "a<b>");
  // Plain text keeps its angle brackets as characters, while the HTML variant reads them as tags
  // and leaves only the word.
  FInput->SetInputHtml("<b>bold</b>");
  EXPECT_EQ(Content(), "bold");
}

TEST(ChatEditWithoutPageTest, WithoutTheResourceLibraryTheInputStaysEmpty) {
  QTemporaryDir empty;
  // The folder is empty, so no editor page can be found from this path.
  SetAppPath(empty.path());
  THtmlChatEdit input;
  QSignalSpy ready(&input, &THtmlChatEdit::OnNavigateComplete2);
  EXPECT_FALSE(input.HasEditingDocument());
  EXPECT_TRUE(input.Editor()->isReadOnly());
  input.InsertHtml("text");
  input.SetInputText("text");
  // Both inserts above must be ignored when there is no editing document, and the length is then
  // 0.
  EXPECT_EQ(input.InputLength(), 0);
  EXPECT_EQ(input.ReadChatInfo(), QString());
  input.SetInputFont(TFontStyle::Bold, "Arial", 0xFF, 12);
  // A font chosen without a page is not kept, so the default style is still reported.
  EXPECT_EQ(input.FontStyle(), QStringLiteral("font:10pt 宋体; color:#000000"));
  // The ready signal arrives through the event loop, so the events have to be processed before its
  // absence means anything.
  QCoreApplication::processEvents();
  EXPECT_EQ(ready.count(), 0);
  SetAppPath(QString());
}

TEST(ChatEditReadyTest, ReportsThePageOnceTheOwnerCanListen) {
  SetAppPath(testpaths::ProgramDir());
  THtmlChatEdit input;
  // The spy is connected only after the constructor has finished and still sees the signal, so the
  // signal must be delivered later, from the event loop, and not be emitted during construction.
  QSignalSpy ready(&input, &THtmlChatEdit::OnNavigateComplete2);
  QCoreApplication::processEvents();
  EXPECT_EQ(ready.count(), 1);
  SetAppPath(QString());
}

}  // namespace
