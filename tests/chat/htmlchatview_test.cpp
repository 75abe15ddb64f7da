/*
 * Feeds HTML lines to a chat view and checks what it keeps, shows and reports. Lines go in through
 * AddMessage and are read back as text, as stored HTML, through the QTextBrowser or as grabbed
 * pixels. The base fixture builds a temporary program folder and points the program-wide
 * application path at it; InitView then reads the template page from there, and it has to run
 * before the first AddMessage, since lines without a page are dropped. A second fixture adds a
 * shown view for menus, keys and clicks, which need laid-out text.
 */
#include "chat/htmlchatview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include "app/resdll.h"
#include "common/apppath.h"
#include "common/gbk.h"
#include "support/testpaths.h"

namespace {

// A GIF of solid frames, one palette entry each, written with 9-bit codes
// and a clear code often enough that the code size never grows.
QByteArray MakeGif(const QList<QColor>& frames, int width, int height, int delayCs) {
  QByteArray gif("GIF89a");
  // GIF numbers of two bytes are stored with the low byte first.
  auto word = [&gif](int v) {
    gif.append(char(v & 0xFF));
    gif.append(char((v >> 8) & 0xFF));
  };
  word(width);
  word(height);
  gif.append(char(0xF7)).append(char(0)).append(char(0));
  // The table has 256 entries whatever the number of frames. Entry f is the colour of frame f and
  // the rest are black, so at most 256 frames can be told apart.
  for (int i = 0; i < 256; ++i) {
    const QColor c = i < frames.size() ? frames[i] : QColor(Qt::black);
    gif.append(char(c.red())).append(char(c.green())).append(char(c.blue()));
  }
  // The length is given because the literal contains zero bytes; without it, append would stop at
  // the first one. This block makes the animation repeat, so a test can wait for a colour to come
  // round again.
  gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  for (int f = 0; f < frames.size(); ++f) {
    gif.append("\x21\xF9\x04\x00", 4);
    word(delayCs);
    gif.append(char(0)).append(char(0));
    gif.append(char(0x2C));
    word(0);
    word(0);
    word(width);
    word(height);
    gif.append(char(0));
    gif.append(char(8));  // minimum code size
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    // Packs 9-bit codes with the lowest bits first and hands out full bytes, leaving fewer than 8
    // bits waiting. The code 256 gives the byte 0 and leaves one bit set; a following 0 then gives
    // the byte 1 and leaves two bits.
    auto put = [&](int code) {
      bits |= quint32(code) << count;
      count += 9;
      while (count >= 8) {
        data.append(char(bits & 0xFF));
        bits >>= 8;
        count -= 8;
      }
    };
    put(256);
    for (int p = 0; p < width * height; ++p) {
      // A decoder adds about one table entry for each code, starting at 258, and widens its codes
      // once it reaches 512. Clearing every 200 pixels keeps the table below 460, so 9 bits stay
      // right throughout.
      if (p > 0 && p % 200 == 0) put(256);
      put(f);
    }
    // 257 ends the picture. The bits still waiting are then written as one last byte, padded with
    // zeros.
    put(257);
    if (count > 0) data.append(char(bits & 0xFF));
    // The length of a block is a single byte, so data is cut at 255. A frame of 20 by 20 pixels
    // takes 403 codes, or 454 bytes, and becomes blocks of 255 and 199. An empty block ends the
    // list.
    for (int at = 0; at < data.size(); at += 255) {
      const QByteArray block = data.mid(at, 255);
      gif.append(char(block.size())).append(block);
    }
    gif.append(char(0));
  }
  gif.append(char(0x3B));
  return gif;
}

// Creates the folders of the path when needed. A failed ASSERT_TRUE leaves only this function, but
// it still marks the test as failed.
void WriteFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(data);
}

