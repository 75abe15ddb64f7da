#pragma once
// TfrmGiftXianNv ("仙女散花"): gives one fairy gift of the room catalogue
// (kind 8) with the giver's words to a whole group of the room: all hosts,
// all managers, VIP users and above, or registered users and above.

#include <memory>

#include "gifts/giftsendform.h"

class QRadioButton;
namespace Ui {
class TfrmGiftXianNv;
}

class TfrmGiftXianNv : public TGiftSendForm {
  Q_OBJECT

 public:
  TfrmGiftXianNv(const TGiftInfoManager& roomGifts, QWidget* parent = nullptr);
  ~TfrmGiftXianNv() override;

  QRadioButton* rbHost() const;
  QRadioButton* rbManager() const;
  QRadioButton* rbVip() const;
  QRadioButton* rbRegistered() const;
  QLineEdit* edtMessage() const;

 protected:
  // The group code of the checked group.
  int Receiver() const override;
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::TfrmGiftXianNv> ui;
};
