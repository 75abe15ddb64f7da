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
#include "service/store/store.h"

namespace logintext {
inline const QString kUnknownAccount = QStringLiteral("该帐号不存在，请检查您输入的帐号！");
inline const QString kWrongPassword = QStringLiteral("密码错误，请重新输入！");
inline const QString kLockedAccount = QStringLiteral("您的帐号已被锁定，请联系客服！");
inline const QString kServiceFault = QStringLiteral("服务器忙，请稍后再试！");
}  // namespace logintext

struct LoginSettings {
  std::string requiredVersion;  // four-part version text
  std::vector<std::string> roomServers;
};

class LoginHandler {
 public:
  LoginHandler(Store& store, LoginSettings settings);

  TLobbyWelcome Welcome(const TLobbyHello& hello, int32_t sessionValue) const;
  TLoginResult Login(const TLoginRequest& request) const;

 private:
  std::optional<Account> FindAccount(const TLoginRequest& request) const;

  Store& FStore;
  LoginSettings FSettings;
  uint32_t FRequiredVersion;
};
