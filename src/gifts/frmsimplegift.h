#pragma once
// TfrmSimpleGift: the quick gift window of the video panels' second gift
// button. It offers the first four quick gifts of the room catalogue and a
// quantity; confirming makes them the catalogue's quick-give choice, which
// the first gift button then gives. One for the whole program.

#include <QList>
#include <QWidget>
#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;
class TGiftInfoManager;

namespace Ui {
class TfrmSimpleGift;
}

class TfrmSimpleGift : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPlaces = 4;

  // pictureFolder: where the pictures are, named by the plain decimal ID.
  TfrmSimpleGift(TGiftInfoManager& gifts, const QString& pictureFolder, QWidget* parent = nullptr);
  ~TfrmSimpleGift() override;

  // The program's quick gift window, made at start-up; nullptr when there
  // is none. A window set here is unset when it is destroyed.
  static TfrmSimpleGift* Program();
  static void SetProgram(TfrmSimpleGift* window);

  // The window with its top left corner at the screen point.
  void ShowAt(const QPoint& screenPoint);
  // The gifts of each place, collected at the first showing after the
  // catalogue was loaded; 0 for an empty place.
  const std::array<int, kPlaces>& PlaceGifts() const { return FPlaceGifts; }
  bool Collected() const { return FCollected; }

  void btnOKClick();

  std::array<QLabel*, kPlaces> imgGift{};
  std::array<QRadioButton*, kPlaces> rbGift{};
  QComboBox* cbbCount;
  QPushButton* btnOK;
  QToolButton* btnClose;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Collect();

  std::unique_ptr<Ui::TfrmSimpleGift> ui;
  TGiftInfoManager& FGifts;
  QString FPictureFolder;
  std::array<int, kPlaces> FPlaceGifts{};
  bool FCollected = false;
};
