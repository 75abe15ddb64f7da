// A guest account is written whole in one transaction: a fault between
// its row and its nickname leaves nothing half-made.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <stdexcept>

#include "common/digest.h"
#include "service/store/numberedaccount.h"

namespace {

// The nickname set here is only the bare word. The first test can therefore tell whether the
// numbered one replaced it.
NewAccount Guest(const std::string& name) {
  NewAccount created;
  created.account.name = name;
  created.account.nickname = "游客";
  created.account.guest = true;
  created.passwordDigest = PasswordDigest(QStringLiteral("pw")).toStdString();
  return created;
}

TEST(NumberedAccount, TheNicknameCarriesTheNumberTheStoreGave) {
  QTemporaryDir dir;
  Store store(dir.filePath("accounts.db").toStdString());
  // The callback builds the nickname from the number it is handed, so it can run only once the
  // store has chosen that number. This is why creating the account takes two writes.
  const int64_t number = CreateNumberedAccount(
      store, Guest("guest_a"), [](int64_t made) { return "游客" + std::to_string(made); });
  const std::optional<Account> account = store.FindAccount(number);
  ASSERT_TRUE(account.has_value());
  EXPECT_EQ(account->nickname, "游客" + std::to_string(number));
  EXPECT_TRUE(account->guest);
}

TEST(NumberedAccount, AFaultBeforeTheNicknameLeavesNoRowBehind) {
  QTemporaryDir dir;
  Store store(dir.filePath("accounts.db").toStdString());
  // The exception has to reach the caller with its type intact. No number is returned in that
  // case, so the check below looks the account up by name.
  EXPECT_THROW(CreateNumberedAccount(store, Guest("guest_b"),
                                     [](int64_t) -> std::string {
                                       throw std::runtime_error("stopped between the two writes");
                                     }),
               std::runtime_error);
  EXPECT_FALSE(store.FindAccountByName("guest_b").has_value());
}

}  // namespace
