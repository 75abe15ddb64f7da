// The chat's decorations as users meet them: Bob picks an emotion from the
// picker and a colour word from its menu and sends both, then sends a
// loudspeaker line from its form; Alice, in the same room on a screen of
// her own, sees the line with the emotion, the colour word's line and the
// loudspeaker line.

#include "e2efixture.h"
#include "virtualdevices.h"

using namespace e2e;

namespace {

// Where the room window (1008x720, centred on a 1280x1024 screen) puts the
// chat toolbar's emotion, colour-word and loudspeaker buttons.
constexpr QPoint kEmotionButton(579, 795);
constexpr QPoint kColorWordButton(604, 795);
constexpr QPoint kLabaButton(629, 795);
// The emotion picker opens with its bottom left corner at the press (it
// would leave the screen below); its first face's cell.
constexpr QPoint kFirstFace(598, 594);
// The loudspeaker form, centred on the room window: its input.
constexpr QPoint kLabaInput(630, 480);
const QRect kLoudspeakerView(894, 692, 250, 138);
const QRect kPublicView(380, 265, 514, 369);

class DecorationsEndToEnd : public EndToEnd {
 protected:
  // Alice in the first room on a screen of her own, Bob in it on the main
  // one.
  void MeetInTheRoom() {
    Second = std::make_unique<TSecondScreen>();
    ASSERT_TRUE(Second->IsRunning());
    AlicesScreen = std::make_unique<TScreen>(Second->Name());
    ASSERT_TRUE(AlicesScreen->X.IsOpen()) << AlicesScreen->X.Problem().toStdString();
    Alice = std::make_unique<TClient>("alice", Service, Runtime.path(), Second->Name());
    ASSERT_NO_FATAL_FAILURE(LogIn(*Alice, "alice", "alice123", AlicesScreen.get()));
    ASSERT_NO_FATAL_FAILURE(EnterFirstRoom(*Alice, AlicesScreen.get()));
    ASSERT_TRUE(Alice->Out().WaitFor(QString::fromUtf8("进入房间"), kStepMs))
        << Alice->Out().Output().toStdString();
    Bob = std::make_unique<TClient>("bob", Service, Runtime.path());
    ASSERT_NO_FATAL_FAILURE(LogIn(*Bob, "bob", "bob123"));
    ASSERT_NO_FATAL_FAILURE(EnterFirstRoom(*Bob));
    ASSERT_TRUE(Alice->Out().WaitFor(QString::fromUtf8("鲍勃(10006)"), kStepMs))
        << Alice->Out().Output().toStdString();
    ASSERT_TRUE(WaitForDrawing(kRoomNickname, 20, kStepMs));
  }

  // Presses Enter in Bob's input until Alice's room shows a line holding
  // Needle (a registered user may speak ten seconds after coming in, and
  // the room says so meanwhile).
  bool SendUntilAliceSees(const QString& needle, qsizetype from) {
    QDeadlineTimer speaking(kStepMs);
    while (!speaking.hasExpired()) {
      X.Key("Return");
      if (Alice->Out().WaitFor(needle, 1000, from)) return true;
    }
    return false;
  }

