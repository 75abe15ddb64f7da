#pragma once
// TfrmGiftAttachMessage ("赠言"): gives one message gift of the room
// catalogue (category 5, kind 4) with the giver's words to one user, from
// the user menu.

#include <memory>

#include "gifts/giftsendform.h"

class QLabel;
namespace Ui {
class TfrmGiftAttachMessage;
}

class TfrmGiftAttachMessage : public TGiftSendForm {
  Q_OBJECT

 public:
  TfrmGiftAttachMessage(const TGiftInfoManager& roomGifts, QWidget* parent = nullptr);
  ~TfrmGiftAttachMessage() override;

  void PrepareRecipient(int userId, const QString& nickName);
  int Recipient() const { return FUserId; }
  QLabel* lblNickName() const;
  QComboBox* cbbCount() const;
  QLineEdit* edtMessage() const;

 protected:
  int Receiver() const override { return FUserId; }

 private:
  std::unique_ptr<Ui::TfrmGiftAttachMessage> ui;
  int FUserId = 0;
};
