#pragma once
// A thin owner of one SQLite connection and its prepared statements. Every
// value reaches SQL through a bound parameter; the only SQL text run
// directly is fixed text of the program (the migration steps).
//
// A Database is used by one thread at a time: the Store serialises its
// callers with a lock of its own.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// A failed SQLite call; what() names the statement's purpose and SQLite's
// message, never bound values.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1, as in SQL's "?".
  Statement& Bind(int index, int64_t value);
  Statement& Bind(int index, const std::string& value);
  Statement& BindNull(int index);

  // Runs to the next row: true while a row is there.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();

  int64_t Int(int column) const;
  std::string Text(int column) const;
  bool IsNull(int column) const;

 private:
  sqlite3* FDb;
  sqlite3_stmt* FStatement = nullptr;
};

class Database {
 public:
  // Opens or creates the file; ":memory:" gives a private in-memory store.
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs fixed SQL text (one or more statements), no parameters.
  void Execute(std::string_view sql);
  Statement Prepare(std::string_view sql) { return Statement(FDb, sql); }
  int64_t LastInsertId() const { return sqlite3_last_insert_rowid(FDb); }
  int Changes() const { return sqlite3_changes(FDb); }

  // The longest a statement waits for another connection's lock, retrying,
  // before it fails as busy.
  void SetBusyTimeout(int ms) { sqlite3_busy_timeout(FDb, ms); }

  // The schema version kept in the database header (0 for a new file).
  int UserVersion();
  void SetUserVersion(int version);

 private:
  sqlite3* FDb = nullptr;
};

// Begins an immediate transaction (the write lock is taken at once, so two
// writers never deadlock on an upgrade) and rolls it back unless Commit
// ran.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Database& FDb;
  bool FDone = false;
};
