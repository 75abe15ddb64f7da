/*
 * Asks for a number of points and passes it to a callback once the rules accept it. ShowExchange
 * stores the points held, which btnOKClick hands to CheckExchange as the limit; a refusal shows a
 * message and leaves the dialog open for another try.
 */
#include "gifts/frmexchangemoney.h"

#include "app/messageboxes.h"
#include "common/refusaltexts.h"
#include "gifts/formplacement.h"
#include "gifts/giftquantity.h"
#include "ui_frmexchangemoney.h"

TfrmExchangeMoney::TfrmExchangeMoney(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmExchangeMoney>()) {
  ui->setupUi(this);
  setFixedSize(size());
  // exec() deletes a window with this attribute before it returns. The form must therefore be made
  // with new, and not be touched after ShowExchange.
  setAttribute(Qt::WA_DeleteOnClose);
  connect(ui->btnOK, &QPushButton::clicked, this, &TfrmExchangeMoney::btnOKClick);
  connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmExchangeMoney::~TfrmExchangeMoney() = default;

void TfrmExchangeMoney::PrepareExchange(int points) {
  FPoints = points;
  ui->edtPoints->clear();
}

int TfrmExchangeMoney::ShowExchange(int points) {
  PrepareExchange(points);
  // Nothing of this object may be used after exec(), so its result is returned directly.
  return exec();
}

void TfrmExchangeMoney::btnOKClick() {
  const QString error = QStringLiteral("兑换错误");
  // Text that gives no number counts as 0 and is judged by the same rules.
  const int points = NumberOr(ui->edtPoints->text(), 0);
  switch (giftrules::CheckExchange(points, FPoints)) {
    case giftrules::ExchangeRefusal::Negative:
      ShowMessageBox(this, QString::fromUtf8(refusal::kExchangeNegative), error, TMsgIcon::Error);
      break;
    case giftrules::ExchangeRefusal::AbovePoints:
      ShowMessageBox(this, QString::fromUtf8(refusal::kExchangeAbovePoints), error,
                     TMsgIcon::Error);
      break;
    case giftrules::ExchangeRefusal::BelowMinimum:
      ShowMessageBox(this, QString::fromUtf8(refusal::kExchangeBelowMinimum),
                     QStringLiteral("注意"), TMsgIcon::Information);
      break;
    case giftrules::ExchangeRefusal::None:
      // The callback runs before the dialog ends, while the form still exists.
      if (FOnExchange) FOnExchange(points);
      accept();
      break;
  }
}

void TfrmExchangeMoney::showEvent(QShowEvent* event) {
  CentreOnScreen(*this);
  QDialog::showEvent(event);
}

QLineEdit* TfrmExchangeMoney::edtPoints() const { return ui->edtPoints; }
