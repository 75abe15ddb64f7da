#pragma once
// An account as the store keeps it. Texts are UTF-8; the wire layer turns
// them into GBK. The password is never part of it: the store keeps only a
// salted hash of the password digest.

#include <cstdint>
#include <string>

struct Account {
  int64_t number = 0;
  std::string name;  // unique, compared without regard to ASCII case
  std::string nickname;
  int face = 0;
  int role = 1;       // site-wide role code; room roles come from the room tables
  int vipKind = 100;  // VIP kind code
  int starKind = 0;   // gift-star kind code, 0 for none
  int netKind = 0;    // the network the user's room servers are chosen by
  int64_t coins = 0;  // carried
  int64_t bankCoins = 0;
  int64_t points = 0;
  bool locked = false;
  bool guest = false;
  bool mayEnterHidden = false;
};

// What a new account is made of: the account (its number 0 for the next
// free one) and the digest of its password.
struct NewAccount {
  Account account;
  std::string passwordDigest;  // 32 hexadecimal digits
};
