/*
 * Wraps SQLite's C interface so that handles are released by destructors and failed calls become
 * StoreError. A Statement is prepared, bound, stepped and then read column by column; a
 * Transaction brackets several of them on the same connection. Statements hold the raw connection
 * handle, so they must be destroyed before their Database.
 */
#include "service/store/database.h"

namespace {

// SQLite's message describes the most recent call on the connection, so this has to run before
// another call replaces it.
[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
  throw StoreError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// How long a connection waits for another one's write lock before failing,
// SQLite retrying within the time. The service sets a shorter one of its
// own (store_busy_ms): its threads serve everyone else too.
constexpr int kBusyTimeoutMs = 10000;

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : FDb(db) {
  // On failure SQLite leaves the statement pointer null, so the throw from the constructor leaves
  // nothing to finalize.
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &FStatement, nullptr) !=
      SQLITE_OK)
    Fail(db, "prepare");
}

Statement::~Statement() { sqlite3_finalize(FStatement); }

Statement& Statement::Bind(int index, int64_t value) {
  if (sqlite3_bind_int64(FStatement, index, value) != SQLITE_OK) Fail(FDb, "bind");
  return *this;
}

Statement& Statement::Bind(int index, const std::string& value) {
  // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller may bind a temporary
  // string.
  if (sqlite3_bind_text(FStatement, index, value.data(), static_cast<int>(value.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK)
    Fail(FDb, "bind");
  return *this;
}

Statement& Statement::BindNull(int index) {
  if (sqlite3_bind_null(FStatement, index) != SQLITE_OK) Fail(FDb, "bind");
  return *this;
}

bool Statement::Step() {
  const int result = sqlite3_step(FStatement);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  Fail(FDb, "step");
}

// Stepping to the end matters: a statement left on a row would still be active. Rows that do come
// are dropped.
void Statement::Run() {
  while (Step()) {
  }
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(FStatement, column); }

std::string Statement::Text(int column) const {
  // The text is fetched before its length because the fetch may convert the value and change its
  // byte count. NULL reads as an empty string; IsNull tells the two apart.
  const auto* text = sqlite3_column_text(FStatement, column);
  const int bytes = sqlite3_column_bytes(FStatement, column);
  return text ? std::string(reinterpret_cast<const char*>(text), bytes) : std::string();
}

bool Statement::IsNull(int column) const {
  return sqlite3_column_type(FStatement, column) == SQLITE_NULL;
}

Database::Database(const std::string& path) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &FDb, flags, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails. The message is copied before the
    // close, which frees its storage.
    const std::string message = FDb ? sqlite3_errmsg(FDb) : "out of memory";
    sqlite3_close(FDb);
    throw StoreError("open " + path + ": " + message);
  }
  sqlite3_busy_timeout(FDb, kBusyTimeoutMs);
  // SQLite keeps this setting per connection, and the schema's ON DELETE CASCADE clauses do
  // nothing without it.
  Execute("PRAGMA foreign_keys = ON");
  if (path != ":memory:") Execute("PRAGMA journal_mode = WAL");
}

Database::~Database() { sqlite3_close(FDb); }

void Database::Execute(std::string_view sql) {
  const std::string text(sql);
  char* message = nullptr;
  if (sqlite3_exec(FDb, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string error = message ? message : sqlite3_errmsg(FDb);
    sqlite3_free(message);
    throw StoreError("execute: " + error);
  }
}

int Database::UserVersion() {
  Statement statement = Prepare("PRAGMA user_version");
  return statement.Step() ? static_cast<int>(statement.Int(0)) : 0;
}

void Database::SetUserVersion(int version) {
  // PRAGMA takes no parameters; the value is an integer of ours.
  Execute("PRAGMA user_version = " + std::to_string(version));
}

Transaction::Transaction(Database& db) : FDb(db) { FDb.Execute("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (FDone) return;
  try {
    FDb.Execute("ROLLBACK");
  } catch (const StoreError&) {
    // The transaction is gone already (SQLite rolls back on some errors).
  }
}

void Transaction::Commit() {
  // FDone is set only after COMMIT succeeded; if it throws, the destructor still tries a rollback.
  FDb.Execute("COMMIT");
  FDone = true;
}
