/*
 * Drives the network choice window through its named controls, with the remembered choice kept in
 * an INI file in a temporary folder. Each case writes NetType to the store before it builds the
 * window, because the window takes its checked radio button from there. The cases then look at the
 * texts and the checked button, click a choice and OK or Cancel and read the store back, or
 * compare pictures of the two buttons under a loaded skin.
 */
#include "lobby/frmnetchoose.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>

#include "app/skin.h"
#include "common/nettype.h"
#include "support/testpaths.h"

namespace {

class NetChooseTest : public ::testing::Test {
 protected:
  template <typename T>
  static T* Control(QWidget& window, const char* name) {
    // ASSERT_NE needs a function returning void, so a name that finds nothing is recorded with
    // EXPECT_NE and the test runs on.
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  QTemporaryDir dir;
  // Declared after dir because its path is built from it. Members are destroyed in reverse, so the
  // settings are written out before the folder is removed.
  QSettings store{dir.path() + "/registry.ini", QSettings::IniFormat};
};

TEST_F(NetChooseTest, ShowsItsTextsAndTheRememberedChoice) {
  // 0 checks crbTelecom. 1 and 7 both check crbNetcom, so a stored number other than 0 need not be
  // 1 to count as the second choice.
  for (const auto& [netType, netcom] : {std::pair{0, false}, {1, true}, {7, true}}) {
    store.setValue("NetType", netType);
    TfrmNetChoose window(nullptr, &store);
    EXPECT_EQ(window.size(), QSize(267, 232));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("网络选择"));
    EXPECT_EQ(Control<QRadioButton>(window, "crbTelecom")->text(), QStringLiteral("电信"));
    EXPECT_EQ(Control<QRadioButton>(window, "crbNetcom")->text(), QStringLiteral("网通"));
    EXPECT_EQ(Control<QCheckBox>(window, "crbDefaultChoose")->text(),
              QStringLiteral("下次登录为默认选择的网络"));
    QStringList labels;
    for (QLabel* label : window.findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("系统判断您当前的网络类型为：  电信")));
    EXPECT_TRUE(labels.contains(QStringLiteral("您还可以手动选择网络类型")));
    EXPECT_EQ(Control<QRadioButton>(window, "crbNetcom")->isChecked(), netcom) << netType;
    EXPECT_EQ(Control<QRadioButton>(window, "crbTelecom")->isChecked(), !netcom) << netType;
  }
}

TEST_F(NetChooseTest, OkKeepsTheChoiceAndCancelKeepsNothing) {
  struct Case {
    int before;
    const char* choose;
    const char* button;
    int after;
  };
  // Every row clicks the button opposite to the stored value. After OK the store must have
  // changed, after Cancel it must still hold the old choice: 0, then crbNetcom and btnCancel,
  // leaves kTelecom.
  const QList<Case> cases = {
      {0, "crbNetcom", "btnOK", nettype::kOther},
      {1, "crbTelecom", "btnOK", nettype::kTelecom},
      {0, "crbNetcom", "btnCancel", nettype::kTelecom},
      {1, "crbTelecom", "btnCancel", nettype::kOther},
  };
  for (const Case& c : cases) {
    store.setValue("NetType", c.before);
    TfrmNetChoose window(nullptr, &store);
    window.show();
    Control<QRadioButton>(window, c.choose)->click();
    auto* button = Control<QPushButton>(window, c.button);
    EXPECT_EQ(button->text(), QString::fromLatin1(c.button) == "btnOK" ? QStringLiteral("确定")
                                                                       : QStringLiteral("取消"));
    button->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(ReadNetType(store), c.after) << c.choose << " " << c.button;
  }
}

TEST_F(NetChooseTest, DrawsTheChoiceInTheSkin) {
  TSkinData skin;
  ASSERT_TRUE(skin.LoadFromFile(testpaths::SourceDir() + "data/SkinRes/Default/skin1.skn"));
  ApplySkinToApplication(skin, *qApp);
  store.setValue("NetType", 1);
  TfrmNetChoose window(nullptr, &store);
  window.show();
  const QImage picture = window.grab().toImage();
  if (const QString folder = qEnvironmentVariable("VELORA_SHOT_DIR"); !folder.isEmpty())
    picture.save(folder + "/frmnetchoose.png");
  // The skin belongs to the application and would stay for later tests, so an empty one replaces
  // it. The picture is already taken and keeps the skinned look.
  ApplySkinToApplication(TSkinData(), *qApp);

  // The chosen and the other radio button look different at their marks.
  auto mark = [&](const char* name) {
    QWidget* button = Control<QWidget>(window, name);
    // The position is mapped to the window because the picture is in window coordinates, while a
    // button knows its place relative to its parent.
    const QPoint origin = button->mapTo(&window, QPoint(0, 0));
    return picture.copy(QRect(origin, QSize(16, button->height())));
  };
  EXPECT_NE(mark("crbNetcom"), mark("crbTelecom"));
}

}  // namespace
