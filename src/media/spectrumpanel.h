#pragma once
// TSpectrumPanel: a small bar graph of the sound spectrum, drawn over the
// video of a panel. Eight bars; each shows the bottom part of the bar
// picture of the panel's skin element, as tall as its value (255 = the
// picture's whole height). Behind the bars lies a picture of what the
// parent shows there, taken once, so the panel looks transparent.
//
// The skin gives the bar picture: the skin element's rule sets the
// property skinPicture (qproperty-skinPicture: "gauge_spectrum.png"), a
// file of the skin folder (AppPath + "SkinRes/Default/") or an absolute
// path.

#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

class TSpectrumPanel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString skinPicture READ SkinPicture WRITE SetSkinPicture DESIGNABLE true)
  Q_PROPERTY(int spacing READ Spacing WRITE SetSpacing)

 public:
  static constexpr int kBarCount = 8;
  static constexpr int kFullValue = 255;

  explicit TSpectrumPanel(QWidget* parent = nullptr);
  ~TSpectrumPanel() override;

  // count signed 16-bit values, read as count / 2 (real, imaginary) pairs:
  // bar i becomes the truncated length of pair i (the first eight pairs;
  // bars without a pair keep their value). Paints at once.
  void ShowSpectrum(const int16_t* data, int count);

  int Bar(int index) const { return FBars.at(size_t(index)); }
  // Spacing only shifts the row of bars to the right.
  int Spacing() const { return FSpacing; }
  void SetSpacing(int spacing);
  // The height the bars are measured against: the bar picture's height,
  // 0 without a picture.
  int RealHeight() const { return FBarPicture.height(); }

  // The bar picture's file as the skin names it, and the picture read.
  const QString& SkinPicture() const { return FSkinPicture; }
  void SetSkinPicture(const QString& file);
  const QImage& BarPicture() const { return FBarPicture; }

  // Takes the background again the next time the panel is drawn (the
  // parent's look under it changed).
  void ResetBackground();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void TakeBackground();
  void Compose();

  std::array<int, kBarCount> FBars{};
  int FSpacing = 1;
  QString FSkinPicture;
  QImage FBarPicture;
  QImage FBackground;  // what the parent shows under the panel; null until taken
  QImage FFrame;       // background and bars, as last painted
  bool FTakingBackground = false;
};
