#pragma once
// The bank's answers: query, deposit and withdrawal of one account's coins,
// each proved by the account's password digest and done in one transaction
// of the store.

#include <QString>

#include "common/lobbymessages.h"
#include "service/security/guessguard.h"
#include "service/store/store.h"

namespace banktext {
inline const QString kNoPassword = QStringLiteral("请输入登录密码后再点击刷新资料或确认。");
// One text for an unknown account and a wrong password.
inline const QString kBadLogin = QStringLiteral("帐号或登录密码错误，请重新输入！");
inline const QString kLockedAccount = QStringLiteral("您的帐号已被锁定，请联系客服！");
inline const QString kBadAmount = QStringLiteral("您输入的金币数量不正确，请重新输入！");
inline const QString kNotEnoughCoins = QStringLiteral("您携带的金币不足，无法存入！");
inline const QString kNotEnoughBankCoins = QStringLiteral("您的银行金币不足，无法取出！");
inline const QString kTooMany = QStringLiteral("金币数量超出上限，无法完成操作！");
inline const QString kUnknownOperation = QStringLiteral("无法识别的银行操作！");
inline const QString kServiceFault = QStringLiteral("服务器忙，请稍后再试！");
}  // namespace banktext

class BankHandler {
 public:
  // Guard: where failed proofs count, shared with the logins; none: no limit.
  explicit BankHandler(Store& store, GuessGuard* guard = nullptr) : FStore(store), FGuard(guard) {}

  // Address: the sender's IPv4 address in network byte order.
  TBankResult Handle(const TBankRequest& request, uint32_t address = 0) const;

 private:
  TBankResult Run(const TBankRequest& request, uint32_t address) const;

  Store& FStore;
  GuessGuard* FGuard;
};