// A program folder of the test's own: the resource library of the build,
// and emotion pictures made here.
class ChatViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FFolder.isValid());
    // The closing slash matters, as paths are made by simply appending a name to the folder.
    FApp = QDir(FFolder.path()).absolutePath() + "/";
    const QString library = LibraryFileName("Dorvane");
    QFile::link(testpaths::ProgramDir() + library, FApp + library);
    // Picture 1 has two frames that change every 20 milliseconds, picture 2 has a single frame.
    // The tests use them as the moving and the still emotion.
    WriteFile(FApp + "emotions/1.gif", MakeGif({Qt::red, Qt::blue}, 20, 20, 2));
    WriteFile(FApp + "emotions/2.gif", MakeGif({Qt::green}, 20, 20, 10));
    SetAppPath(FApp);
  }
  // The path is shared by the whole program, so it must not go on pointing at a folder that is
  // about to be removed.
  void TearDown() override { SetAppPath(QString()); }

  QString Emotion(int n) const {
    return QStringLiteral("<img src=\"%1emotions/%2.gif\">").arg(FApp).arg(n);
  }

  QTemporaryDir FFolder;
  QString FApp;
};

// Empty parts are skipped, so the break that ends each message does not count as a line.
QStringList ShownLines(const THtmlChatView& view) {
  return view.PageText().split(QChar('\n'), Qt::SkipEmptyParts);
}

QStringList Numbered(int first, int last) {
  QStringList lines;
  for (int n = first; n <= last; ++n) lines << QStringLiteral("line %1").arg(n);
  return lines;
}

void AddNumbered(THtmlChatView& view, int first, int last) {
  for (int n = first; n <= last; ++n) view.AddMessage(QStringLiteral("line %1<BR>").arg(n));
}

// The middle of the first occurrence of a text on the page, in the
// coordinates of the page's viewport.
QPoint PointOf(THtmlChatView& view, const QString& text) {
  QTextCursor found = view.Browser()->document()->find(text);
  EXPECT_FALSE(found.isNull()) << text.toStdString();
  QTextCursor middle(view.Browser()->document());
  // The middle of the text is used because a point at its edge could fall on the character next to
  // it and miss the link.
  middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
  return view.Browser()->cursorRect(middle).center();
}

TEST_F(ChatViewTest, TrimsAfter150LinesAndPutsBackTheLastFive) {
  const struct {
    int lines;
    int first;
  } cases[] = {{150, 1}, {151, 146}, {152, 146}, {300, 146}, {301, 296}, {451, 446}};
  for (const auto& c : cases) {
    THtmlChatView view;
    view.InitView();
    AddNumbered(view, 1, c.lines);
    EXPECT_EQ(ShownLines(view), Numbered(c.first, c.lines)) << c.lines << " lines";
    EXPECT_EQ(view.PageLines().size(), c.lines - c.first + 1);
  }
}

TEST_F(ChatViewTest, ClearingByTheMenuKeepsTheCounterAndTheKeptLines) {
  THtmlChatView view;
  view.InitView();
  AddNumbered(view, 1, 148);
  // Triggering the action works without opening the menu first.
  view.TextMenu()->findChild<QAction*>("MIClear")->trigger();
  EXPECT_TRUE(ShownLines(view).isEmpty());
  EXPECT_EQ(view.LineCount(), 148);
  AddNumbered(view, 149, 150);
  EXPECT_EQ(ShownLines(view), Numbered(149, 150));
  // The next trim brings back the five most recent lines, cleared or not.
  AddNumbered(view, 151, 151);
  EXPECT_EQ(ShownLines(view), Numbered(146, 151));
}

TEST_F(ChatViewTest, WithoutAPageLinesAreDropped) {
  THtmlChatView view;
  view.AddMessage("early<BR>");
  // The early line is neither counted nor kept, so InitView has nothing to show later.
  EXPECT_EQ(view.LineCount(), 0);
  EXPECT_EQ(view.KeptLines().Count(), 0);
  view.InitView();
  view.AddMessage("later<BR>");
  EXPECT_EQ(ShownLines(view), QStringList{"later"});
}

