// The font text format and the font picker.
#include "chat/framefont.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "chat/fonttext.h"

namespace {

// Name, size, colour as a decimal number, then bold, italic and underline as 0 or 1. A
// default-built TChatFont formats to exactly this text, so it serves both as input and as expected
// output.
const QString kDefaultText = QStringLiteral("宋体,9,0,0,0,0");

TEST(FontTextTest, DefaultFontAndItsText) {
  EXPECT_EQ(FormatFontText(TChatFont{}), kDefaultText);
  const std::optional<TChatFont> font = ParseFontText(kDefaultText);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->Name, QStringLiteral("宋体"));
  EXPECT_EQ(font->Size, 9);
  EXPECT_EQ(font->Color, 0);
  EXPECT_EQ(font->Styles(), TFontStyles());
}

// Covers parsing and formatting as inverses, and two lenient readings. 4278190088 is 0xFF000008;
// as a signed 32-bit number it is 4278190088 - 4294967296 = -16777208, the value the last check
// wants.
TEST(FontTextTest, FieldsRoundTrip) {
  const std::optional<TChatFont> font = ParseFontText("Arial,12,255,1,0,1");
  ASSERT_TRUE(font);
  // The inner parentheses keep the commas of the braced value from being taken by the EXPECT_EQ
  // macro as further arguments.
  EXPECT_EQ(*font, (TChatFont{"Arial", 12, 255, true, false, true}));
  EXPECT_EQ(FormatFontText(*font), "Arial,12,255,1,0,1");
  // Only the number 1 sets a style.
  EXPECT_EQ(ParseFontText("Arial,12,255,2,0,0")->Bold, false);
  // A colour written in its unsigned form is the same TColor.
  EXPECT_EQ(ParseFontText("Arial,9,4278190088,0,0,0")->Color, -16777208);
}

// A text is refused when it has fewer than six fields, when its size, colour or a style field is
// no number, or when the size is out of range. Sizes 0 and 500 are both refused; the exact limits
// are not pinned here.
TEST(FontTextTest, TextsThatAreNoFontTexts) {
  for (const QString& text :
       {QString(), QStringLiteral("Arial"), QStringLiteral("Arial,9,0,0,0"),
        QStringLiteral("Arial,x,0,0,0,0"), QStringLiteral("Arial,9,red,0,0,0"),
        QStringLiteral("Arial,9,0,0,y,0"), QStringLiteral("Arial,0,0,0,0,0"),
        QStringLiteral("Arial,500,0,0,0,0")}) {
    EXPECT_FALSE(ParseFontText(text)) << text.toStdString();
  }
}

class FrameFontTest : public ::testing::Test {
 protected:
  // Finds controls by object name, so renaming one in the frame breaks these tests. A missing
  // child is recorded with EXPECT_NE, since the ASSERT macros can only return from void functions.
  template <typename T>
  T* Child(const char* name) {
    T* child = FFrame.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  TframeFont FFrame;
};

TEST_F(FrameFontTest, FrameLooksAsDesigned) {
  EXPECT_EQ(FFrame.size(), QSize(362, 24));
  EXPECT_EQ(FFrame.palette().color(QPalette::Window), QColor(0xE6, 0xF2, 0xFD));
  QComboBox* sizes = Child<QComboBox>("cmbFontSize");
  QStringList items;
  for (int i = 0; i < sizes->count(); ++i) items << sizes->itemText(i);
  EXPECT_EQ(items, QStringList({"8", "9", "10", "11", "12", "14", "16", "18"}));
  // Before a text has been loaded there is no font at all, which is not the same as the default
  // font.
  EXPECT_FALSE(FFrame.GetFont());
}

TEST_F(FrameFontTest, LoadingShowsTheFontWithoutReportingAChange) {
  // The spy is connected before the load, so a signal sent while the controls are being filled
  // would be counted.
  QSignalSpy changes(&FFrame, &TframeFont::OnFontChange);
  FFrame.LoadFontText("Arial,12,255,1,0,1");
  EXPECT_TRUE(Child<QToolButton>("btnBold")->isChecked());
  EXPECT_FALSE(Child<QToolButton>("btnItalic")->isChecked());
  EXPECT_TRUE(Child<QToolButton>("btnUnderline")->isChecked());
  EXPECT_EQ(Child<QFontComboBox>("cmbFontName")->currentText(), "Arial");
  EXPECT_EQ(Child<QComboBox>("cmbFontSize")->currentText(), "12");
  EXPECT_EQ(FFrame.FontText(), "Arial,12,255,1,0,1");
  EXPECT_EQ(changes.count(), 0);

  // A size that is no entry of the box selects none.
  FFrame.LoadFontText("Arial,13,0,0,0,0");
  EXPECT_EQ(Child<QComboBox>("cmbFontSize")->currentIndex(), -1);
  EXPECT_FALSE(Child<QToolButton>("btnBold")->isChecked());
}

// A text is taken whole or not at all: "Arial,big,255,1,0,1" has five usable fields, yet none of
// them reaches the frame.
TEST_F(FrameFontTest, ABrokenFontTextChangesNothing) {
  FFrame.LoadFontText("Arial,12,255,1,0,1");
  FFrame.LoadFontText("Arial,12,255");
  FFrame.LoadFontText("Arial,big,255,1,0,1");
  FFrame.LoadFontText(QString());
  EXPECT_EQ(FFrame.FontText(), "Arial,12,255,1,0,1");
  EXPECT_EQ(FFrame.GetFont()->Size, 12);
  EXPECT_TRUE(Child<QToolButton>("btnBold")->isChecked());
}

// Argument 1 of the signal is the complete new font text. Bold on gives 1,0,0; underline on and
// bold off again gives 0,0,1, so each report builds on the state left by the click before.
TEST_F(FrameFontTest, EachUserChangeIsReportedWithTheNewFontText) {
  FFrame.LoadFontText(kDefaultText);
  QSignalSpy changes(&FFrame, &TframeFont::OnFontChange);
  QTest::mouseClick(Child<QToolButton>("btnBold"), Qt::LeftButton);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.last().at(1).toString(), QStringLiteral("宋体,9,0,1,0,0"));
  QTest::mouseClick(Child<QToolButton>("btnUnderline"), Qt::LeftButton);
  QTest::mouseClick(Child<QToolButton>("btnBold"), Qt::LeftButton);
  EXPECT_EQ(changes.last().at(1).toString(), QStringLiteral("宋体,9,0,0,0,1"));
  EXPECT_EQ(FFrame.FontText(), QStringLiteral("宋体,9,0,0,0,1"));
  EXPECT_TRUE(FFrame.GetFont()->Underline);
}

