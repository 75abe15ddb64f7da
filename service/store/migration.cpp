/*
 * Brings a database up to the newest schema by running the steps above its stored version, after
 * checking that the list counts up from 1 without gaps.
 */
#include "service/store/migration.h"

#include "service/log.h"

namespace {

void CheckOrder(const std::vector<Migration>& steps) {
  int expected = 1;
  for (const Migration& step : steps) {
    if (step.version != expected)
      throw StoreError("migration list: step " + std::to_string(step.version) + " where " +
                       std::to_string(expected) + " belongs");
    ++expected;
  }
}

}  // namespace

int ApplyMigrations(Database& db, const std::vector<Migration>& steps) {
  CheckOrder(steps);
  const int before = db.UserVersion();
  // The checked numbering makes the list's length its newest version.
  const int newest = static_cast<int>(steps.size());
  if (before > newest)
    throw StoreError("database schema version " + std::to_string(before) +
                     " is newer than this service knows (" + std::to_string(newest) + ")");
  for (const Migration& step : steps) {
    // A database at version 2 with four steps skips two and runs 3 and 4, so a later failure keeps
    // the steps already committed.
    if (step.version <= before) continue;
    Transaction transaction(db);
    db.Execute(step.sql);
    db.SetUserVersion(step.version);
    transaction.Commit();
    servicelog::Info("store",
                     "schema step " + std::to_string(step.version) + ": " + step.description);
  }
  return before;
}
