#pragma once
// TfrmSeal: the seal window. Five tabs, one a seal type, list the seals of
// the seal list by their pictures; a hint tells a seal's name, price and
// time. Pressing the left button on a seal asks the room to stamp it on
// the target user (OnStampSeal); the window stays open.

#include <QDialog>
#include <array>
#include <memory>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class TImageList;
class TSealList;
struct TSealInfo;

namespace Ui {
class TfrmSeal;
}

class TfrmSeal : public QDialog {
  Q_OBJECT

 public:
  // Lists every seal of `seals` (read already) on the tab of its type,
  // drawn with their pictures of `pictures` (the data module's imgSeal).
  TfrmSeal(const TSealList& seals, const TImageList& pictures, QWidget* owner);
  ~TfrmSeal() override;

  void SetSealTarget(int userID, const QString& nickName);
  int TargetID() const { return FTargetID; }
  QString TargetNickName() const { return FTargetNick; }

  // The list of a type (1 to 5) and the seal an item stands for.
  QListWidget* SealListOf(int sealType) const;
  const TSealInfo* SealOf(const QListWidgetItem* item) const;
  // The hint text of a seal.
  static QString HintText(const TSealInfo& seal);
  QLabel* HintWindow() const { return FHint; }
  // The hint for a point of a list's viewport; hidden over no seal.
  void ShowHintAt(QListWidget* list, const QPoint& viewportPos);

  QTabWidget* pcSeal;

 signals:
  void OnStampSeal(int userID, int sealKey, const QString& nickName);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillLists();

  std::unique_ptr<Ui::TfrmSeal> ui;
  const TSealList& FSeals;
  std::array<QListWidget*, 5> FLists{};
  QLabel* FHint;
  int FTargetID = 0;
  QString FTargetNick;
};
