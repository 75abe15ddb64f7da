// The loudspeaker form: its font, its length limit, what it sends and the
// emotions it takes from the shared picker.
#include "chat/frmlaba.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include "app/messageboxrecorder.h"
#include "chat/chatedit.h"
#include "chat/emotionmanager.h"
#include "chat/framefont.h"
#include "chat/frmemotion.h"
#include "common/apppath.h"
#include "common/userfont.h"
#include "support/testpaths.h"

namespace {

class LabaTest : public ::testing::Test {
 protected:
  // The loudspeaker font is program-wide state and must be set before the form is built, because
  // the form takes it over then. The old value is kept for TearDown.
  void SetUp() override {
    SetAppPath(testpaths::ProgramDir());
    FSavedFont = UserFont().Laba;
    UserFont().Laba = QStringLiteral("Arial,14,255,1,0,0");
    FForm = std::make_unique<TfrmLaba>(nullptr, &FEmotions);
    FForm->show();
    QCoreApplication::processEvents();  // the input's page is ready
    ASSERT_TRUE(FForm->htmlchtdt->HasEditingDocument());
  }
  // The form goes first, then the shared picker, which a test may have opened with FEmotions; it
  // must not outlive that member. Deleting is harmless when no picker exists. Font and path are
  // put back for the tests that follow.
  void TearDown() override {
    FForm.reset();
    delete TfrmEmotion::Existing();
    UserFont().Laba = FSavedFont;
    SetAppPath(QString());
  }
  void Type(const QString& text) { QTest::keyClicks(FForm->htmlchtdt->Editor(), text); }

  TEmotionManager FEmotions;
  std::unique_ptr<TfrmLaba> FForm;
  QString FSavedFont;
  TMessageBoxRecorder FBoxes;
  // Declared after FBoxes because it refers to it: members are built in order and destroyed in
  // reverse, so the redirection ends before the recorder goes.
  TScopedMessageBoxes FScopedBoxes{FBoxes};
};

TEST_F(LabaTest, SmallLoudspeakersOnlyAtTheirPrice) {
  EXPECT_EQ(FForm->windowTitle(), QStringLiteral("小喇叭"));
  EXPECT_TRUE(FForm->CheckBoxLaba->isChecked());
  EXPECT_FALSE(FForm->CheckBoxWorldLaba->isVisible());
  EXPECT_EQ(FForm->lblaba->text(), QStringLiteral("发送小喇叭，每条将扣除2000金币"));
  // The world loudspeaker box is hidden, so its handler is called directly. The price text follows
  // the choice, and switching back makes the signal's second argument false.
  FForm->CheckBoxWorldLabaClick();
  EXPECT_EQ(FForm->lblaba->text(), QStringLiteral("发送世界喇叭，每条将扣除30000金币"));
  FForm->CheckBoxLabaClick();
  QSignalSpy sent(FForm.get(), &TfrmLaba::OnSendLaba);
  Type("hello");
  FForm->btnOK->click();
  ASSERT_EQ(sent.count(), 1);
  EXPECT_FALSE(sent[0][1].toBool());
  EXPECT_TRUE(sent[0][0].toString().startsWith("<FONT STYLE="))
      << sent[0][0].toString().toStdString();
  EXPECT_TRUE(sent[0][0].toString().contains("hello"));
  EXPECT_TRUE(FForm->htmlchtdt->ReadChatText().isEmpty());  // the input was emptied
  EXPECT_TRUE(FForm->isVisible());                          // the form stays
  FForm->htmlchtdt->SetInputText(QStringLiteral("大家好，周末一起唱歌！"));
  FForm->InsertEmotion("1.gif");
  EXPECT_TRUE(testpaths::KeepPicture(FForm->grab().toImage(), "laba.png"));
}

// The font frame keeps the saved size of 14, but the input is styled with 10pt. Name and boldness
// do come from the saved font.
TEST_F(LabaTest, TheLoudspeakerFontIsAlwaysTenPoints) {
  ASSERT_TRUE(FForm->frmFont->GetFont());
  EXPECT_EQ(FForm->frmFont->GetFont()->Size, 14);
  const QString style = FForm->htmlchtdt->FontStyle();
  EXPECT_TRUE(style.contains("10pt")) << style.toStdString();
  EXPECT_TRUE(style.contains("Arial")) << style.toStdString();
  EXPECT_TRUE(style.contains("bold")) << style.toStdString();
  EXPECT_FALSE(FForm->frmFont->findChild<QComboBox*>("cmbFontSize")->isVisibleTo(FForm.get()));
  EXPECT_FALSE(FForm->pnlFont->isVisible());
  FForm->btn2->click();
  EXPECT_TRUE(FForm->pnlFont->isVisible());
}

// The two refusals differ: an empty input is ignored without a word, a text that is too long
// brings up a message.
TEST_F(LabaTest, TooLongOrEmptySendsNothing) {
  QSignalSpy sent(FForm.get(), &TfrmLaba::OnSendLaba);
  FForm->btnOK->click();
  EXPECT_EQ(sent.count(), 0);
  EXPECT_TRUE(FBoxes.Shown().isEmpty());
  // 201 characters are over the limit. Return and the button are both tried, and neither may send;
  // the text is left for the user to shorten.
  Type(QString(201, 'a'));
  QTest::keyClick(FForm->htmlchtdt->Editor(), Qt::Key_Return);
  FForm->btnOK->click();
  EXPECT_EQ(sent.count(), 0);
  ASSERT_FALSE(FBoxes.Shown().isEmpty());
  EXPECT_EQ(FBoxes.Shown().last().Text, QStringLiteral("您输入的字数超过最大字符限制！"));
  EXPECT_EQ(FBoxes.Shown().last().Caption, QStringLiteral("提示"));
  EXPECT_EQ(FForm->htmlchtdt->InputLength(), 201);  // the text stays
}

TEST_F(LabaTest, EmotionsFromTheSharedPickerAnyGroup) {
  FForm->btnEmotion->click();
  TfrmEmotion* picker = TfrmEmotion::Existing();
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->isVisible());
  // The form was given this catalogue, and it holds faces once the picker is open.
  EXPECT_GT(FEmotions.Count(), 0);
  FForm->InsertEmotion("100.gif");  // a member emotion: no group rule here
  Type("x");
  QSignalSpy sent(FForm.get(), &TfrmLaba::OnSendLaba);
  FForm->btnOK->click();
  ASSERT_EQ(sent.count(), 1);
  // The picture is sent as the text code \e200 and not as an image tag; the typed x follows it
  // directly.
  EXPECT_TRUE(sent[0][0].toString().contains("\\e200x")) << sent[0][0].toString().toStdString();
}

}  // namespace
