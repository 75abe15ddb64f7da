#pragma once
// What the three dialogs that give one chosen gift with a message share
// (the message gift, the world gift and the fairy gift): the icon list of
// the gifts they offer, the selection drawn by the dialog, the hint, the
// message of at most 40 bytes, the quantity and the send button.

#include <QDialog>
#include <functional>

#include "gifts/giftlistmodel.h"
#include "room/giftrules.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TGiftHintWindow;
class TGiftIconList;
class TGiftInfoManager;

class TGiftSendForm : public QDialog {
  Q_OBJECT

 public:
  // The giver's words with a gift, in GBK bytes.
  static constexpr int kMessageBytes = giftrules::kGiftMessageBytes;

  // receiver: a user ID, or a group code of the room for the fairy gift.
  using TOnSendGift =
      std::function<void(int receiver, int giftId, int quantity, const QString& message)>;
  void SetOnSendGift(TOnSendGift onSendGift) { FOnSendGift = std::move(onSendGift); }

  TGiftIconList* GiftList() const { return FList; }
  TGiftHintWindow* HintWindow() const { return FHint; }
  PGiftInfo SelectedGift() const;
  void btnSendClick();

 protected:
  explicit TGiftSendForm(QWidget* parent);
  ~TGiftSendForm() override;
  // Called once the form's controls exist: lists the gifts of the finished
  // catalogue that rule picks, in catalogue order (when the catalogue is
  // still loading, once it has finished). quantity may be null: always 1.
  void Bind(const TGiftInfoManager& gifts, TGiftFilterModel::TRule rule, QWidget* listArea,
            QLineEdit* message, QComboBox* quantity, QPushButton* send, QPushButton* cancel);
  // Empties the message and selects the first gift.
  void Reset();
  virtual int Receiver() const = 0;
  void showEvent(QShowEvent* event) override;

 private:
  TGiftHintWindow* FHint;
  TGiftIconList* FList = nullptr;
  QLineEdit* FMessage = nullptr;
  QComboBox* FQuantity = nullptr;
  TOnSendGift FOnSendGift;
};
