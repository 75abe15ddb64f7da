#include "service/lobby/loginhandler.h"

#include <algorithm>

#include "common/version.h"
#include "service/log.h"

namespace {

int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, kMaxCoins));
}

TLoginResult Refusal(const QString& text) {
  TLoginResult result;
  result.ErrorText = text;
  return result;
}

}  // namespace

LoginHandler::LoginHandler(Store& store, LoginSettings settings)
    : FStore(store),
      FSettings(std::move(settings)),
      FRequiredVersion(PackVersion(QString::fromStdString(FSettings.requiredVersion))) {}

TLobbyWelcome LoginHandler::Welcome(const TLobbyHello&, int32_t sessionValue) const {
  TLobbyWelcome welcome;
  welcome.SessionValue = sessionValue;
  welcome.RequiredVersion = FRequiredVersion;
  return welcome;
}

std::optional<Account> LoginHandler::FindAccount(const TLoginRequest& request) const {
  if (request.LoginKind == kLoginByName) {
    const QString name = request.AccountName.trimmed();
    if (name.isEmpty()) return std::nullopt;
    return FStore.FindAccountByName(name.toStdString());
  }
  return FStore.FindAccount(request.UserNumber);
}

TLoginResult LoginHandler::Login(const TLoginRequest& request) const {
  try {
    const std::optional<Account> account = FindAccount(request);
    if (!account) {
      servicelog::Info("lobby", "login refused: unknown account");
      return Refusal(logintext::kUnknownAccount);
    }
    const std::string number = std::to_string(account->number);
    if (!FStore.CheckPassword(account->number, request.PasswordDigest.toStdString())) {
      servicelog::Info("lobby", "login refused for " + number + ": wrong password");
      return Refusal(logintext::kWrongPassword);
    }
    // Only someone who knows the password learns that the account is locked.
    if (account->locked) {
      servicelog::Info("lobby", "login refused for " + number + ": account locked");
      return Refusal(logintext::kLockedAccount);
    }
    TLoginResult result;
    result.UserNumber = static_cast<int32_t>(account->number);
    result.NickName = QString::fromStdString(account->nickname);
    result.Face = static_cast<int16_t>(account->face);
    result.Points = Clamp32(account->points);
    result.Coins = Clamp32(account->coins);
    result.Role = static_cast<uint16_t>(account->role);
    result.VipKind = static_cast<uint16_t>(account->vipKind);
    result.StarKind = static_cast<uint16_t>(account->starKind);
    result.NetKind = static_cast<int16_t>(account->netKind);
    for (const std::string& server : FSettings.roomServers)
      result.RoomServers << QString::fromStdString(server);
    servicelog::Info("lobby", "login of " + number);
    return result;
  } catch (const StoreError& error) {
    servicelog::Error("lobby", std::string("login failed in the store: ") + error.what());
    return Refusal(logintext::kServiceFault);
  }
}