TEST_F(FrameFontTest, SizeBoxTakesItsTextAndEightWhenItIsNoNumber) {
  FFrame.LoadFontText(kDefaultText);
  QSignalSpy changes(&FFrame, &TframeFont::OnFontChange);
  QComboBox* sizes = Child<QComboBox>("cmbFontSize");
  // Without clearing, the typed digits would join the loaded 9 instead of replacing it. Only the
  // last report is checked afterwards, because typing changes the text one key at a time.
  sizes->lineEdit()->clear();
  QTest::keyClicks(sizes->lineEdit(), "14");
  EXPECT_EQ(FFrame.GetFont()->Size, 14);
  EXPECT_EQ(changes.last().at(1).toString(), QStringLiteral("宋体,14,0,0,0,0"));
  // The box now reads "14x", which is no number, so the size falls back to 8 instead of staying at
  // 14.
  QTest::keyClicks(sizes->lineEdit(), "x");
  EXPECT_EQ(FFrame.GetFont()->Size, 8);
  EXPECT_EQ(changes.last().at(1).toString(), QStringLiteral("宋体,8,0,0,0,0"));
}

TEST_F(FrameFontTest, ColourIsTakenOnlyWhenTheDialogIsConfirmed) {
  FFrame.LoadFontText(kDefaultText);
  std::optional<QColor> answer = QColor(0x12, 0x34, 0x56);
  QColor offered;
  // The chooser stands in for the modal colour dialog. It captures by reference, so emptying
  // answer later turns the same chooser into a cancelled dialog.
  FFrame.SetColorChooser([&](const QColor& current, QWidget*) {
    offered = current;
    return answer;
  });
  QSignalSpy changes(&FFrame, &TframeFont::OnFontChange);
  QTest::mouseClick(Child<QToolButton>("btnColor"), Qt::LeftButton);
  EXPECT_EQ(offered, QColor(Qt::black));
  ASSERT_EQ(changes.count(), 1);
  // Red sits in the lowest byte of a TColor: 0x12, 0x34, 0x56 becomes 0x563412, which is 5649426
  // in the text.
  EXPECT_EQ(FFrame.GetFont()->Color, 0x563412);
  EXPECT_EQ(changes.last().at(1).toString(), QStringLiteral("宋体,9,5649426,0,0,0"));

  answer.reset();
  QTest::mouseClick(Child<QToolButton>("btnColor"), Qt::LeftButton);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(FFrame.GetFont()->Color, 0x563412);
}

// FontToText puts a font into the frame and its text is read back through FontText; TextToFont
// goes the other way and tells whether the text was accepted.
TEST_F(FrameFontTest, FontToTextFillsInTheDefaults) {
  FFrame.FontToText(TChatFont{});
  EXPECT_EQ(FFrame.FontText(), kDefaultText);
  EXPECT_TRUE(FFrame.TextToFont(kDefaultText));
  EXPECT_EQ(*FFrame.GetFont(), (TChatFont{QStringLiteral("宋体"), 9, 0, false, false, false}));
}

}  // namespace