// What the template says "nickrgb" and "red" look like.
QColor TemplateColour(const QString& styleClass) {
  TResDLL library(AppPath() + LibraryFileName("Dorvane"));
  const QString page = QString::fromUtf8(library.ReadResource("template", "html"));
  // The class name must follow a dot and be followed by the brace, so "red" does not match a
  // longer name. The second capture is the six-digit colour. Reading it from the template lets the
  // colours change there without touching the tests.
  const QRegularExpression rule("(^|[\\s}])\\." + styleClass +
                                "\\s*\\{[^}]*color\\s*:\\s*(#[0-9A-Fa-f]{6})");
  const QRegularExpressionMatch match = rule.match(page);
  return match.hasMatch() ? QColor(match.captured(2)) : QColor();
}

QColor ColourOf(THtmlChatView& view, const QString& text) {
  QTextCursor cursor = view.Browser()->document()->find(text);
  // A cursor without a selection reports the format of the character before it, so it is put at
  // the end of the text found.
  cursor.setPosition(cursor.selectionEnd());
  return cursor.charFormat().foreground().color();
}

TEST_F(ChatViewTest, LinesAreStyledByTheTemplatesClasses) {
  const QColor nick = TemplateColour("nickrgb");
  const QColor red = TemplateColour("red");
  ASSERT_TRUE(nick.isValid() && red.isValid()) << "the template page names both classes";
  THtmlChatView view;
  view.InitView();
  view.AddMessage(
      "<FONT class=\"nickrgb\">您 对 大家 说:</FONT> plain<BR>"
      "<FONT class=\"red\">您 对 </FONT><a href=\"id:5:Ann\" class=\"red\">Ann(5)</a><BR>");
  EXPECT_EQ(ColourOf(view, "大家"), nick);
  // The search starts at the top, so this finds the words in the first line, not the same words in
  // the red one.
  EXPECT_EQ(ColourOf(view, "您 对 "), nick);
  EXPECT_EQ(ColourOf(view, "Ann(5)"), red);
  EXPECT_NE(ColourOf(view, "plain"), nick);
}

TEST_F(ChatViewTest, WithoutTheResourceLibraryLinesStillShowOnABlankPage) {
  // Must come before InitView, which reads the template. The view then has no style rules, but it
  // still has a page and takes lines.
  QFile::remove(FApp + LibraryFileName("Dorvane"));
  THtmlChatView view;
  view.InitView();
  EXPECT_TRUE(view.HasPage());
  view.AddMessage("<FONT class=\"nickrgb\">x</FONT><BR>");
  EXPECT_EQ(ShownLines(view), QStringList{"x"});
  EXPECT_TRUE(view.Browser()->document()->defaultStyleSheet().isEmpty());
}

TEST_F(ChatViewTest, ScrollsToTheNewestLineUnlessScrollingIsOff) {
  THtmlChatView view;
  // A low window makes 40 lines overflow, so there is something to scroll. All 60 lines stay below
  // the trim at 151, which would disturb the scroll positions.
  view.resize(300, 120);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.InitView();
  QScrollBar* bar = view.Browser()->verticalScrollBar();
  AddNumbered(view, 1, 40);
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());

  view.SetEnableScroll(false);
  bar->setValue(10);
  const int maximum = bar->maximum();
  AddNumbered(view, 41, 60);
  // The page has grown, which proves that lines still arrive while the position stays where it was
  // put.
  EXPECT_GT(bar->maximum(), maximum);
  EXPECT_EQ(bar->value(), 10);
}

class ChatViewMenuTest : public ChatViewTest {
 protected:
  void SetUp() override {
    // The base comes first because InitView needs the program folder and the path it sets.
    // TearDown goes the other way round and drops the view before the path.
    ChatViewTest::SetUp();
    FView = std::make_unique<THtmlChatView>();
    FView->resize(500, 300);
    FView->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FView.get()));
    FView->InitView();
  }
  void TearDown() override {
    FView.reset();
    ChatViewTest::TearDown();
  }
  void RightClick(const QString& text) {
    // Both menus are hidden first, so whatever is visible afterwards was opened by this call. An
    // empty text means a point near the corner, for pages without a word to aim at.
    FView->TextMenu()->hide();
    FView->UserMenu()->hide();
    const QPoint at = text.isEmpty() ? QPoint(5, 5) : PointOf(*FView, text);
    FView->ShowContextMenu(at, FView->Browser()->viewport()->mapToGlobal(at));
  }
  QAction* Item(QMenu* menu, const char* name) { return menu->findChild<QAction*>(name); }

  std::unique_ptr<THtmlChatView> FView;
};

