#pragma once
// Makes the accounts of the registration page: a registered account from
// the form's fields and a guest account with a name and password of its
// own. The store keeps only the salted form of the password's digest; the
// plain password is returned once, for the page that hands it to the
// client's login window.

#include <cstdint>
#include <optional>
#include <string>

#include "service/store/store.h"
#include "service/web/registrationform.h"

namespace web {

struct MadeAccount {
  int64_t number = 0;
  std::string name;
  std::string nickname;
  std::string password;
};

struct MakeOutcome {
  std::optional<MadeAccount> account;
  std::string problem;  // set when account is empty: what the user is told
};

class AccountMaker {
 public:
  explicit AccountMaker(Store& store) : FStore(store) {}

  MakeOutcome Register(const RegistrationInput& input);
  MakeOutcome MakeGuest();

 private:
  Store& FStore;
};

}  // namespace web
