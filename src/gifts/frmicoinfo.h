#pragma once
// TfrmIcoInfo ("图标说明"): the picture that explains the pictures of the
// user list, from the resource library's "icoinfos".

#include <QDialog>

class QLabel;

class TfrmIcoInfo : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmIcoInfo(QWidget* owner);

  QLabel* imgInfo;

 protected:
  void showEvent(QShowEvent* event) override;
};
