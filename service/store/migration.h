#pragma once
// Schema versioning: an ordered list of steps, each taking the database
// from version - 1 to version. A new table or column is a new step appended
// to the list in migrations.cpp; a step that has shipped is never edited.

#include <string>
#include <vector>

#include "service/store/database.h"

struct Migration {
  int version;              // 1, 2, 3, ... without gaps
  const char* description;  // for the log line when it runs
  const char* sql;          // fixed SQL text, one or more statements
};

// The service's steps, in order.
const std::vector<Migration>& StoreMigrations();

// Runs every step above the database's version, each in its own
// transaction together with the new version number. Throws StoreError when
// the list is out of order or has gaps, when a step fails (that step leaves
// nothing behind), or when the database is newer than the list (a newer
// service wrote it). Returns the version before the run.
int ApplyMigrations(Database& db, const std::vector<Migration>& steps);
