/*
 * Creates registered and guest accounts through the store and returns either the account or a
 * message for the user. Both paths turn the plain password into a digest with DigestOf before the
 * store sees it, and carry the plain text only in the returned MadeAccount. A StoreError ends up
 * in the log and is not passed on to the caller.
 */
#include "service/web/accountmaker.h"

#include <QRandomGenerator>
#include <QString>

#include "common/digest.h"
#include "service/log.h"
#include "service/store/numberedaccount.h"

namespace web {

namespace {

constexpr char kStoreBusy[] = "服务器忙，请稍后再试。";

// Letters and digits without the ones people misread (0/O, 1/l/I).
std::string RandomText(int length) {
  static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  // sizeof counts the string's closing zero, which must not be drawn as a character.
  constexpr int kAlphabetSize = sizeof(kAlphabet) - 1;
  std::string text;
  for (int i = 0; i < length; ++i)
    text += kAlphabet[QRandomGenerator::system()->bounded(kAlphabetSize)];
  return text;
}

std::string GuestNickname(int64_t number) { return "游客" + std::to_string(number); }

std::string DigestOf(const std::string& password) {
  return PasswordDigest(QString::fromStdString(password)).toStdString();
}

}  // namespace

MakeOutcome AccountMaker::Register(const RegistrationInput& input) {
  if (std::string problem = RegistrationProblem(input); !problem.empty()) return {{}, problem};
  // This lookup only gives an early answer. The name can still be taken before CreateAccount runs,
  // so the insert decides.
  if (FStore.FindAccountByName(input.name)) return {{}, "该帐号已被注册，请换一个。"};
  NewAccount created;
  created.account.name = input.name;
  created.account.nickname = input.nickname;
  created.passwordDigest = DigestOf(input.password);
  try {
    const int64_t number = FStore.CreateAccount(created);
    servicelog::Info("web", "registered account " + std::to_string(number));
    return {MadeAccount{number, input.name, input.nickname, input.password}, {}};
  } catch (const StoreError& error) {
    // Most likely the same name registered a moment ago by someone else.
    servicelog::Warning("web", std::string("registration failed: ") + error.what());
    // Looking again tells a name clash from other store failures, which get the general message.
    if (FStore.FindAccountByName(input.name)) return {{}, "该帐号已被注册，请换一个。"};
    return {{}, kStoreBusy};
  }
}

// The password is drawn once and kept over all attempts, while each attempt draws a new name.
MakeOutcome AccountMaker::MakeGuest() {
  NewAccount created;
  created.account.role = 0;
  created.account.vipKind = 0;
  created.account.guest = true;
  const std::string password = RandomText(10);
  created.passwordDigest = DigestOf(password);
  // The name is random, so a clash is rare; a second try settles it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    created.account.name = "guest_" + RandomText(10);
    created.account.nickname = "游客";
    try {
      // The final nickname contains the number, which is known only once the account is made, so
      // it is passed as a function. Number 57 gives "游客57".
      const int64_t number =
          CreateNumberedAccount(FStore, created, [](int64_t made) { return GuestNickname(made); });
      const std::string nickname = GuestNickname(number);
      servicelog::Info("web", "guest account " + std::to_string(number));
      return {MadeAccount{number, created.account.name, nickname, password}, {}};
    } catch (const StoreError& error) {
      servicelog::Warning("web", std::string("guest account failed: ") + error.what());
    }
  }
  // Reached only after three failed attempts, each of them logged.
  return {{}, kStoreBusy};
}

}  // namespace web
