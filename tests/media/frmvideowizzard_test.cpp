// The video device window: its list with "禁用", the stored choice it
// starts from, its preview, its tip and what "确定" and "取消" keep.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "common/inifile.h"
#include "media/frmvideowizzard.h"
#include "media/videoadjustdialog.h"
#include "media/videoadjustpreview.h"
#include "setuptestsupport.h"
#include "support/testpaths.h"

using setuptest::Names;
using setuptest::TFakeDevices;
using setuptest::TFolder;

namespace {

// Drives the camera window through button clicks and combo box changes, over its own folder and
// faked devices. A kit puts the device names and any stored choice in place first, then builds and
// shows the window, which starts from them. The tests then look at the window, its preview and
// what was stored. With n cameras, rows 0 to n-1 are the cameras and row n is "禁用", and that row
// number is also the stored value.
struct TWindowKit {
  TFolder folder;
  TFakeDevices devices;
  // Declared last and so destroyed first, while the folder and the devices its setup came from
  // still exist.
  std::unique_ptr<TfrmVideoWizzard> window;

  explicit TWindowKit(int cameras, const QString& avSet = {},
                      const char* camera = setuptest::kLiveCamera) {
    devices.cameras = Names(cameras, "Camera");
    devices.camera = camera;
    if (!avSet.isNull()) folder.WriteAVSet(avSet);
    TfrmVideoWizzard::TSetup setup;
    setup.Devices = devices.Devices();
    setup.Store = folder.Store();
    window = std::make_unique<TfrmVideoWizzard>(nullptr, std::move(setup));
    window->show();
  }
  // Opens the file anew on each call, so it reads what reached the disk and not what the window
  // holds. The default of 99 is a value that no case stores.
  int Stored() const {
    return IniFile(folder.File("AVSet.ini")).ReadInteger("AVSet", "VideoDrvIndex", 99);
  }
};

}  // namespace

TEST(FrmVideoWizzard, IsTheFixedWindowWithItsTip) {
  TWindowKit kit(1);
  TfrmVideoWizzard& w = *kit.window;
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("视频设备"));
  EXPECT_EQ(w.size(), QSize(340, 291));
  EXPECT_EQ(w.Preview().size(), QSize(176, 144));
  const char* lines[] = {"提示：你可以通过", "画质调节优化图像", "质量，调节完成后",
                         "需要重新进入聊天", "室才能生效。"};
  for (int i = 0; i < 5; ++i) {
    const QString name = QStringLiteral("lblTip%1").arg(i + 1);
    QLabel* line = w.findChild<QLabel*>(name);
    ASSERT_NE(line, nullptr) << i;
    EXPECT_EQ(line->text(), QString::fromUtf8(lines[i])) << i;
    if (i > 0) {
      // The label of round i is lblTip(i+1), so arg(i) names the one above it: at i = 2, lblTip3
      // must lie below lblTip2. That label was found non-null in the round before.
      EXPECT_GT(line->y(), w.findChild<QLabel*>(QStringLiteral("lblTip%1").arg(i))->y()) << i;
    }
  }
  EXPECT_EQ(w.btnAdjust->text(), QString::fromUtf8("画质调节"));
  EXPECT_EQ(w.btnOK->text(), QString::fromUtf8("确定"));
  EXPECT_EQ(w.btnCancel->text(), QString::fromUtf8("取消"));
  // Frames arrive while the event loop runs, so the picture kept below would lack the camera image
  // without this wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Preview().Frames() >= 2; }, 20000));
  EXPECT_TRUE(testpaths::KeepPicture(w.grab().toImage(), "frmvideowizzard.png"));
}

TEST(FrmVideoWizzard, ListsTheCamerasThenDisabledAndPreselectsTheStoredOne) {
  // With two cameras, -1 and 5 both lie outside rows 0 to 2 and end on row 2, "禁用". Without
  // cameras "禁用" is the only row, so there index 0 means disabled.
  const struct {
    const char* name;
    int cameras;
    QString avSet;  // null: no AVSet.ini
    int selected;
  } cases[] = {
      {"no file: the first", 2, QString(), 0},
      {"second stored", 2, "VideoDrvIndex=1\n", 1},
      {"disabled stored", 2, "VideoDrvIndex=2\n", 2},
      {"the wizard's none", 2, "VideoDrvIndex=-1\n", 2},
      {"a camera gone since", 2, "VideoDrvIndex=5\n", 2},
      {"no camera", 0, QString(), 0},
  };
  for (const auto& c : cases) {
    TWindowKit kit(c.cameras, c.avSet);
    QComboBox* box = kit.window->cbVideoDevice;
    ASSERT_EQ(box->count(), c.cameras + 1) << c.name;
    for (int i = 0; i < c.cameras; ++i)
      EXPECT_EQ(box->itemText(i), QStringLiteral("Camera %1").arg(i + 1)) << c.name;
    EXPECT_EQ(box->itemText(c.cameras), QString::fromUtf8("禁用")) << c.name;
    EXPECT_EQ(kit.window->Selected(), c.selected) << c.name;
    // 1 < 2 has the second camera running, while 2 < 2 and 0 < 0 are the disabled row and expect
    // no preview.
    EXPECT_EQ(kit.window->Preview().Running(), c.selected < c.cameras) << c.name;
  }
}

