#pragma once
// TfrmMyGift ("我的礼物"): the gifts of one room visit, received and given,
// one row an entry of the statistic, with total rows.

#include <QDialog>
#include <memory>

class QTabWidget;
class QTreeWidget;
class TGiftStatistic;

namespace Ui {
class TfrmMyGift;
}

class TfrmMyGift : public QDialog {
  Q_OBJECT

 public:
  // The room keeps its window and only hides it on close; any other owner
  // (the lobby, after a room has closed) has it freed on close.
  enum class TOnClose { Hide, Free };

  TfrmMyGift(QWidget* owner, TOnClose onClose);
  ~TfrmMyGift() override;

  // Fills both lists and chooses the tab. Given coins reported negative
  // are kept positive in the statistic.
  void ShowStatistic(TGiftStatistic& statistic);

  QTabWidget* pcMyGift;
  QWidget* tsReceive;
  QWidget* tsSend;
  QTreeWidget* lvReceive;
  QTreeWidget* lvSend;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillReceived(const TGiftStatistic& statistic);
  void FillGiven(TGiftStatistic& statistic);

  std::unique_ptr<Ui::TfrmMyGift> ui;
};
