#pragma once
// TfrmWorldGiftProp ("世界道具"): gives one gift of the world catalogue
// with the giver's words to one user; the gift is announced in every room
// of the service.

#include <memory>

#include "gifts/giftsendform.h"

class QLabel;
namespace Ui {
class TfrmWorldGiftProp;
}

class TfrmWorldGiftProp : public TGiftSendForm {
  Q_OBJECT

 public:
  TfrmWorldGiftProp(const TGiftInfoManager& worldGifts, QWidget* parent = nullptr);
  ~TfrmWorldGiftProp() override;

  void PrepareRecipient(int userId, const QString& nickName);
  int Recipient() const { return FUserId; }
  QLabel* lblNickName() const;
  QComboBox* cbbCount() const;
  QLineEdit* edtMessage() const;

 protected:
  int Receiver() const override { return FUserId; }

 private:
  std::unique_ptr<Ui::TfrmWorldGiftProp> ui;
  int FUserId = 0;
};
