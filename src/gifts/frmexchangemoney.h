#pragma once
// TfrmExchangeMoney ("积分兑换"): exchanges gift points for coins at 80%,
// from 1000 points on and up to the points held. Made for each use and
// shown modally.

#include <QDialog>
#include <functional>
#include <memory>

#include "room/giftrules.h"

class QLineEdit;
namespace Ui {
class TfrmExchangeMoney;
}

class TfrmExchangeMoney : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMinPoints = giftrules::kExchangeMinPoints;

  using TOnExchangePoints = std::function<void(int points)>;

  explicit TfrmExchangeMoney(QWidget* parent = nullptr);
  ~TfrmExchangeMoney() override;

  void SetOnExchangePoints(TOnExchangePoints onExchange) { FOnExchange = std::move(onExchange); }
  // Keeps the points held, empties the box and runs the window modally.
  int ShowExchange(int points);
  // The same without running it.
  void PrepareExchange(int points);
  void btnOKClick();

  QLineEdit* edtPoints() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::TfrmExchangeMoney> ui;
  TOnExchangePoints FOnExchange;
  int FPoints = 0;
};
