// The control bar: the microphone button's menu and states, the controls
// the bar places, and the volumes, mutes and audio menu over a scripted
// mixer.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

#include "app/gdorvane.h"
#include "fakemixer.h"
#include "media/audioset.h"
#include "media/framecontrol.h"
#include "media/skinpicturebutton.h"
#include "mediatestsupport.h"

// The bar is never shown here, so the sizes and texts checked must already be in place when the
// constructor returns.
TEST(ControlBar, ControlsOfTheForm) {
  TframeControl bar;
  EXPECT_EQ(bar.size(), QSize(235, 62));
  EXPECT_EQ(bar.btnAddMic->size(), QSize(144, 32));
  EXPECT_EQ(bar.btnPersonMicmanager->text(), QStringLiteral("私麦管理"));
  EXPECT_EQ(bar.btnAdvanceSet->text(), QStringLiteral("高级设置"));
  // Later tests read isChecked() after a click to tell whether a line is muted, which works only
  // while both buttons stay checkable.
  for (QToolButton* b : {bar.btnVolumeSend, bar.btnVolumeRece}) {
    EXPECT_EQ(b->size(), QSize(18, 18)) << b->objectName().toStdString();
    EXPECT_TRUE(b->isCheckable()) << b->objectName().toStdString();
  }
  // The range matches the mixer's, so a slider position reaches a line unscaled: setting 10000
  // writes 10000, and 65535 is full volume.
  for (QSlider* s : {bar.trdVolumeSend, bar.trdVolumeRece}) {
    EXPECT_EQ(s->minimum(), 0) << s->objectName().toStdString();
    EXPECT_EQ(s->maximum(), 65535) << s->objectName().toStdString();
  }
  // Every control lies inside the bar.
  for (QWidget* w : bar.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    EXPECT_TRUE(bar.rect().contains(w->geometry())) << w->objectName().toStdString();
}

// trigger() fires an action without opening the menu, so this covers the path from item to signal
// alone. Popping the menu has its own test.
TEST(ControlBar, MicrophoneMenuRaisesEachKind) {
  TframeControl bar;
  QStringList texts;
  QStringList names;
  for (QAction* a : bar.bsSkinPopupMenu1->actions()) {
    texts << a->text();
    names << a->objectName();
  }
  EXPECT_EQ(texts, (QStringList{"公麦", "私麦(所有人可连)", "私麦(VIP可连)", "私麦(需我同意可连)",
                                "下麦"}));
  EXPECT_EQ(names, (QStringList{"N1", "N2", "VIP1", "N3", "N4"}));

  struct Case {
    QAction* item;
    // The kind doesn't follow the digit in the item's name. The first four items raise 1 to 4 in
    // menu order, so N3 raises 4, while N4, the last, raises 0.
    int kind;
  } cases[] = {{bar.N1, 1}, {bar.N2, 2}, {bar.VIP1, 3}, {bar.N3, 4}, {bar.N4, 0}};
  for (const Case& c : cases) {
    // A new spy on each pass starts counting at zero, so a count of 1 means this trigger emitted
    // exactly one request.
    QSignalSpy asked(&bar, &TframeControl::OnMicRequest);
    c.item->trigger();
    // This has to stop the test on failure, because the next line indexes the first recorded
    // signal.
    ASSERT_EQ(asked.count(), 1) << c.item->objectName().toStdString();
    EXPECT_EQ(asked.at(0).at(0).toInt(), c.kind) << c.item->objectName().toStdString();
  }
}

// The menu must be opened by a call that returns at once. If the click ran the menu in a blocking
// loop, the visibility check after it would not be reached until the menu closed.
TEST(ControlBar, TheMicrophoneButtonPopsTheMenu) {
  TframeControl bar;
  bar.show();
  bar.btnAddMic->click();
  EXPECT_TRUE(bar.bsSkinPopupMenu1->isVisible());
  bar.bsSkinPopupMenu1->hide();
}

TEST(ControlBar, MenuPicturesComeFromTheMicrophoneList) {
  // The path is set before the module is made and cleared only after the inner block has destroyed
  // both the bar and the module.
  SetAppPath(testpaths::ProgramDir());
  {
    TgDorvane module;
    // Items 0 to 3 each need a picture of their own, so fewer than four would make the indexed
    // comparisons below meaningless.
    ASSERT_GE(module.imgLstMicro.Count(), 4);
    gDorvane = &module;
    TframeControl bar;
    // The global is set only while the bar is being built. The icons must therefore be taken in
    // the constructor, and nothing is left pointing at the local module when it goes away.
    gDorvane = nullptr;
    // The picture index is the raised kind less one: N1 raises kind 1 and takes picture 0, and N3
    // raises kind 4 and takes picture 3.
    const QList<QAction*> items = {bar.N1, bar.N2, bar.VIP1, bar.N3};
    for (int i = 0; i < items.size(); ++i) {
      ASSERT_FALSE(items[i]->icon().isNull()) << i;
      // QImage equality also looks at the pixel format, so both sides are converted to the same
      // one before they are compared.
      EXPECT_EQ(items[i]->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
                module.imgLstMicro.Pixmap(i).toImage().convertToFormat(QImage::Format_ARGB32))
          << i;
    }
    EXPECT_TRUE(bar.N4->icon().isNull());
  }
  SetAppPath(QString());
}

// One bar goes through all the cases in turn, so each state is reached from the one before it. The
// final 1 shows that a normal state can follow an out-of-range kind.
TEST(ControlBar, MicrophoneStateSkinElements) {
  TframeControl bar;
  EXPECT_EQ(SkinElement(bar.btnAddMic), "button_mic_state_-1");  // at start
  struct Case {
    int kind;
    const char* element;
  } cases[] = {{1, "button_mic_state_1"},  {2, "button_mic_state_2"},  {3, "button_mic_state_3"},
               {4, "button_mic_state_4"},  {0, "button_mic_state_-1"}, {-1, "button_mic_state_-1"},
               {5, "button_mic_state_-1"}, {1, "button_mic_state_1"}};
  for (const Case& c : cases) {
    bar.ShowMicState(c.kind);
    EXPECT_EQ(SkinElement(bar.btnAddMic), c.element) << c.kind;
  }
}

TEST(ControlBar, TheShippedSkinGivesEachStateItsPicture) {
  mediatest::TShippedSkin skin;
  ASSERT_TRUE(skin.Loaded());
  TframeControl bar;
  // Style sheet rules reach a widget when it is polished, which normally happens on showing. This
  // bar stays hidden, so polishing is forced before the pictures are read.
  bar.ensurePolished();
  // Holds the pictures of the states already visited. Comparing each new one with all of them
  // covers the ten pairs of five states, so two states sharing a picture would fail.
  QList<QImage> faces;
  for (int kind : {-1, 1, 2, 3, 4}) {
    bar.ShowMicState(kind);
    const QString element = TframeControl::MicStateElement(kind);
    EXPECT_EQ(bar.btnAddMic->SkinPicture(), element + ".png") << kind;
    // The expected picture is read straight from the source tree, independently of the button's
    // own loading.
    const QImage expected(testpaths::SourceDir() + "data/SkinRes/Default/" + element + ".png");
    ASSERT_FALSE(expected.isNull()) << kind;
    EXPECT_EQ(bar.btnAddMic->Picture(), expected) << kind;
    for (const QImage& other : faces) EXPECT_NE(other, bar.btnAddMic->Picture()) << kind;
    faces << bar.btnAddMic->Picture();
    // What the button shows is its picture.
    const QImage shown = bar.btnAddMic->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The point (72, 16) is the middle of the 144 by 32 button. It samples what was really
    // painted, where the checks above look only at the stored picture.
    EXPECT_EQ(shown.pixel(72, 16), expected.convertToFormat(QImage::Format_ARGB32).pixel(72, 16))
        << kind;
    EXPECT_TRUE(testpaths::KeepPicture(bar.grab().toImage(),
                                       QStringLiteral("controlbar_%1.png").arg(kind)));
  }
}

namespace {

using mediatest::TSoundCard;

// Separators come out as "-", so one list comparison fixes both the order of the items and where
// the dividing line stands.
QStringList Texts(const QMenu* menu) {
  QStringList texts;
  for (const QAction* a : menu->actions()) texts << (a->isSeparator() ? "-" : a->text());
  return texts;
}

// The marks come in menu order, so they line up by index with the result of Texts for the same
// menu.
QList<bool> Checks(const QMenu* menu) {
  QList<bool> checks;
  for (const QAction* a : menu->actions()) checks << a->isChecked();
  return checks;
}

}  // namespace

// The send slider stands for two microphone lines, the recorded and the heard, and starts at the
// louder: 6000 against 3000 gives 6000, and 2500 against 9000 gives 9000.
TEST(ControlBar, SlidersStartAtTheMixersVolumesWithoutWriting) {
  struct Case {
    const char* name;
    int recordMic, playbackMic;
    int send;
  } cases[] = {
      {"recording microphone louder", 6000, 3000, 6000},
      {"playback microphone louder", 2500, 9000, 9000},
  };
  for (const Case& c : cases) {
    TSoundCard card(false);
    // State is keyed by a pair ending in the control, and its value holds one number per channel.
    // It must be filled before the bar is made, because the constructor reads it.
    card.Mixer->State[{0, card.RecMicVolume}] = {c.recordMic};
    card.Mixer->State[{0, card.PlayMicVolume}] = {c.playbackMic};
    // Ownership of the mixer moves to the bar, while card.Mixer still points at it. That pointer
    // may be used only while the bar lives.
    TframeControl bar(std::move(card.Owned));
    EXPECT_EQ(bar.trdVolumeRece->value(), 2000) << c.name;  // the louder playback channel
    EXPECT_EQ(bar.trdVolumeSend->value(), c.send) << c.name;
    // Placing a slider must not echo back as a volume change. Writing 2000 to both playback
    // channels, for instance, would flatten their balance of 1000 and 2000.
    EXPECT_TRUE(card.Mixer->Writes.isEmpty()) << c.name;
  }
  // A mixer with no sound card lines is a valid input: the sliders rest at 0 and the source menu
  // is empty.
  TframeControl none(std::make_unique<mediatest::TFakeMixer>());
  EXPECT_EQ(none.trdVolumeRece->value(), 0);
  EXPECT_EQ(none.trdVolumeSend->value(), 0);
  EXPECT_TRUE(none.NSelectSourceLine->actions().isEmpty());
}

// The send slider drives both microphone lines and leaves playback at 1000 and 2000. The receive
// slider sets both playback channels to one value, so their difference is lost, and leaves the
// microphone at 10000.
TEST(ControlBar, SlidersSetTheirLines) {
  TSoundCard card(false);
  TframeControl bar(std::move(card.Owned));
  bar.trdVolumeSend->setValue(10000);
  EXPECT_EQ(card.Mixer->Value(0, card.RecMicVolume), QList<int>{10000});
  EXPECT_EQ(card.Mixer->Value(0, card.PlayMicVolume), QList<int>{10000});
  EXPECT_EQ(card.Mixer->Value(0, card.PlayVolume), (QList<int>{1000, 2000}));
  bar.trdVolumeRece->setValue(65535);
  EXPECT_EQ(card.Mixer->Value(0, card.PlayVolume), (QList<int>{65535, 65535}));
  EXPECT_EQ(card.Mixer->Value(0, card.RecMicVolume), QList<int>{10000});
}

TEST(ControlBar, MuteButtonsMuteWhileDown) {
  TSoundCard card(false);
  // Both microphone mutes are cleared first, so that the first click has a visible effect. The
  // scripted card otherwise starts with the recorded microphone muted.
  card.Mixer->State[{0, card.RecMicMute}] = {0};
  card.Mixer->State[{0, card.PlayMicMute}] = {0};
  TframeControl bar(std::move(card.Owned));
  bar.show();
  EXPECT_TRUE(bar.btnVolumeSend->isEnabled());
  bar.btnVolumeSend->click();
  EXPECT_TRUE(bar.btnVolumeSend->isChecked());
  EXPECT_TRUE(card.Muted(card.RecMicMute));
  EXPECT_TRUE(card.Muted(card.PlayMicMute));
  EXPECT_FALSE(card.Muted(card.PlayMute));
  bar.btnVolumeSend->click();
  EXPECT_FALSE(card.Muted(card.RecMicMute));
  EXPECT_FALSE(card.Muted(card.PlayMicMute));
  bar.btnVolumeRece->click();
  // The playback mute has a value per channel, and both must change together or one side would
  // still sound.
  EXPECT_EQ(card.Mixer->Value(0, card.PlayMute), (QList<int>{1, 1}));
  bar.btnVolumeRece->click();
  EXPECT_EQ(card.Mixer->Value(0, card.PlayMute), (QList<int>{0, 0}));
}

TEST(ControlBar, TheAudioMenu) {
  TSoundCard card(false);
  TframeControl bar(std::move(card.Owned));
  EXPECT_EQ(Texts(bar.popAudioSet),
            (QStringList{"放歌", "卡拉OK", "语音", "-", "麦克加强", "音源"}));
  QStringList names;
  for (QAction* a : {bar.NMisuc, bar.NKalaOK, bar.NSpeak, bar.NMicPhoneIncrease})
    names << a->objectName();
  EXPECT_EQ(names, (QStringList{"NMisuc", "NKalaOK", "NSpeak", "NMicPhoneIncrease"}));
  EXPECT_EQ(bar.NSelectSourceLine->objectName(), "NSelectSourceLine");
  // The source list is a submenu hung on the last item, so its action belongs to popAudioSet while
  // its entries live in NSelectSourceLine.
  EXPECT_EQ(bar.popAudioSet->actions().last()->menu(), bar.NSelectSourceLine);
  // The music mark is only a starting mark. No mode is applied to the mixer, as the empty write
  // list at the end confirms.
  EXPECT_TRUE(bar.NMisuc->isChecked());
  EXPECT_FALSE(bar.NKalaOK->isChecked());
  EXPECT_FALSE(bar.NSpeak->isChecked());
  // The sources, checked when on: the microphone starts muted.
  EXPECT_EQ(Texts(bar.NSelectSourceLine), (QStringList{"Microphone", "Line In", "Stereo Mix"}));
  // A mark is the opposite of the source's mute: the muted microphone gives false, and the two
  // unmuted sources give true.
  EXPECT_EQ(Checks(bar.NSelectSourceLine), (QList<bool>{false, true, true}));
  // Making the bar writes nothing to the mixer.
  EXPECT_TRUE(card.Mixer->Writes.isEmpty());
}

// The bar gets no notice of changes made directly in State, so the marks can be right only if the
// mixer is read again when the menu opens.
TEST(ControlBar, TheAudioButtonPopsTheAudioMenuWithFreshChecks) {
  TSoundCard card(false);
  TframeControl bar(std::move(card.Owned));
  bar.show();
  EXPECT_EQ(bar.btnAudioset->size(), QSize(18, 18));
  // The mixer changes behind the bar's back.
  card.Mixer->State[{0, card.Boost}] = {1, 1};
  card.Mixer->State[{0, card.RecMicMute}] = {0};
  card.Mixer->State[{0, card.MixMute}] = {1};
  bar.btnAudioset->click();
  ASSERT_TRUE(bar.popAudioSet->isVisible());
  EXPECT_TRUE(bar.NMicPhoneIncrease->isChecked());
  // Line In was not touched and keeps its mark, while the microphone and the stereo mix have
  // swapped theirs.
  EXPECT_EQ(Checks(bar.NSelectSourceLine), (QList<bool>{true, true, false}));
  EXPECT_TRUE(
      testpaths::KeepPicture(bar.popAudioSet->grab().toImage(), "controlbar_audiomenu.png"));
  bar.popAudioSet->hide();
  EXPECT_TRUE(
      testpaths::KeepPicture(bar.grab().toImage().scaled(bar.size() * 3), "controlbar_mixer.png"));
}

TEST(ControlBar, ModesFromTheMenu) {
  // Positions in the source list, in the order the source menu shows: Microphone, Line In, Stereo
  // Mix.
  constexpr int kMicrophone = 0, kStereoMix = 2;
  struct Case {
    const char* name;
    // A pointer to member is used because each case builds its own bar, which doesn't exist yet
    // when the table is filled.
    QAction* TframeControl::*item;
    int selected;
  } cases[] = {
      {"speech", &TframeControl::NSpeak, kMicrophone},
      {"music", &TframeControl::NMisuc, kStereoMix},
      {"karaoke", &TframeControl::NKalaOK, kStereoMix},
  };
  for (const Case& c : cases) {
    // This card has a selector, so exactly one source records at a time and a mode shows up as the
    // selected index.
    TSoundCard card(true);
    TframeControl bar(std::move(card.Owned));
    (bar.*c.item)->trigger();
    EXPECT_TRUE((bar.*c.item)->isChecked()) << c.name;
    for (QAction* other : {bar.NMisuc, bar.NKalaOK, bar.NSpeak})
      if (other != bar.*c.item) EXPECT_FALSE(other->isChecked()) << c.name;
    EXPECT_EQ(card.Selected(), c.selected) << c.name;
  }
  // Without a selector: speech unmutes the microphones and mutes what you hear.
  TSoundCard card(false);
  TframeControl bar(std::move(card.Owned));
  bar.NSpeak->trigger();
  EXPECT_FALSE(card.Muted(card.RecMicMute));
  EXPECT_FALSE(card.Muted(card.PlayMicMute));
  EXPECT_TRUE(card.Muted(card.MixMute));
}

// The item reverses whatever the mixer holds, so two triggers bring both boost channels from 0 to
// 1 and back.
TEST(ControlBar, BoostItemTurnsTheBoostOver) {
  TSoundCard card(false);
  TframeControl bar(std::move(card.Owned));
  bar.popAudioSetPopup();
  EXPECT_FALSE(bar.NMicPhoneIncrease->isChecked());
  bar.NMicPhoneIncrease->trigger();
  EXPECT_EQ(card.Mixer->Value(0, card.Boost), (QList<int>{1, 1}));
  EXPECT_TRUE(bar.NMicPhoneIncrease->isChecked());
  bar.NMicPhoneIncrease->trigger();
  EXPECT_EQ(card.Mixer->Value(0, card.Boost), (QList<int>{0, 0}));
  EXPECT_FALSE(bar.NMicPhoneIncrease->isChecked());
  // Without a boost switch the mark stays off.
  TframeControl none(std::make_unique<mediatest::TFakeMixer>());
  // A checkable action flips its own mark when triggered. With no switch to follow, the bar has to
  // take that mark back.
  none.NMicPhoneIncrease->trigger();
  EXPECT_FALSE(none.NMicPhoneIncrease->isChecked());
}

TEST(ControlBar, SourceItemsSwitchTheirSources) {
  {
    TSoundCard card(false);
    TframeControl bar(std::move(card.Owned));
    // The actions are fetched once and used across several triggers, so the bar must update the
    // marks in place. Rebuilding the menu on a trigger would leave these pointers dangling.
    const QList<QAction*> items = bar.NSelectSourceLine->actions();
    items[0]->trigger();  // unchecked: on
    EXPECT_FALSE(card.Muted(card.RecMicMute));
    items[2]->trigger();  // checked: off
    EXPECT_TRUE(card.Muted(card.MixMute));
    EXPECT_EQ(Checks(bar.NSelectSourceLine), (QList<bool>{true, true, false}));
  }
  {
    // One source at a time: choosing one takes the mark from the others.
    TSoundCard card(true);
    TframeControl bar(std::move(card.Owned));
    // With a selector the mark means selected, not unmuted. Line In is the initial choice, so it
    // alone is marked.
    EXPECT_EQ(Checks(bar.NSelectSourceLine), (QList<bool>{false, true, false}));
    bar.NSelectSourceLine->actions()[2]->trigger();
    EXPECT_EQ(card.Selected(), 2);
    EXPECT_EQ(Checks(bar.NSelectSourceLine), (QList<bool>{false, false, true}));
  }
}
