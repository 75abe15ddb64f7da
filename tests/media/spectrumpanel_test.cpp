// The spectrum bars: values from the data, heights from the bar picture,
// the parent's look behind them, and the picture named by the skin.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <vector>

#include "app/skin.h"
#include "media/frameavshow.h"
#include "media/spectrumpanel.h"
#include "mediatestsupport.h"

namespace {

const QRgb kBar = qRgb(250, 20, 20);
const QRgb kBehind = qRgb(20, 40, 200);

// A bar picture of one colour, W x H, as a file.
QString BarFile(const QTemporaryDir& dir, int w, int h) {
  QImage bar(w, h, QImage::Format_RGB32);
  bar.fill(kBar);
  const QString file = dir.path() + QStringLiteral("/bar%1x%2.png").arg(w).arg(h);
  bar.save(file);
  return file;
}

// The painted rows of the bar colour in column x, counted from the bottom
// edge up to the first row of another colour.
int BarRows(const QImage& picture, int x) {
  int rows = 0;
  for (int y = picture.height() - 1; y >= 0 && picture.pixel(x, y) == kBar; --y) ++rows;
  return rows;
}

std::vector<int16_t> Pairs(std::initializer_list<std::pair<int, int>> pairs) {
  std::vector<int16_t> data;
  for (auto [re, im] : pairs) {
    data.push_back(int16_t(re));
    data.push_back(int16_t(im));
  }
  return data;
}

}  // namespace

TEST(SpectrumPanel, BarValuesAreTheLengthsOfThePairs) {
  TSpectrumPanel panel;
  const auto data = Pairs({{3, 4},
                           {-6, 8},
                           {255, 0},
                           {0, -100},
                           {1, 1},
                           {0, 0},
                           {7, 0},
                           {0, 9},
                           {500, 500}});  // a ninth pair is read and not used
  panel.ShowSpectrum(data.data(), int(data.size()));
  const int expected[] = {5, 10, 255, 100, 1, 0, 7, 9};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(panel.Bar(i), expected[i]) << "bar " << i;

  // Bars without a pair keep their value; an odd value left over is not a pair.
  std::vector<int16_t> two = {0, 12, 5, 0, 99};
  panel.ShowSpectrum(two.data(), int(two.size()));
  EXPECT_EQ(panel.Bar(0), 12);
  EXPECT_EQ(panel.Bar(1), 5);
  EXPECT_EQ(panel.Bar(2), 255);
}

TEST(SpectrumPanel, BarHeightsAndPlaces) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    int value;
    int barHeight;
    int rows;
  } cases[] = {
      {"half of 20 rows", 128, 20, 10}, {"full", 255, 20, 20},
      {"above full", 300, 20, 20},      {"nothing", 0, 20, 0},
      {"one step", 13, 20, 1},          {"just under a step", 12, 20, 0},
      {"half of 30 rows", 128, 30, 15},
  };
  for (const Case& c : cases) {
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(kBehind));
    parent.setPalette(palette);
    parent.resize(100, 60);
    auto* panel = new TSpectrumPanel(&parent);
    panel->setGeometry(2, 10, 70, c.barHeight);
    panel->SetSkinPicture(BarFile(dir, 8, c.barHeight));
    ASSERT_EQ(panel->RealHeight(), c.barHeight);
    // Bar 3 carries the value; the others stay empty.
    const auto data = Pairs({{0, 0}, {0, 0}, {0, 0}, {c.value, 0}});
    panel->ShowSpectrum(data.data(), int(data.size()));
    const QImage picture = panel->grab().toImage();
    // Bar 3 lies from x = 3 * 8 + Spacing (1) to 4 * 8 + 1.
    for (int x : {25, 28, 32}) EXPECT_EQ(BarRows(picture, x), c.rows) << c.name << " x " << x;
    for (int x : {0, 24, 33, 60}) EXPECT_EQ(BarRows(picture, x), 0) << c.name << " x " << x;
    // Above the bar the parent's own look shows.
    EXPECT_EQ(picture.pixel(28, 0) & RGB_MASK,
              c.rows == c.barHeight ? kBar & RGB_MASK : kBehind & RGB_MASK)
        << c.name;
  }
}

TEST(SpectrumPanel, SpacingShiftsTheRowOfBars) {
  QTemporaryDir dir;
  TSpectrumPanel panel;
  panel.resize(80, 20);
  panel.SetSkinPicture(BarFile(dir, 8, 20));
  panel.SetSpacing(5);
  const auto data = Pairs({{255, 0}});
  panel.ShowSpectrum(data.data(), int(data.size()));
  const QImage picture = panel.grab().toImage();
  EXPECT_EQ(BarRows(picture, 4), 0);
  EXPECT_EQ(BarRows(picture, 5), 20);
  EXPECT_EQ(BarRows(picture, 12), 20);
  EXPECT_EQ(BarRows(picture, 13), 0);
}

TEST(SpectrumPanel, WithoutAPictureOrSizeNothingIsDrawn) {
  const auto data = Pairs({{255, 0}, {255, 0}});
  TSpectrumPanel bare;
  bare.resize(70, 20);
  bare.ShowSpectrum(data.data(), int(data.size()));
  const QImage picture = bare.grab().toImage();
  EXPECT_EQ(BarRows(picture, 4), 0);

  QTemporaryDir dir;
  TSpectrumPanel flat;
  flat.SetSkinPicture(BarFile(dir, 8, 20));
  flat.resize(70, 0);
  flat.ShowSpectrum(data.data(), int(data.size()));  // must not fail
  EXPECT_EQ(flat.Bar(0), 255);
}

TEST(SpectrumPanel, TheSkinElementNamesTheBarPicture) {
  QTemporaryDir dir;
  const QString file = BarFile(dir, 6, 24);
  qApp->setStyleSheet(
      QStringLiteral("[skin=\"gauge_spectrum\"] { qproperty-skinPicture: \"%1\"; }").arg(file));
  TSpectrumPanel panel;
  SetSkinElement(&panel, QStringLiteral("gauge_spectrum"));
  panel.ensurePolished();
  EXPECT_EQ(panel.SkinPicture(), file);
  EXPECT_EQ(panel.BarPicture().size(), QSize(6, 24));
  qApp->setStyleSheet(QString());
}

TEST(SpectrumPanel, TheShippedSkinGivesTheVideoPanelsBarPicture) {
  mediatest::TShippedSkin skin;
  ASSERT_TRUE(skin.Loaded());
  TframeAVShow panel;
  panel.ensurePolished();
  panel.pnlSpectrum->ensurePolished();
  EXPECT_EQ(SkinElement(panel.pnlSpectrum), "gauge_spectrum");
  EXPECT_EQ(panel.pnlSpectrum->BarPicture().size(), QSize(8, 20));
  EXPECT_EQ(panel.pnlSpectrum->size(), QSize(70, 20));
  EXPECT_EQ(panel.pnlSpectrum->Spacing(), 1);
}
