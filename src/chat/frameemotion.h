#pragma once
// TframeEmotion: one tab of the emotion picker - a paged grid of 15 x 6
// faces of 24x24 (their pictures' first frames), the hovered cell framed,
// the animated face in a preview at the side of the grid away from the
// mouse, its name as a hint, and a click that picks it.

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

#include "app/imagelist.h"
#include "chat/emotionmanager.h"
#include "chat/picturegrid.h"

class QFrame;
class QLabel;
class QMovie;
class QPushButton;

namespace Ui {
class TframeEmotion;
}

class TframeEmotion : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCellSize = 30;
  static constexpr int kRows = 6;
  static constexpr int kColumns = 15;
  static constexpr int kPictureSize = 24;

  // folder: the emotions folder with its trailing "/".
  TframeEmotion(const QString& folder, QWidget* parent = nullptr);
  ~TframeEmotion() override;

  // Adds the face when its picture can be read; a face without a picture
  // gets no cell (so every cell shows the face it names).
  void AddFace(const TFaceItem& face);
  // Lays the faces out on their pages, first page shown.
  void BuildGrid();
  int FaceCount() const { return FFaces.size(); }
  const TPictureGrid& Grid() const { return FGrid; }
  int HoveredFace() const { return FHovered; }
  int PreviewedFace() const { return FPreviewed; }
  // The hint shown for the previewed face; empty when none.
  const QString& HintText() const { return FHintText; }
  // Hides the preview and the hint (the picker closes).
  void HidePreview();

  void btnPriorClick();
  void btnNextClick();

  QWidget* pbImgs;
  QPushButton* btnPrior;
  QPushButton* btnNext;
  QLabel* lblPages;
  QPushButton* btnClose;
  QFrame* pnlPreview;
  QLabel* imgPreview;

 signals:
  void OnPick(const QString& fp, const QString& nType);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowPage();
  void PaintGrid();
  void Hover(QPoint point, QPoint globalPoint);
  void UpdatePreview(QPoint globalPoint);
  void Pick();

  std::unique_ptr<Ui::TframeEmotion> ui;
  QString FFolder;
  QList<TFaceItem> FFaces;
  TImageList ilLstEmotion{kPictureSize, kPictureSize};
  TPictureGrid FGrid{kCellSize, kRows, kColumns};
  int FHovered = -1;
  int FPreviewed = -1;
  QString FHintText;
  QMovie* FMovie = nullptr;
};
