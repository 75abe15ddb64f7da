#pragma once
// The lobby's answers: the welcome with the client version the service
// requires, and the login checked against the store. A login is proved by
// the password digest alone; the plain password the request also carries
// is never read.

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "common/lobbymessages.h"
#include "service/security/guessguard.h"
#include "service/store/store.h"

namespace logintext {
// One text for an unknown account and a wrong password, so that a refusal
// does not tell which account names exist.
inline const QString kBadLogin = QStringLiteral("帐号或密码错误，请重新输入！");
inline const QString kLockedAccount = QStringLiteral("您的帐号已被锁定，请联系客服！");
inline const QString kServiceFault = QStringLiteral("服务器忙，请稍后再试！");
}  // namespace logintext

struct LoginSettings {
  std::string requiredVersion;  // four-part version text
  std::vector<std::string> roomServers;
};

class LoginHandler {
 public:
  // Guard: where failed logins count; none, no limit (tests of other rules).
  LoginHandler(Store& store, LoginSettings settings, GuessGuard* guard = nullptr);

  TLobbyWelcome Welcome(const TLobbyHello& hello, int32_t sessionValue) const;
  // Address: the sender's IPv4 address in network byte order.
  TLoginResult Login(const TLoginRequest& request, uint32_t address = 0) const;

 private:
  std::optional<Account> FindAccount(const TLoginRequest& request) const;
  TLoginResult Check(const TLoginRequest& request, uint32_t address) const;

  Store& FStore;
  GuessGuard* FGuard;
  LoginSettings FSettings;
  uint32_t FRequiredVersion;
};
