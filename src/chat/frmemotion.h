#pragma once
// TfrmEmotion: the emotion picker ("选择表情") every form that offers
// emotions shares - one tab a group of the catalogue, each a page-able grid
// (TframeEmotion). The lobby makes it as it starts, so the faces are loaded
// early; a form that finds none makes it. The opening form points the pick
// callback at itself before each ShowAt; a pick calls it with the face's
// file and group and closes the picker. It closes too when it loses the
// focus or a tab's "关闭" is pressed; closing hides it.

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QTabWidget;
class TEmotionManager;
class TframeEmotion;

namespace Ui {
class TfrmEmotion;
}

class TfrmEmotion : public QWidget {
  Q_OBJECT

 public:
  // fp: the picture file relative to the emotions folder; nType: the
  // face's group as the catalogue gives it ("1" the free one).
  using TOnPick = std::function<void(const QString& fp, const QString& nType)>;

  // Loads the catalogue when it is not loaded yet (folder: the emotions
  // folder with its trailing "/") and builds the tabs and their faces.
  TfrmEmotion(TEmotionManager& catalogue, const QString& folder, QWidget* parent = nullptr);
  ~TfrmEmotion() override;

  // The program's picker, made with the catalogue and folder when there is
  // none yet; its maker frees it.
  static TfrmEmotion* Shared(TEmotionManager& catalogue, const QString& folder);
  // The program's picker, nullptr while there is none.
  static TfrmEmotion* Existing();

  void SetOnPick(TOnPick onPick) { FOnPick = std::move(onPick); }
  // Shown with its top left at the point, or its right or bottom edge there
  // when it would leave the screen.
  void ShowAt(QPoint point);
  bool Built() const { return FBuilt; }
  const QString& Folder() const { return FFolder; }
  const QList<TframeEmotion*>& Frames() const { return FFrames; }

  QLabel* lblLoading;
  QTabWidget* pgTab;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Build(TEmotionManager& catalogue);
  void FramePicked(const QString& fp, const QString& nType);

  std::unique_ptr<Ui::TfrmEmotion> ui;
  QString FFolder;
  QList<TframeEmotion*> FFrames;
  bool FBuilt = false;
  TOnPick FOnPick;
};
