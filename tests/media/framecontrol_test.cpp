// The control bar: the microphone button's menu and states, and the
// controls the bar places.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

#include "app/gdorvane.h"
#include "media/framecontrol.h"
#include "media/skinpicturebutton.h"
#include "mediatestsupport.h"

TEST(ControlBar, ControlsOfTheForm) {
  TframeControl bar;
  EXPECT_EQ(bar.size(), QSize(235, 62));
  EXPECT_EQ(bar.btnAddMic->size(), QSize(144, 32));
  EXPECT_EQ(bar.btnPersonMicmanager->text(), QStringLiteral("私麦管理"));
  EXPECT_EQ(bar.btnAdvanceSet->text(), QStringLiteral("高级设置"));
  for (QToolButton* b : {bar.btnVolumeSend, bar.btnVolumeRece}) {
    EXPECT_EQ(b->size(), QSize(18, 18)) << b->objectName().toStdString();
    EXPECT_TRUE(b->isCheckable()) << b->objectName().toStdString();
  }
  for (QSlider* s : {bar.trdVolumeSend, bar.trdVolumeRece}) {
    EXPECT_EQ(s->minimum(), 0) << s->objectName().toStdString();
    EXPECT_EQ(s->maximum(), 65535) << s->objectName().toStdString();
  }
  // Every control lies inside the bar.
  for (QWidget* w : bar.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    EXPECT_TRUE(bar.rect().contains(w->geometry())) << w->objectName().toStdString();
}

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
    int kind;
  } cases[] = {{bar.N1, 1}, {bar.N2, 2}, {bar.VIP1, 3}, {bar.N3, 4}, {bar.N4, 0}};
  for (const Case& c : cases) {
    QSignalSpy asked(&bar, &TframeControl::OnMicRequest);
    c.item->trigger();
    ASSERT_EQ(asked.count(), 1) << c.item->objectName().toStdString();
    EXPECT_EQ(asked.at(0).at(0).toInt(), c.kind) << c.item->objectName().toStdString();
  }
}

TEST(ControlBar, TheMicrophoneButtonPopsTheMenu) {
  TframeControl bar;
  bar.show();
  bar.btnAddMic->click();
  EXPECT_TRUE(bar.bsSkinPopupMenu1->isVisible());
  bar.bsSkinPopupMenu1->hide();
}

TEST(ControlBar, MenuPicturesComeFromTheMicrophoneList) {
  SetAppPath(testpaths::ProgramDir());
  {
    TgDorvane module;
    ASSERT_GE(module.imgLstMicro.Count(), 4);
    gDorvane = &module;
    TframeControl bar;
    gDorvane = nullptr;
    const QList<QAction*> items = {bar.N1, bar.N2, bar.VIP1, bar.N3};
    for (int i = 0; i < items.size(); ++i) {
      ASSERT_FALSE(items[i]->icon().isNull()) << i;
      EXPECT_EQ(items[i]->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
                module.imgLstMicro.Pixmap(i).toImage().convertToFormat(QImage::Format_ARGB32))
          << i;
    }
    EXPECT_TRUE(bar.N4->icon().isNull());
  }
  SetAppPath(QString());
}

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
  bar.ensurePolished();
  QList<QImage> faces;
  for (int kind : {-1, 1, 2, 3, 4}) {
    bar.ShowMicState(kind);
    const QString element = TframeControl::MicStateElement(kind);
    EXPECT_EQ(bar.btnAddMic->SkinPicture(), element + ".png") << kind;
    const QImage expected(testpaths::SourceDir() + "data/SkinRes/Default/" + element + ".png");
    ASSERT_FALSE(expected.isNull()) << kind;
    EXPECT_EQ(bar.btnAddMic->Picture(), expected) << kind;
    for (const QImage& other : faces) EXPECT_NE(other, bar.btnAddMic->Picture()) << kind;
    faces << bar.btnAddMic->Picture();
    // What the button shows is its picture.
    const QImage shown = bar.btnAddMic->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown.pixel(72, 16), expected.convertToFormat(QImage::Format_ARGB32).pixel(72, 16))
        << kind;
    EXPECT_TRUE(testpaths::KeepPicture(bar.grab().toImage(),
                                       QStringLiteral("controlbar_%1.png").arg(kind)));
  }
}
