#pragma once
// TfrmNetChoose: the small window where the user picks the network kind
// (telecom or the other network) that preselects the login point at the
// next start.

#include <QDialog>
#include <QString>
#include <memory>

class QSettings;

namespace Ui {
class TfrmNetChoose;
}

class TfrmNetChoose : public QDialog {
  Q_OBJECT

 public:
  // Store: where NetType is kept; nullptr: the system's store.
  explicit TfrmNetChoose(QWidget* parent = nullptr, QSettings* store = nullptr);
  ~TfrmNetChoose() override;

  // "确定": keeps the choice and closes.
  void Confirm();

 private:
  std::unique_ptr<Ui::TfrmNetChoose> ui;
  QSettings* FStore;
};
