// Quick phrases and automatic replies: Reply.dat, their menus and the two
// forms that edit them.
#include "chat/reply.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include "app/messageboxrecorder.h"
#include "chat/chatedit.h"
#include "chat/frmreplyedit.h"
#include "chat/frmreplyinput.h"
#include "common/apppath.h"
#include "common/gbk.h"
#include "support/testpaths.h"

namespace {

class ReplyFileTest : public ::testing::Test {
 protected:
  // Replaces the whole file with the text in GBK. A failed ASSERT leaves only this helper, and the
  // calling test carries on.
  void Write(const QString& text) {
    QFile file(FFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gbk::encode(text));
  }
  // Reads without text mode, so the \r\n line ends reach the comparisons unchanged. EXPECT is used
  // because ASSERT cannot appear in a function that returns a value.
  QString Read() const {
    QFile file(FFile);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return gbk::decode(file.readAll());
  }
  QTemporaryDir FDir;
  // Built from FDir, which must therefore be declared first. The path alone creates nothing, so a
  // test that skips Write starts without a file.
  QString FFile = FDir.path() + "/Reply.dat";
};

TEST_F(ReplyFileTest, AnyKeyNamesInFileOrderSavedBackAsOneTwoThree) {
  Write(QStringLiteral("[Auto]\r\n5=五\r\n2=二\r\nx=九\r\n[ShortCut]\r\n1=快\r\n"));
  TReply replies(TReply::Kind::Auto, FFile);
  EXPECT_EQ(replies.Texts(),
            (QStringList{QStringLiteral("五"), QStringLiteral("二"), QStringLiteral("九")}));
  // Replies are addressed by position and not by key: 5, 2 and x become 0, 1 and 2. An index
  // outside that range gives an empty string.
  EXPECT_EQ(replies.ReplyText(2), QStringLiteral("九"));
  EXPECT_EQ(replies.ReplyText(3), QString());
  EXPECT_EQ(replies.ReplyText(-1), QString());
  ASSERT_TRUE(replies.SaveReplies());
  EXPECT_EQ(Read(), QStringLiteral("[Auto]\r\n1=五\r\n2=二\r\n3=九\r\n[ShortCut]\r\n1=快\r\n"));
  // The other list was left alone.
  EXPECT_EQ(TReply(TReply::Kind::ShortCut, FFile).Texts(), QStringList{QStringLiteral("快")});
}

TEST_F(ReplyFileTest, WithoutTheFileTheQuickPhrasesAreTheEverydayOnes) {
  EXPECT_EQ(TReply(TReply::Kind::ShortCut, FFile).Texts(), TReply::DefaultShortCuts());
  EXPECT_EQ(TReply::DefaultShortCuts().size(), 10);
  // The built-in phrases belong to the ShortCut kind alone; the Auto list is simply empty without
  // a file.
  EXPECT_TRUE(TReply(TReply::Kind::Auto, FFile).Texts().isEmpty());
  // A file with an empty quick-phrase section has no quick phrases.
  Write("[ShortCut]\r\n");
  EXPECT_TRUE(TReply(TReply::Kind::ShortCut, FFile).Texts().isEmpty());
}

TEST_F(ReplyFileTest, MenuCaptionsAreShortenedTheDataIsWhole) {
  // 23 bytes are still shown whole. The 30-byte text below is cut to 11 characters, 22 bytes,
  // because a twelfth would make 24; the cut never splits a two-byte character.
  const QString exact = QString(23, 'a');
  const QString chinese = QString(15, QChar(0x4E2D));  // 30 bytes
  Write(QStringLiteral("[Auto]\r\n1=%1\r\n2=%2\r\n3=A&B\r\n").arg(exact, chinese));
  TReply replies(TReply::Kind::Auto, FFile);
  QMenu menu;
  menu.addAction("placeholder");
  replies.FillReplyMenu(&menu);
  const QList<QAction*> items = menu.actions();
  // Three replies, a separator and the edit item: filling the menu has removed the placeholder.
  ASSERT_EQ(items.size(), 5);
  EXPECT_EQ(items[0]->text(), exact);
  EXPECT_EQ(items[1]->text(), QString(11, QChar(0x4E2D)) + "...");
  EXPECT_EQ(items[1]->data().toString(), chinese);
  EXPECT_EQ(items[2]->text(), "A&&B");  // shown as typed, no shortcut key
  EXPECT_TRUE(items[3]->isSeparator());
  EXPECT_EQ(items[4]->text(), QStringLiteral("编辑回复..."));
}

TEST_F(ReplyFileTest, NoFileGivesOnlyTheEditItemAndConfirmingCreatesIt) {
  TReply replies(TReply::Kind::Auto, FFile);
  QMenu menu;
  replies.FillReplyMenu(&menu);
  ASSERT_EQ(menu.actions().size(), 2);
  TfrmReplyEdit edit(nullptr, nullptr);
  edit.SetReplyStore(&replies);
  // Takes the place of the input form, so a click on the add button gets its text at once without
  // a window. The doubled backslash is a single one in the text and in the saved file.
  edit.SetAskText([](const QString&) { return QStringLiteral("我不在，稍后回复\\e101"); });
  edit.btnAdd->click();
  edit.btnConfirm->click();
  EXPECT_EQ(edit.result(), QDialog::Accepted);
  EXPECT_EQ(Read(), QStringLiteral("[Auto]\r\n1=我不在，稍后回复\\e101\r\n"));
}

TEST_F(ReplyFileTest, EditingRows) {
  Write("[ShortCut]\r\n1=a\r\n2=b\r\n3=c\r\n");
  TReply replies(TReply::Kind::ShortCut, FFile);
  TfrmReplyEdit edit(nullptr, nullptr);
  edit.SetReplyStore(&replies);
  QString answer;
  QString preset;
  // Captures by reference: the test sets answer before a click and afterwards reads in preset what
  // the form offered as the starting text.
  edit.SetAskText([&](const QString& p) {
    preset = p;
    return answer;
  });
  QListWidget* rows = edit.lvReply;
  ASSERT_EQ(rows->count(), 3);
  // Nothing selected: modify and delete do nothing.
  edit.btnModify->click();
  edit.btnDelete->click();
  EXPECT_EQ(rows->count(), 3);

  answer = "d";
  edit.btnAdd->click();
  // Adding starts from an empty text and selects the new row at the end, while modifying below
  // offers the text of the selected row.
  EXPECT_EQ(preset, QString());
  ASSERT_EQ(rows->count(), 4);
  EXPECT_EQ(rows->currentRow(), 3);
  answer = "B";
  rows->setCurrentRow(1);
  edit.btnModify->click();
  EXPECT_EQ(preset, "b");
  EXPECT_EQ(rows->item(1)->text(), "B");
  answer.clear();  // the input was cancelled
  edit.btnModify->click();
  EXPECT_EQ(rows->item(1)->text(), "B");
  // The rows are a, B, c, d here. Removing row 1 leaves a, c, d with c selected, and removing d
  // below leaves a, c with the selection moved back to row 1.
  edit.btnDelete->click();  // B goes, c takes its place
  EXPECT_EQ(rows->currentRow(), 1);
  EXPECT_EQ(rows->currentItem()->text(), "c");
  rows->setCurrentRow(2);
  edit.btnDelete->click();  // the last one: the new last row is focused
  EXPECT_EQ(rows->currentRow(), 1);

  // Cancel keeps the store and the file.
  edit.btnCancel->click();
  // Edits live only in the list widget until they are confirmed, so the store still has its three
  // phrases.
  EXPECT_EQ(replies.Texts(), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(Read(), "[ShortCut]\r\n1=a\r\n2=b\r\n3=c\r\n");
  edit.show();
  EXPECT_TRUE(testpaths::KeepPicture(edit.grab().toImage(), "replyedit.png"));
  // The rows a and c outlasted the cancel, so confirming now stores them, and c moves from key 3
  // to key 2 in the file.
  edit.btnConfirm->click();
  EXPECT_EQ(replies.Texts(), (QStringList{"a", "c"}));
  EXPECT_EQ(Read(), "[ShortCut]\r\n1=a\r\n2=c\r\n");
}

class ReplyInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAppPath(testpaths::ProgramDir());
    FInput = std::make_unique<TfrmReplyInput>(nullptr, nullptr);
    QCoreApplication::processEvents();
    // The tests set text straight away, so setup stops here unless the editor has its document
    // once the pending events have run.
    ASSERT_TRUE(FInput->hceInput->HasEditingDocument());
  }
  void TearDown() override {
    // The form goes first, while the application path is still set. Left to the destructor, it
    // would outlive the message box recorder, since members are destroyed in reverse order.
    FInput.reset();
    SetAppPath(QString());
  }
  std::unique_ptr<TfrmReplyInput> FInput;
  TMessageBoxRecorder FBoxes;
  // Initialised from FBoxes, so it must stay declared after it.
  TScopedMessageBoxes FScopedBoxes{FBoxes};
};

