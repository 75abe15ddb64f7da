#pragma once
// TfrmPersonMic ("我的私麦"): the users who watch the own private
// microphone, one checkable row each, and the button that cuts the checked
// ones off. The form only asks: each cut reaches the room as OnCutViewer;
// the record stays in the manager until the engine reports the viewer gone.

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class TPersonMicManage;

namespace Ui {
class TfrmPersonMic;
}

class TfrmPersonMic : public QDialog {
  Q_OBJECT

 public:
  // The list's columns.
  enum Column { colUserID, colNickName, colVipKind, colConnectTime };

  explicit TfrmPersonMic(QWidget* owner = nullptr);
  ~TfrmPersonMic() override;

  // Remembers the manager and fills the list from it again (checks are
  // lost); nullptr empties the list.
  void ShowViewers(const TPersonMicManage* manager);
  const TPersonMicManage* Manager() const { return FManager; }

  // "断开": every checked row, last to first, is cut and taken off the list.
  void btnCutClick();

  // The controls, by the names the form gives them.
  QLabel* lblViewers;
  QTreeWidget* lvViewers;
  QPushButton* btnCut;

 signals:
  void OnCutViewer(int userID);

 private:
  std::unique_ptr<Ui::TfrmPersonMic> ui;
  const TPersonMicManage* FManager = nullptr;
};
