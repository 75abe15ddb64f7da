#pragma once
// TfrmSelectFace: the head picture picker ("选择头像"). It shows the 40x40
// head pictures of a picture list in a paged 10 x 5 grid, frames the cell
// under the mouse, and a click on a picture closes it and reports the
// picture's index (the same index names the same picture in the list).
// It is a borderless tool window that stays on top and closes when it loses
// the focus or "关闭" is pressed; closing hides it, so it can be shown
// again.
//
//   auto* picker = new TfrmSelectFace(gDorvane->FaceList, owner);
//   connect(picker, &TfrmSelectFace::OnFaceChosen, owner,
//           [=] { useFace(picker->SelectedFace()); });
//   picker->ShowAt(x, y);

#include <QWidget>
#include <memory>

#include "chat/picturegrid.h"

class QLabel;
class QPushButton;
class TImageList;

namespace Ui {
class TfrmSelectFace;
}

class TfrmSelectFace : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCellSize = 41;
  static constexpr int kRows = 5;
  static constexpr int kColumns = 10;

  // faces: the head pictures; the list must outlive the picker.
  explicit TfrmSelectFace(const TImageList& faces, QWidget* parent = nullptr);
  ~TfrmSelectFace() override;

  // Top left at (x, y), shown and active.
  void ShowAt(int x, int y);
  // The index chosen by the last click; -1 before any.
  int SelectedFace() const { return FSelectedFace; }
  // The cell under the mouse, -1 none.
  int HoveredFace() const { return FHovered; }
  const TPictureGrid& Grid() const { return FGrid; }

  void btnPriorClick();
  void btnNextClick();

  QWidget* pbImgs;
  QPushButton* btnPrior;
  QPushButton* btnNext;
  QLabel* lblPages;
  QPushButton* btnClose;

 signals:
  // A picture was clicked; SelectedFace() holds its index.
  void OnFaceChosen();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void PaintGrid();
  void Hover(QPoint point);
  void Pick();
  void ShowPage();

  std::unique_ptr<Ui::TfrmSelectFace> ui;
  const TImageList& FFaces;
  TPictureGrid FGrid{kCellSize, kRows, kColumns};
  int FHovered = -1;
  int FSelectedFace = -1;
};