TEST(FrmVideoWizzard, ChangingTheCameraRestartsThePreview) {
  TWindowKit kit(2);
  TfrmVideoWizzard& w = *kit.window;
  // This reference is used across both changes below, so a restart has to keep the same preview
  // object.
  TVideoPreview& preview = w.Preview();
  ASSERT_TRUE(QTest::qWaitFor([&] { return preview.Frames() >= 2; }, 20000));
  w.cbVideoDevice->setCurrentIndex(1);
  EXPECT_EQ(kit.devices.asked.back(), std::make_pair(mediadevices::Kind::Camera, 1));
  EXPECT_TRUE(preview.Running());
  ASSERT_TRUE(QTest::qWaitFor([&] { return preview.Frames() >= 2; }, 20000));
  // "禁用" shows nothing.
  const size_t asked = kit.devices.asked.size();
  w.cbVideoDevice->setCurrentIndex(2);
  EXPECT_FALSE(preview.Running());
  EXPECT_TRUE(preview.Picture().isNull());
  // The count was taken just before the switch, so an equal count shows that "禁用" requested no
  // device.
  EXPECT_EQ(kit.devices.asked.size(), asked);
  EXPECT_FALSE(w.btnAdjust->isEnabled());
}

TEST(FrmVideoWizzard, OkKeepsThePositionAndCloses) {
  const struct {
    const char* name;
    int cameras, choose, stored;
  } cases[] = {
      {"first", 2, 0, 0},
      {"second", 2, 1, 1},
      {"disabled is the count", 2, 2, 2},
      {"disabled without cameras", 0, 0, 0},
  };
  for (const auto& c : cases) {
    TWindowKit kit(c.cameras);
    // Row 0 is already selected when no choice is stored, and setting the same index again emits
    // no change. The cases choosing 0 therefore check that OK also stores an untouched choice.
    kit.window->cbVideoDevice->setCurrentIndex(c.choose);
    kit.window->btnOK->click();
    EXPECT_FALSE(kit.window->isVisible()) << c.name;
    EXPECT_FALSE(kit.window->Preview().Running()) << c.name;
    EXPECT_EQ(kit.Stored(), c.stored) << c.name;
    // The choice goes to two places, the AVSet.ini that Stored() reads and the store handed to the
    // window, so both are checked.
    EXPECT_EQ(kit.folder.Store()->value("VideoDrvIndex", 99).toInt(), c.stored) << c.name;
  }
}

TEST(FrmVideoWizzard, CancelAndClosingKeepNothingAndStopThePreview) {
  const struct {
    const char* name;
    void (*close)(TfrmVideoWizzard&);
  } cases[] = {
      {"cancel", [](TfrmVideoWizzard& w) { w.btnCancel->click(); }},
      {"close", [](TfrmVideoWizzard& w) { w.close(); }},
  };
  for (const auto& c : cases) {
    // The file says 0 and row 1 is chosen next, so a choice kept by mistake would read back as 1.
    TWindowKit kit(2, "VideoDrvIndex=0\n");
    kit.window->cbVideoDevice->setCurrentIndex(1);
    ASSERT_TRUE(kit.window->Preview().Running()) << c.name;
    c.close(*kit.window);
    EXPECT_FALSE(kit.window->isVisible()) << c.name;
    EXPECT_FALSE(kit.window->Preview().Running()) << c.name;
    EXPECT_EQ(kit.Stored(), 0) << c.name;
    // The 0 written to AVSet.ini does not appear in the store, so the key could only be there if
    // the window had put it there.
    EXPECT_FALSE(kit.folder.Store()->contains("VideoDrvIndex")) << c.name;
    // Shown again, it starts from the stored choice.
    kit.window->show();
    // Row 1 was selected when the window closed, so 0 shows that the combo box does not hold on to
    // its old row.
    EXPECT_EQ(kit.window->Selected(), 0) << c.name;
    EXPECT_TRUE(kit.window->Preview().Running()) << c.name;
  }
}

TEST(FrmVideoWizzard, PictureQualityOpensTheCamerasAdjustments) {
  TWindowKit kit(1, {}, setuptest::kAdjustableCamera);
  TfrmVideoWizzard& w = *kit.window;
  ASSERT_TRUE(w.btnAdjust->isEnabled());
  w.btnAdjust->click();
  TfrmVideoAdjust* adjust = w.Preview().Adjustments();
  ASSERT_NE(adjust, nullptr);
  ASSERT_FALSE(adjust->Sliders().isEmpty());
  QSlider* contrast = adjust->findChild<QSlider*>("CONTRAST");
  ASSERT_NE(contrast, nullptr);
  contrast->setValue(contrast->minimum());
  // The slider alone has to reach the device, with no button pressed in between.
  EXPECT_EQ(adjust->DeviceValue("CONTRAST"), contrast->minimum());
  w.btnCancel->click();
  // Closing the window takes the adjustments away as well, so adjust and contrast must not be used
  // from here on.
  EXPECT_EQ(w.Preview().Adjustments(), nullptr);
}
