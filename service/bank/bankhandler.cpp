/*
 * Turns one bank request into one answer: the password is proved first, then the operation is
 * done, and a refusal is a result that carries only its text. Handle wraps Run so that a store
 * exception becomes an answer too. Run goes from the empty-box test through the optional guard,
 * the password and the account lock to the operation. Each stage returns early, so coins move only
 * after all of them pass.
 */
#include "service/bank/bankhandler.h"

#include <string>

#include "common/digest.h"
#include "service/log.h"
#include "service/security/addresstext.h"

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
      return banktext::kBadLogin;
    case Status::BadAmount:
      return banktext::kBadAmount;
    case Status::NotEnoughCoins:
      return banktext::kNotEnoughCoins;
    case Status::NotEnoughBankCoins:
      return banktext::kNotEnoughBankCoins;
    case Status::TooMany:
      return banktext::kTooMany;
  }
  // Reached only by a status value outside the cases above; leaving out a default lets the
  // compiler warn when a new status is added.
  return banktext::kServiceFault;
}

}  // namespace

TBankResult BankHandler::Handle(const TBankRequest& request, uint32_t address) const {
  try {
    return Run(request, address);
  } catch (const StoreError& error) {
    servicelog::Error("bank", std::string("request failed in the store: ") + error.what());
    return Refusal(banktext::kServiceFault);
  }
}

TBankResult BankHandler::Run(const TBankRequest& request, uint32_t address) const {
  const std::string number = std::to_string(request.UserNumber);
  // The bank window's first query carries the digest of an empty box: no
  // guess, only a request to type the password.
  const bool emptyBox =
      request.PasswordDigest.compare(PasswordDigest(QString()), Qt::CaseInsensitive) == 0;
  // Returning before the guard is asked keeps this query from counting as a failure or being told
  // to wait.
  if (emptyBox) return Refusal(banktext::kNoPassword);
  if (FGuard) {
    if (const uint32_t wait = FGuard->WaitMs(number, address); wait > 0) {
      servicelog::Info("bank", "request for " + number + " from " + AddressText(address) +
                                   " refused: too many failures");
      return Refusal(QString::fromStdString(WaitRefusalText(wait)));
    }
  }
  const std::optional<Account> account = FStore.FindAccount(request.UserNumber);
  if (!account || !FStore.CheckPassword(account->number, request.PasswordDigest.toStdString())) {
    if (FGuard) FGuard->Failed(number, address);
    servicelog::Info("bank", "request for " + number + " from " + AddressText(address) +
                                 " refused: " + (account ? "wrong password" : "no such account"));
    return Refusal(banktext::kBadLogin);
  }
  if (FGuard) FGuard->Succeeded(number);
  // The lock is told only to a sender who proved the password; a wrong guess at a locked account
  // gets the same text as an unknown number.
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
      // These balances come from the move itself; the account read earlier still holds the amounts
      // from before it.
      return Balances(outcome.coins, outcome.bankCoins);
    }
    default:
      return Refusal(banktext::kUnknownOperation);
  }
}
