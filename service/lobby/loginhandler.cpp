/*
 * Answers a hello with the session value and the required version, and turns a login request into
 * either account data or a refusal text. Login wraps Check so that a store failure becomes a
 * refusal instead of an exception in the serving thread. Check finds the account, asks the guard
 * whether the caller must wait, tests the digest, tells the guard the outcome and looks at the
 * lock last.
 */
#include "service/lobby/loginhandler.h"

#include <algorithm>

#include "common/version.h"
#include "service/log.h"
#include "service/security/addresstext.h"

namespace {

// Narrows the store's wider amounts to the result's 32-bit fields: -5 becomes 0, and a value above
// kMaxCoins becomes kMaxCoins. Points share the limit of the coins.
int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, kMaxCoins));
}

// The filled ErrorText is what marks the result as failed; the dispatcher reads it to leave the
// session unproven.
TLoginResult Refusal(const QString& text) {
  TLoginResult result;
  result.ErrorText = text;
  return result;
}

}  // namespace

// The version is packed once, from FSettings and not from the moved-from parameter. This relies on
// FSettings being declared before FRequiredVersion, as members are initialised in declaration
// order.
LoginHandler::LoginHandler(Store& store, LoginSettings settings, GuessGuard* guard)
    : FStore(store),
      FGuard(guard),
      FSettings(std::move(settings)),
      FRequiredVersion(PackVersion(QString::fromStdString(FSettings.requiredVersion))) {}

TLobbyWelcome LoginHandler::Welcome(const TLobbyHello&, int32_t sessionValue) const {
  TLobbyWelcome welcome;
  welcome.SessionValue = sessionValue;
  welcome.RequiredVersion = FRequiredVersion;
  return welcome;
}

// A name that is blank after trimming counts as no account without asking the store.
std::optional<Account> LoginHandler::FindAccount(const TLoginRequest& request) const {
  if (request.LoginKind == kLoginByName) {
    const QString name = request.AccountName.trimmed();
    if (name.isEmpty()) return std::nullopt;
    return FStore.FindAccountByName(name.toStdString());
  }
  return FStore.FindAccount(request.UserNumber);
}

namespace {
// The account as the user typed it, for the log and the guard: a number
// or a name, never the password.
std::string Claimed(const TLoginRequest& request) {
  // The prefix keeps an unknown account named 1001 apart from the number 1001 in the guard's
  // counts. Trimming matches FindAccount, so added spaces do not make a new name.
  if (request.LoginKind == kLoginByName)
    return "name " + request.AccountName.trimmed().toStdString();
  return std::to_string(request.UserNumber);
}
}  // namespace

TLoginResult LoginHandler::Login(const TLoginRequest& request, uint32_t address) const {
  try {
    return Check(request, address);
  } catch (const StoreError& error) {
    servicelog::Error("lobby", std::string("login failed in the store: ") + error.what());
    return Refusal(logintext::kServiceFault);
  }
}

TLoginResult LoginHandler::Check(const TLoginRequest& request, uint32_t address) const {
  const std::optional<Account> account = FindAccount(request);
  // A name and a number of one account count as one.
  const std::string who = account ? std::to_string(account->number) : Claimed(request);
  if (FGuard) {
    // Asked before the password is tested, so during the wait even the right password is refused,
    // and the attempt is not reported as another failure.
    if (const uint32_t wait = FGuard->WaitMs(who, address); wait > 0) {
      servicelog::Info("lobby", "login of " + who + " from " + AddressText(address) +
                                    " refused: too many failures, " + std::to_string(wait) +
                                    " ms to wait");
      return Refusal(QString::fromStdString(WaitRefusalText(wait)));
    }
  }
  // With no account the digest test is skipped, and both cases count as a failure. Only the log
  // tells them apart.
  if (!account || !FStore.CheckPassword(account->number, request.PasswordDigest.toStdString())) {
    if (FGuard) FGuard->Failed(who, address);
    servicelog::Info("lobby", "login of " + who + " from " + AddressText(address) +
                                  " refused: " + (account ? "wrong password" : "no such account"));
    return Refusal(logintext::kBadLogin);
  }
  // Reported before the lock is looked at: the right password for a locked account is a success to
  // the guard.
  if (FGuard) FGuard->Succeeded(who);
  const std::string number = std::to_string(account->number);
  {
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
  }
}