TEST_F(ChatViewMenuTest, ANicknameLinkShowsTheUserMenuWithWhatTheLinkSays) {
  FView->AddMessage(
      "<a href=\"id:12ab:Tom\">AAA</a> <a href=\"id:7:Tom Lee\">BBB</a> <a href=\"id:5\">CCC</a> "
      "<a href=\"id:42:小明\">DDD</a> <a href=\"rm:agree_5\">EEE</a> FFF<BR>");
  // The rows build on each other, because ID and nickname last until another link replaces them.
  // "12ab" is no number and gives 0; "Tom Lee" is cut at the blank. The link of CCC changes the ID
  // to 5 but leaves the nickname of DDD, and the last two rows change neither.
  const struct {
    const char* text;
    bool userMenu;
    bool textMenu;
    int id;
    QString nick;
  } cases[] = {
      {"AAA", true, false, 0, "Tom"},
      {"BBB", true, false, 7, "Tom"},
      {"DDD", true, false, 42, "小明"},
      {"CCC", false, false, 5, "小明"},  // no nickname: no menu, the ID is taken
      {"EEE", false, true, 5, "小明"},   // another kind of link: the text menu
      {"FFF", false, true, 5, "小明"},
  };
  for (const auto& c : cases) {
    RightClick(c.text);
    EXPECT_EQ(FView->UserMenu()->isVisible(), c.userMenu) << c.text;
    EXPECT_EQ(FView->TextMenu()->isVisible(), c.textMenu) << c.text;
    EXPECT_EQ(FView->SelectedID(), c.id) << c.text;
    EXPECT_EQ(FView->SelectedNick(), c.nick) << c.text;
  }
}

TEST_F(ChatViewMenuTest, TheUserMenuCopiesAndReportsTheLinksUser) {
  QStringList captions;
  for (QAction* action : FView->UserMenu()->actions())
    captions << (action->isSeparator() ? "-" : action->text());
  EXPECT_EQ(captions,
            QStringList({"复制昵称", "复制ID", "-", "选中赠送用户", "选中聊天对象", "用户定位"}));

  FView->AddMessage("<a href=\"id:77:小红\">小红(77)</a><BR>");
  RightClick("小红");
  ASSERT_TRUE(FView->UserMenu()->isVisible());
  Item(FView->UserMenu(), "MICopyName")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "小红");
  Item(FView->UserMenu(), "MICopyID")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), "77");

  QSignalSpy gift(FView.get(), &THtmlChatView::OnSelectToGift);
  QSignalSpy chat(FView.get(), &THtmlChatView::OnSelectToChat);
  QSignalSpy locate(FView.get(), &THtmlChatView::OnFindinUserList);
  Item(FView->UserMenu(), "MISelectToGift")->trigger();
  Item(FView->UserMenu(), "MISelectToChat")->trigger();
  Item(FView->UserMenu(), "MIFindInUserlist")->trigger();
  // The three entries send different signals with the same content: the ID first, then the
  // nickname of the link that was clicked.
  for (QSignalSpy* spy : {&gift, &chat, &locate}) {
    ASSERT_EQ(spy->size(), 1);
    EXPECT_EQ(spy->at(0).at(0).toInt(), 77);
    EXPECT_EQ(spy->at(0).at(1).toString(), "小红");
  }
}

