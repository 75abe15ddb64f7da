#include "service/bank/bankhandler.h"

#include <string>

#include "common/digest.h"
#include "service/log.h"

namespace {

TBankResult Refusal(const QString& text) {
  TBankResult result;
  result.ErrorText = text;
  return result;
}

TBankResult Balances(int64_t coins, int64_t bankCoins) {
  TBankResult result;
  result.Coins = static_cast<int32_t>(coins);
  result.BankCoins = static_cast<int32_t>(bankCoins);
  return result;
}

QString RefusalText(BankOutcome::Status status) {
  using Status = BankOutcome::Status;
  switch (status) {
    case Status::Done:
      return {};
    case Status::UnknownAccount:
      return banktext::kUnknownAccount;
    case Status::BadAmount:
      return banktext::kBadAmount;
    case Status::NotEnoughCoins:
      return banktext::kNotEnoughCoins;
    case Status::NotEnoughBankCoins:
      return banktext::kNotEnoughBankCoins;
    case Status::TooMany:
      return banktext::kTooMany;
  }
  return banktext::kServiceFault;
}

}  // namespace

TBankResult BankHandler::Handle(const TBankRequest& request) const {
  try {
    return Run(request);
  } catch (const StoreError& error) {
    servicelog::Error("bank", std::string("request failed in the store: ") + error.what());
    return Refusal(banktext::kServiceFault);
  }
}

TBankResult BankHandler::Run(const TBankRequest& request) const {
  const std::optional<Account> account = FStore.FindAccount(request.UserNumber);
  if (!account) return Refusal(banktext::kUnknownAccount);
  const std::string number = std::to_string(account->number);
  if (!FStore.CheckPassword(account->number, request.PasswordDigest.toStdString())) {
    // The bank window's first query carries the digest of an empty box.
    const bool emptyBox =
        request.PasswordDigest.compare(PasswordDigest(QString()), Qt::CaseInsensitive) == 0;
    if (!emptyBox) servicelog::Info("bank", "request for " + number + ": wrong password");
    return Refusal(emptyBox ? banktext::kNoPassword : banktext::kWrongPassword);
  }
  if (account->locked) return Refusal(banktext::kLockedAccount);

  switch (request.Operation) {
    case kBankQuery:
      return Balances(account->coins, account->bankCoins);
    case kBankDeposit:
    case kBankWithdraw: {
      const bool deposit = request.Operation == kBankDeposit;
      const BankOutcome outcome = FStore.MoveCoins(
          account->number, deposit ? BankOperation::Deposit : BankOperation::Withdraw,
          request.Amount);
      if (outcome.status != BankOutcome::Status::Done) return Refusal(RefusalText(outcome.status));
      servicelog::Info("bank", std::string(deposit ? "deposit" : "withdrawal") + " of " +
                                   std::to_string(request.Amount) + " by " + number);
      return Balances(outcome.coins, outcome.bankCoins);
    }
    default:
      return Refusal(banktext::kUnknownOperation);
  }
}