TEST_F(ReplyInputTest, APresetShowsItsPicturesAndComesBackWithItsCodes) {
  FInput->SetReplyText(QStringLiteral("你好\\e103"));
  FInput->show();
  // The code \e103 appears in the editor as the picture emotions/3.gif, and TakeText turns it back
  // into the code.
  EXPECT_TRUE(FInput->hceInput->Editor()->toHtml().contains("emotions/3.gif"));
  EXPECT_TRUE(testpaths::KeepPicture(FInput->grab().toImage(), "replyinput.png"));
  EXPECT_EQ(FInput->TakeText(), QStringLiteral("你好\\e103"));
}

TEST_F(ReplyInputTest, MoreThanTwoHundredBytesIsRefused) {
  // The limit counts GBK bytes: 100 two-byte characters and an x make 201, although they are only
  // 101 characters. The refusal gives an empty string and one message box, while exactly 200 bytes
  // pass below.
  FInput->SetReplyText(QString(100, QChar(0x4E2D)) + "x");
  FInput->show();
  EXPECT_EQ(FInput->TakeText(), QString());
  ASSERT_EQ(FBoxes.Shown().size(), 1);
  EXPECT_EQ(FBoxes.Shown()[0].Text,
            QStringLiteral("回复限制长度为200字符，您输入的字符数超过了此长度"));
  EXPECT_EQ(FBoxes.Shown()[0].Caption, QStringLiteral("提示"));
  FInput->SetReplyText(QString(100, QChar(0x4E2D)));
  EXPECT_EQ(FInput->TakeText(), QString(100, QChar(0x4E2D)));
}

}  // namespace