TEST_F(ChatViewMenuTest, TheTextMenuIsEnabledByThePagesTextAndTheSelection) {
  QMenu* menu = FView->TextMenu();
  QStringList captions;
  for (QAction* action : menu->actions()) captions << action->text();
  EXPECT_EQ(captions, QStringList({"全选(Ctrl+A)", "复制(Ctrl+C)", "清除(Ctrl+Q)"}));

  // On an empty page the menu still opens, but with every entry disabled.
  RightClick(QString());
  ASSERT_TRUE(menu->isVisible());
  EXPECT_FALSE(Item(menu, "MISelectAll")->isEnabled());
  EXPECT_FALSE(Item(menu, "MIClear")->isEnabled());
  EXPECT_FALSE(Item(menu, "MICopy")->isEnabled());

  FView->AddMessage(Emotion(2) + "<BR>");  // a picture alone is no text
  RightClick(QString());
  EXPECT_FALSE(Item(menu, "MISelectAll")->isEnabled());

  FView->AddMessage("some text<BR>");
  RightClick("some");
  EXPECT_TRUE(Item(menu, "MISelectAll")->isEnabled());
  EXPECT_TRUE(Item(menu, "MIClear")->isEnabled());
  // Select all and clear depend on text on the page, copy on a selection. After selecting all, the
  // right click is repeated and copy is expected to be enabled.
  EXPECT_FALSE(Item(menu, "MICopy")->isEnabled());

  Item(menu, "MISelectAll")->trigger();
  RightClick("some");
  EXPECT_TRUE(Item(menu, "MICopy")->isEnabled());
  Item(menu, "MICopy")->trigger();
  EXPECT_TRUE(QApplication::clipboard()->text().contains("some text"));
}

TEST_F(ChatViewMenuTest, NoMenuWhileAPictureIsSelected) {
  FView->AddMessage("text " + Emotion(2) + " more text<BR>");
  // A picture is one character in the document, shown in the plain text as the object replacement
  // character, so its index is also its cursor position.
  const int picture =
      FView->Browser()->document()->toPlainText().indexOf(QChar::ObjectReplacementCharacter);
  ASSERT_GE(picture, 0);
  QTextCursor selection(FView->Browser()->document());
  selection.setPosition(picture);
  selection.setPosition(picture + 1, QTextCursor::KeepAnchor);
  FView->Browser()->setTextCursor(selection);
  RightClick("more");
  EXPECT_FALSE(FView->TextMenu()->isVisible());
  EXPECT_FALSE(FView->UserMenu()->isVisible());

  // With text in the selection the menu is there again.
  selection.setPosition(picture + 4, QTextCursor::KeepAnchor);
  // The browser holds its own copy of the cursor, so the longer selection has to be set again. It
  // now covers the picture and the three characters after it.
  FView->Browser()->setTextCursor(selection);
  RightClick("more");
  EXPECT_TRUE(FView->TextMenu()->isVisible());
  EXPECT_TRUE(Item(FView->TextMenu(), "MICopy")->isEnabled());
}

