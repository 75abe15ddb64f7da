/*
 * Inserts an account, then sets its nickname from the number the insert returned, with both writes
 * in one transaction because the number is unknown until the row exists.
 */
#include "service/store/numberedaccount.h"

#include "service/store/passwordhash.h"
#include "service/store/rowwriters.h"

int64_t CreateNumberedAccount(Store& store, const NewAccount& account,
                              const std::function<std::string(int64_t number)>& nicknameOf) {
  // Checked up front, since InsertAccount hashes whatever text it is given.
  if (!passwordhash::IsDigest(account.passwordDigest))
    throw StoreError("create account: the password digest is not 32 hexadecimal digits");
  return store.WithDatabase([&](Database& db) {
    Transaction transaction(db);
    const int64_t number = InsertAccount(db, account);
    db.Prepare("UPDATE accounts SET nickname = ? WHERE number = ?")
        .Bind(1, nicknameOf(number))
        .Bind(2, number)
        .Run();
    transaction.Commit();
    return number;
  });
}