  std::unique_ptr<TSecondScreen> Second;
  std::unique_ptr<TScreen> AlicesScreen;
  std::unique_ptr<TClient> Alice;
  std::unique_ptr<TClient> Bob;
};

TEST_F(DecorationsEndToEnd, AnEmotionAColourWordAndALoudspeakerReachTheOtherWindow) {
  ASSERT_NO_FATAL_FAILURE(MeetInTheRoom());
  TClient& alice = *Alice;
  TClient& bob = *Bob;

  // A few words, then an emotion from the picker after them, sent.
  const QImage unfocused = X.Screenshot();
  X.Click(kChatInput.x(), kChatInput.y());
  ASSERT_TRUE(WaitForChange(unfocused, kChatCaret, 1, kStepMs, 1));
  X.Type("smile 7 ");
  const QImage beforePicker = X.Screenshot();
  const qsizetype pickerShown = bob.Out().Mark();
  X.Click(kEmotionButton.x(), kEmotionButton.y());
  ASSERT_TRUE(bob.Out().WaitFor("window shown: TfrmEmotion", kStepMs, pickerShown))
      << bob.Out().Output().mid(pickerShown).toStdString();
  ASSERT_TRUE(WaitForChange(beforePicker, QRect(kFirstFace, QSize(200, 100)), 200, kStepMs));
  Shot("decorations-1-picker");
  X.Click(kFirstFace.x(), kFirstFace.y());
  X.Click(kChatInput.x() + 200, kChatInput.y());
  Shot("decorations-2-input");
  const qsizetype beforeLine = alice.Out().Mark();
  ASSERT_TRUE(SendUntilAliceSees("smile 7", beforeLine))
      << alice.Out().Output().mid(beforeLine).toStdString();
  const QString line = FirstLineWith(alice.Out().Output().mid(beforeLine), "smile 7");
  EXPECT_TRUE(line.contains("emotions/1.gif")) << line.toStdString();
  EXPECT_TRUE(line.contains(QString::fromUtf8("鲍勃"))) << line.toStdString();

  // A colour word from the menu of "彩字": the menu opens at the pointer,
  // above it where the screen ends below.
  const QImage beforeMenu = X.Screenshot();
  X.Click(kColorWordButton.x(), kColorWordButton.y());
  const QRect around = QRect(kColorWordButton.x() + 14, kColorWordButton.y() - 400, 150, 640)
                           .intersected(beforeMenu.rect());
  QRect menu;
  QDeadlineTimer opened(kStepMs);
  while (!opened.hasExpired() && menu.height() < 150) {
    QTest::qWait(300);  // until it has finished drawing
    menu = ChangedBox(beforeMenu, X.Screenshot(), around);
  }
  Shot("decorations-3-colour-words");
  ASSERT_GT(menu.height(), 150);
  const qsizetype beforeWord = alice.Out().Mark();
  // The first of the ten words, "生日快乐".
  X.Click(menu.left() + 20, menu.top() + menu.height() / 20);
  ASSERT_TRUE(alice.Out().WaitFor("ColorWord/cw1.gif", kStepMs, beforeWord))
      << alice.Out().Output().mid(beforeWord).toStdString();
  const QString wordLine = FirstLineWith(alice.Out().Output().mid(beforeWord), "cw1.gif");
  EXPECT_TRUE(wordLine.contains(QString::fromUtf8("鲍勃(10006)"))) << wordLine.toStdString();
  EXPECT_TRUE(wordLine.contains(QString::fromUtf8("对 大家"))) << wordLine.toStdString();

  // A loudspeaker line from its form, paid by Bob, in Alice's loudspeaker view.
  const QImage alicesHorn = AlicesScreen->X.Screenshot();
  const qsizetype labaShown = bob.Out().Mark();
  X.Click(kLabaButton.x(), kLabaButton.y());
  ASSERT_TRUE(bob.Out().WaitFor("window shown: TfrmLaba", kStepMs, labaShown))
      << bob.Out().Output().mid(labaShown).toStdString();
  QTest::qWait(300);  // the form has drawn its input
  X.Click(kLabaInput.x(), kLabaInput.y());
  X.Type("laba from bob 9");
  Shot("decorations-4-loudspeaker-form");
  const qsizetype beforeLaba = alice.Out().Mark();
  X.Key("Return");
  ASSERT_TRUE(alice.Out().WaitFor("laba from bob 9", kStepMs, beforeLaba))
      << alice.Out().Output().mid(beforeLaba).toStdString();
  const QString labaLine = FirstLineWith(alice.Out().Output().mid(beforeLaba), "laba from bob 9");
  EXPECT_TRUE(labaLine.contains(QString::fromUtf8("【小喇叭】"))) << labaLine.toStdString();
  EXPECT_TRUE(labaLine.contains(QString::fromUtf8("鲍勃(10006)"))) << labaLine.toStdString();
  EXPECT_TRUE(WaitForChange(alicesHorn, kLoudspeakerView, 50, kStepMs, 2, &AlicesScreen->X));
  EXPECT_TRUE(bob.Out().WaitFor("laba from bob 9", kStepMs, beforeLaba));

  Shot("decorations-5-bob");
  Shot("decorations-6-alice", AlicesScreen.get());
  // Alice's public view shows the emotion and the colour word's picture.
  EXPECT_GT(DrawnPixels(AlicesScreen->X.Screenshot(), kPublicView), 500);
}

}  // namespace