TEST_F(ChatViewMenuTest, CtrlASelectsAllAndCtrlCCopies) {
  FView->AddMessage("first line<BR>second line<BR>");
  // Empties the clipboard, so that text left by another test cannot pass for the copy made here.
  QApplication::clipboard()->clear();
  QTest::keyClick(FView->Browser(), Qt::Key_A, Qt::ControlModifier);
  // characterCount includes the final paragraph mark, which a selection cannot contain, hence the
  // 1 less.
  EXPECT_EQ(FView->Browser()->textCursor().selectedText().size(),
            FView->Browser()->document()->characterCount() - 1);
  QTest::keyClick(FView->Browser(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QApplication::clipboard()->text().contains("second line"));
  // Refresh and find leave the page as it is.
  QTest::keyClick(FView->Browser(), Qt::Key_F5);
  QTest::keyClick(FView->Browser(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(ShownLines(*FView), QStringList({"first line", "second line"}));
}

TEST_F(ChatViewMenuTest, ClickedLinksAreHandedOverAndNeverFollowed) {
  // Blanks, Chinese characters and a query must all come through unchanged. The web address is
  // treated like the program's own kinds of link: it is reported, and the browser's source stays
  // empty because it did not navigate.
  const QString targets[] = {"id:7:Tom Lee", "rm:agree_5", "id:5:张三", "mic1:5_3",
                             "http://example.com/a?b=1"};
  QString line;
  for (int i = 0; i < 5; ++i)
    line += QStringLiteral("<a href=\"%1\">LINK%2</a> ").arg(targets[i]).arg(i);
  FView->AddMessage(line + "<BR>");
  QSignalSpy selected(FView.get(), &THtmlChatView::OnSelect);
  for (int i = 0; i < 5; ++i) {
    QTest::mouseClick(FView->Browser()->viewport(), Qt::LeftButton, {},
                      PointOf(*FView, QStringLiteral("LINK%1").arg(i)));
  }
  ASSERT_EQ(selected.size(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(selected.at(i).at(0).toString(), targets[i]);
  EXPECT_TRUE(FView->Browser()->source().isEmpty());
  EXPECT_TRUE(ShownLines(*FView).first().startsWith("LINK0"));
}

TEST_F(ChatViewTest, AReleasedElementLosesItsLinksOnThePageAndAfterATrim) {
  THtmlChatView view;
  view.InitView();
  view.AddMessage(
      "请求视频 <span id=\"action_7\"><a href=\"rm:agree_7\">同意</a> <a "
      "href=\"rm:refuse_7\">拒绝</a></span><BR>");
  view.AddMessage("<span id=\"need_arrow_3\"><a href=\"mic1:5_3\">接受</a></span>end<BR>");
  // An unknown element is answered with false.
  EXPECT_FALSE(view.ReleaseElement("action_1", TElementContent::PlainText));

  EXPECT_TRUE(view.ReleaseElement("action_7", TElementContent::PlainText));
  EXPECT_TRUE(view.ReleaseElement("need_arrow_3", TElementContent::Empty));
  // PlainText keeps the words of the element and drops its links; Empty drops the words as well,
  // so only "end" is left of the second line. The id goes from the stored HTML too.
  EXPECT_EQ(ShownLines(view), QStringList({"请求视频 同意 拒绝", "end"}));
  EXPECT_TRUE(view.Browser()->anchorAt(PointOf(view, "同意")).isEmpty());
  EXPECT_FALSE(view.PageLines().join("").contains("id="));
  // Once used, an element is gone: a second click finds nothing.
  EXPECT_FALSE(view.ReleaseElement("action_7", TElementContent::PlainText));

  AddNumbered(view, 3, 151);  // the two lines are among the five put back
  AddNumbered(view, 152, 152);
  EXPECT_FALSE(view.PageLines().join("").contains("rm:agree_7"));
}

TEST_F(ChatViewTest, BadLinesAreShownSafelyAndLeaveLaterLinesAlone) {
  THtmlChatView view;
  view.InitView();
  QString big;
  // Makes one line of 100000 characters without a blank, which must be shown uncut.
  for (int i = 0; i < 10000; ++i) big += QStringLiteral("0123456789");
  const QByteArray badGbk("\x81\x20\xFF\xFE\x80 ok \xA1", 9);
  const QString lines[] = {
      "<b>bold <i>never closed",
      "<script>document.write('x')</script>after script<BR>",
      "<img src=\"x\" onerror=\"alert(1)\"><font onmouseover=\"x\">hover</font><BR>",
      "<img src=\"http://example.com/p.gif\">remote<BR>",
      "<a href=\"javascript:alert(1)\">js</a><BR>",
      big + "<BR>",
      gbk::decode(badGbk) + "<BR>",
      "<!-- never closed",
      "<font color=\"red",
      "plain<BR>",
  };
  // All the lines go into one view, so each must end its own damage. The unclosed comment and the
  // unclosed attribute come right before "plain", which still has to appear as a line of its own.
  for (const QString& line : lines) view.AddMessage(line);
  const QString text = view.PageText();
  EXPECT_FALSE(text.contains("document.write"));
  EXPECT_TRUE(text.contains("after script"));
  EXPECT_TRUE(text.contains(big));
  EXPECT_TRUE(text.contains(" ok "));
  // The stored lines are checked as well as the text, because attributes and link targets would
  // not show up in PageText.
  const QString html = view.PageLines().join("");
  EXPECT_FALSE(html.contains("onerror"));
  EXPECT_FALSE(html.contains("onmouseover"));
  EXPECT_FALSE(html.contains("http://example.com/p.gif"));
  EXPECT_FALSE(html.contains("javascript:"));
  // The unclosed tags of the first line end with it.
  QTextCursor plain = view.Browser()->document()->find("plain");
  ASSERT_FALSE(plain.isNull());
  EXPECT_NE(plain.charFormat().fontWeight(), QFont::Bold);
  EXPECT_FALSE(plain.charFormat().fontItalic());
  EXPECT_EQ(ShownLines(view).last(), "plain");
}

TEST_F(ChatViewTest, OnlyPicturesBelowTheProgramFolderAreRead) {
  QTemporaryDir elsewhere;
  const QString outside = elsewhere.path() + "/secret.png";
  // The two pictures differ in size, 7 by 7 outside and 9 by 9 inside, so the size alone tells
  // which one was loaded.
  QImage secret(7, 7, QImage::Format_RGB32);
  secret.fill(Qt::yellow);
  ASSERT_TRUE(secret.save(outside));
  QImage inside(9, 9, QImage::Format_RGB32);
  inside.fill(Qt::cyan);
  QDir().mkpath(FApp + "Dat");
  ASSERT_TRUE(inside.save(FApp + "Dat/50.png"));

  THtmlChatView view;
  view.InitView();
  auto load = [&view](const QString& path) {
    return qvariant_cast<QImage>(
        view.Browser()->loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(path)));
  };
  EXPECT_EQ(load(FApp + "Dat/50.png").size(), QSize(9, 9));
  EXPECT_EQ(load(FApp + "dat/50.PNG").size(), QSize(9, 9));  // any letter case below the folder
  EXPECT_NE(load(outside).size(), QSize(7, 7));
  // This path begins with the program folder but leaves it through "..". It leads to the outside
  // picture because both temporary folders have the same parent, so comparing the start of the
  // path would not be enough to refuse it.
  EXPECT_NE(load(FApp + "../" + QFileInfo(elsewhere.path()).fileName() + "/secret.png").size(),
            QSize(7, 7));
}

QColor PixelOfPicture(THtmlChatView& view) {
  const QImage shot = view.Browser()->viewport()->grab().toImage();
  QTextCursor picture(view.Browser()->document());
  picture.setPosition(0);
  const QRect at = view.Browser()->cursorRect(picture);
  // The cursor rectangle at position 0 is a thin bar in front of the first character. Ten pixels
  // to its right is the middle of a 20-pixel picture, so the picture must be the first thing on
  // the page.
  return shot.pixelColor(at.right() + 10, at.center().y());
}

TEST_F(ChatViewTest, AnimatedEmotionsPlayWhileTheyAreOnThePage) {
  THtmlChatView view;
  view.resize(300, 120);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.InitView();
  view.AddMessage(Emotion(1) + Emotion(2) + "<BR>");
  QApplication::processEvents();
  EXPECT_EQ(view.PlayingPictures(), 1);  // the one-frame picture is no movie
  QList<QColor> seen;
  // A single grab could catch either frame, so the view is polled until both colours have been
  // seen. The wait ends as soon as they have, and after five seconds at the latest.
  const bool changed = QTest::qWaitFor(
      [&] {
        const QColor c = PixelOfPicture(view);
        if (!seen.contains(c)) seen << c;
        return seen.contains(QColor(Qt::red)) && seen.contains(QColor(Qt::blue));
      },
      5000);
  EXPECT_TRUE(changed) << "colours seen: " << seen.size();

  // Clearing must stop the animation, and the same picture must play again when a later line shows
  // it.
  view.ClearMessages();
  EXPECT_EQ(view.PlayingPictures(), 0);
  view.AddMessage(Emotion(1) + "<BR>");
  EXPECT_EQ(view.PlayingPictures(), 1);
}

TEST_F(ChatViewTest, ATrimLetsGoOfThePicturesNoLineOnThePageShows) {
  // Each line gets a picture file of its own, so the number of pictures held equals the number of
  // lines that show one.
  for (int n = 10; n < 20; ++n)
    WriteFile(FApp + QStringLiteral("emotions/%1.gif").arg(n),
              MakeGif({Qt::red, Qt::blue}, 8, 8, 2));
  THtmlChatView view;
  view.resize(300, 120);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.InitView();
  for (int n = 10; n < 19; ++n) view.AddMessage(Emotion(n) + "<BR>");  // lines 1 to 9
  AddNumbered(view, 10, 149);
  view.AddMessage(Emotion(19) + "<BR>");  // line 150, among the five put back
  QApplication::processEvents();
  EXPECT_EQ(view.HeldPictures(), 10);

  AddNumbered(view, 151, 151);
  QApplication::processEvents();
  EXPECT_EQ(view.HeldPictures(), 1);
  EXPECT_EQ(view.PlayingPictures(), 1);
}

// The view as a user sees it after a busy while: names in the template's
// colours, pictures in the text, whispers in red, the newest line at the
// bottom.
TEST_F(ChatViewTest, RendersLikeAChatLog) {
  THtmlChatView view;
  view.resize(520, 360);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.InitView();
  for (int n = 1; n <= 300; ++n) {
    QString line;
    if (n % 7 == 0) {
      line = QStringLiteral(
                 "<FONT STYLE=\"FONT:bold; color: black\">【系统消息】</FONT><FONT STYLE=\"color: "
                 "black\">欢迎第%1位用户</FONT>")
                 .arg(n);
    } else if (n % 5 == 0) {
      line = QStringLiteral(
                 "<FONT class=\"red\">您 对 </FONT><a href=\"id:%1:小红\" "
                 "class=\"red\">小红(%1)</a><FONT class=\"red\"> 悄悄说: </FONT>晚上好%2")
                 .arg(n)
                 .arg(Emotion(1));
    } else {
      // Both emotions are passed in one arg call, which fills %2 and %3 in a single pass and the
      // repeated %2 with the same picture.
      line =
          QStringLiteral(
              "<a href=\"id:%1:用户%1\" class=\"nickrgb\">用户%1(%1)</a><FONT class=\"nickrgb\"> "
              "对 大家 说: </FONT><FONT STYLE=\"font:10pt 宋体; color:#000000\">第%1条消息 "
              "%2%3%2</FONT>")
              .arg(n)
              .arg(Emotion(1), Emotion(2));
    }
    view.AddMessage(line + "<BR>");
  }
  QApplication::processEvents();
  const QImage shot = view.grab().toImage();
  EXPECT_TRUE(testpaths::KeepPicture(shot, "chatview.png"));
  EXPECT_TRUE(view.PageText().contains("第299条消息"));
  EXPECT_FALSE(view.PageText().contains("第144条消息"));
  int nick = 0;
  int picture = 0;
  const QColor nickColour = TemplateColour("nickrgb");
  for (int x = 0; x < shot.width(); ++x) {
    for (int y = 0; y < shot.height(); ++y) {
      const QColor c = shot.pixelColor(x, y);
      // Only pixels of exactly the template's colour count. Smoothed edges of letters differ from
      // it, so the threshold is far below the real amount of text.
      if (c == nickColour) ++nick;
      if (c == QColor(Qt::green)) ++picture;
    }
  }
  EXPECT_GT(nick, 100);
  // One still picture has 20 * 20 = 400 pixels, so more than 400 takes at least two of them in
  // sight.
  EXPECT_GT(picture, 400);
  // The newest line is in sight.
  EXPECT_EQ(view.Browser()->verticalScrollBar()->value(),
            view.Browser()->verticalScrollBar()->maximum());
}

}  // namespace
