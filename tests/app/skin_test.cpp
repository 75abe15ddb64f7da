// Skins: a style sheet file whose selectors are skin elements.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/skin.h"
#include "support/testpaths.h"

namespace {

// Every test leaves the application unskinned again.
class SkinTest : public testing::Test {
 protected:
  // The style sheet belongs to the one application object that all tests in the process share, so
  // a skin left behind would colour the widgets of later tests.
  void TearDown() override { qApp->setStyleSheet(QString()); }
};

// Polishing first makes the widget take up the current style sheet before it is drawn. The sample
// is the middle pixel, for a 40 by 20 panel the one at (20, 10), well away from borders.
QRgb CentreOf(QWidget& w) {
  w.ensurePolished();
  const QImage image = w.grab().toImage();
  return image.pixel(image.width() / 2, image.height() / 2);
}

TEST_F(SkinTest, AMissingOrEmptySkinFileLeavesTheSkinEmpty) {
  QTemporaryDir dir;
  TSkinData skin;
  EXPECT_FALSE(skin.LoadFromFile(dir.path() + "/none.skn"));
  EXPECT_TRUE(skin.IsEmpty());

  QFile empty(dir.path() + "/empty.skn");
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  // The file exists and can be opened but holds no bytes, and that counts as a failed load just as
  // a missing file does.
  EXPECT_FALSE(skin.LoadFromFile(empty.fileName()));
  EXPECT_TRUE(skin.IsEmpty());
}

TEST_F(SkinTest, AControlTakesTheLookOfItsSkinElementAndLosesItWhenTheElementGoes) {
  QTemporaryDir dir;
  QFile file(dir.path() + "/test.skn");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[skin=\"panel_hall_top\"] { background-color: #123456; }\n");
  // Closing flushes the buffered rule to disk; without it the load below could find an empty file.
  file.close();
  TSkinData skin;
  ASSERT_TRUE(skin.LoadFromFile(file.fileName()));
  ApplySkinToApplication(skin, *qApp);

  QWidget panel;  // a plain widget, as most panels are
  panel.resize(40, 20);
  // The base colour is taken with the skin already applied but before the panel has a name, so it
  // also shows what an unnamed widget looks like under this skin.
  const QRgb unskinned = CentreOf(panel);

  SetSkinElement(&panel, "panel_hall_top");
  EXPECT_EQ(SkinElement(&panel), "panel_hall_top");
  EXPECT_EQ(CentreOf(panel), qRgb(0x12, 0x34, 0x56));

  // An empty name takes the panel out of the skin. The colour must return at once, with no new
  // call to ApplySkinToApplication.
  SetSkinElement(&panel, QString());
  EXPECT_EQ(SkinElement(&panel), "");
  EXPECT_EQ(CentreOf(panel), unskinned);
}

TEST_F(SkinTest, AnEmptySkinDrawsWindowsWithoutIt) {
  // A sheet is set beforehand so that an empty result proves the old one was removed, rather than
  // that there was none.
  qApp->setStyleSheet("QWidget { background: red; }");
  ApplySkinToApplication(TSkinData(), *qApp);
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

// A file that cannot be opened is reported here and gives an empty string, since a function with a
// return value cannot use ASSERT. Latin-1 maps each byte to one character, so bytes outside ASCII
// cannot upset the search for ASCII selectors. SourceDir must end in a slash, as the path is
// simply appended.
QString ShippedSkin(const QString& name) {
  QFile file(testpaths::SourceDir() + "data/SkinRes/Default/" + name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  return QString::fromLatin1(file.readAll());
}

// The element names the windows give their controls: the shipped skin
// must style each of them.
TEST_F(SkinTest, TheShippedSkinStylesEveryElementTheWindowsUse) {
  const QString skin = ShippedSkin("skin1.skn");
  // The names are compared exactly, including case, as in panel_Luxury2, and the minus sign in
  // button_mic_state_-1.
  const char* elements[] = {
      "panel_hall_top",
      "panel_room_top",
      "panel_room_left",
      "panel_user",
      "panel_gift",
      "panel_horn",
      "panel_giftvalue",
      "panel_scroll",
      "panel_Luxury2",
      "panel_room_right_bottom",
      "panel_userlist_search",
      "button_exit",
      "button_changeaccount",
      "button_top_owner_set",
      "button_modifyinfo",
      "button_addcard",
      "button_mic_state_-1",
      "button_mic_state_1",
      "button_mic_state_2",
      "button_mic_state_3",
      "button_mic_state_4",
      "toolbutton",
      "toolbutton_hall_tool1",
      "toolbutton_hall_tool7",
      "edit",
      "listbox",
      "tab",
      "headerbutton",
      "vscrollbar",
      "gauge",
      "gauge_spectrum",
  };
  // The search text includes the closing quote and bracket, so [skin="panel_gift"] is not
  // satisfied by a rule for panel_giftvalue.
  for (const char* element : elements)
    EXPECT_TRUE(skin.contains(QStringLiteral("[skin=\"%1\"]").arg(element))) << element;
}

TEST_F(SkinTest, TheShippedSkinsAreValidStyleSheets) {
  for (const QString name : {"skin1.skn", "skin2.skn"}) {
    const QString skin = ShippedSkin(name);
    // Unequal counts mean that a rule was left open or closed twice.
    EXPECT_EQ(skin.count('{'), skin.count('}')) << name.toStdString();
    // Qt ignores a style sheet it cannot parse; a parsed one changes how a
    // skinned panel is drawn.
    QWidget panel;
    panel.resize(40, 20);
    SetSkinElement(&panel, "listbox");
    // This is the panel's colour with no style sheet at all, which holds for the second skin too
    // because the sheet is cleared at the end of each round.
    const QRgb before = CentreOf(panel);
    qApp->setStyleSheet(skin);
    EXPECT_NE(CentreOf(panel), before) << name.toStdString();
    qApp->setStyleSheet(QString());
  }
}

// A small window of the look, saved for a person to see.
TEST_F(SkinTest, DemoWindowWithTheShippedSkin) {
  TSkinData skin;
  ASSERT_TRUE(skin.LoadFromFile(testpaths::SourceDir() + "data/SkinRes/Default/skin1.skn"));
  ApplySkinToApplication(skin, *qApp);

  QDialog window;
  window.resize(520, 330);
  auto* column = new QVBoxLayout(&window);
  // Without margins the top bar reaches the window's left edge, which the colour sample at x = 4
  // further down relies on.
  column->setContentsMargins(0, 0, 0, 0);

  auto* top = new QFrame;
  SetSkinElement(top, "panel_hall_top");
  top->setFixedHeight(64);
  auto* topRow = new QHBoxLayout(top);
  topRow->addWidget(new QLabel(QString::fromUtf8("欢迎您：") + "Velora"));
  topRow->addStretch();
  for (int i = 1; i <= 3; ++i) {
    auto* tool = new QToolButton;
    tool->setText(QString::number(i));
    SetSkinElement(tool, QStringLiteral("toolbutton_hall_tool%1").arg(i));
    topRow->addWidget(tool);
  }
  column->addWidget(top);

  // This layout has no parent yet. Adding it to the column at the end moves its widgets into the
  // window, which then owns and deletes them.
  auto* body = new QHBoxLayout;
  auto* tabs = new QTabWidget;
  SetSkinElement(tabs, "tab");
  auto* list = new QListWidget;
  // Thirty rows in a window 330 pixels high need a scroll bar as soon as a row is taller than 11
  // pixels.
  for (int i = 0; i < 30; ++i) list->addItem(QString::fromUtf8("房间 %1").arg(i));
  list->setCurrentRow(1);
  tabs->addTab(list, QString::fromUtf8("大厅列表"));
  tabs->addTab(new QWidget, "2");
  body->addWidget(tabs);

  auto* right = new QWidget;
  SetSkinElement(right, "panel_room_left");
  auto* rightColumn = new QVBoxLayout(right);
  auto* exit = new QPushButton(QString::fromUtf8("退出"));
  SetSkinElement(exit, "button_exit");
  auto* change = new QPushButton("account");
  SetSkinElement(change, "button_changeaccount");
  // This button gets no element name, so the picture also shows how an unnamed button looks under
  // the skin.
  auto* plain = new QPushButton("OK");
  auto* edit = new QLineEdit(QString::fromUtf8("搜索"));
  SetSkinElement(edit, "edit");
  rightColumn->addWidget(edit);
  rightColumn->addWidget(exit);
  rightColumn->addWidget(change);
  rightColumn->addWidget(plain);
  auto* bottom = new QWidget;
  SetSkinElement(bottom, "panel_giftvalue");
  bottom->setFixedHeight(40);
  rightColumn->addWidget(bottom);
  body->addWidget(right);
  body->setContentsMargins(8, 8, 8, 8);
  column->addLayout(body);

  // Grabbing lays the window out and draws it without showing it. The heights of the bar and the
  // exit button are read only after this, when they are final.
  const QImage shot = window.grab().toImage();
  EXPECT_TRUE(testpaths::KeepPicture(shot, "skin1-demo.png"));
  // The look: a blue top bar, a warm orange exit button.
  const QRgb bar = shot.pixel(4, top->height() / 2);
  // The margin of 60 allows for a change of shade but not of hue: blue 130 with red 60 passes, a
  // neutral grey does not.
  EXPECT_GT(qBlue(bar), qRed(bar) + 60);
  // The button is drawn on its own, so the position counts from its own corner; x = 4 lies near
  // the left edge, clear of the centred caption.
  const QRgb exitColour = exit->grab().toImage().pixel(4, exit->height() / 2);
  EXPECT_GT(qRed(exitColour), qBlue(exitColour) + 60);
}

}  // namespace
