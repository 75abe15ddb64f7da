// The schema, step by step. Append new steps at the end; never edit one
// that has shipped.

#include "service/store/migration.h"

// ApplyMigrations runs each step's SQL inside a transaction it has begun, so the text must hold no
// BEGIN or COMMIT. The list is built once and shared by reference. Column names and order of use
// meet the code elsewhere: the switch columns of rooms must match the keys in kRoomSwitchRows, and
// the kinds allowed in room_managers are the values of ManagerKind.
const std::vector<Migration>& StoreMigrations() {
  // Several rules live in the tables themselves. An account's number is an INTEGER PRIMARY KEY, so
  // inserting NULL lets SQLite choose it. The checks on coins and points back up those in
  // Store::Book, while the house has no such check because it may pay out more than it took. Its
  // single row is inserted with the table, since bookings only update it. The pair key of
  // room_managers gives an account at most one kind per room.
  static const std::vector<Migration> steps = {
      {1, "accounts, rooms, room managers, blacklist, mutes, favourites", R"sql(
CREATE TABLE accounts (
  number INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_salt TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  nickname TEXT NOT NULL,
  face INTEGER NOT NULL DEFAULT 0,
  role INTEGER NOT NULL DEFAULT 1,
  vip_kind INTEGER NOT NULL DEFAULT 100,
  star_kind INTEGER NOT NULL DEFAULT 0,
  net_kind INTEGER NOT NULL DEFAULT 0,
  coins INTEGER NOT NULL DEFAULT 0 CHECK (coins >= 0),
  bank_coins INTEGER NOT NULL DEFAULT 0 CHECK (bank_coins >= 0),
  points INTEGER NOT NULL DEFAULT 0 CHECK (points >= 0),
  locked INTEGER NOT NULL DEFAULT 0,
  guest INTEGER NOT NULL DEFAULT 0,
  may_enter_hidden INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE rooms (
  number INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  password TEXT NOT NULL DEFAULT '',
  master INTEGER NOT NULL DEFAULT 0,
  deputy1 INTEGER NOT NULL DEFAULT 0,
  deputy2 INTEGER NOT NULL DEFAULT 0,
  deputy3 INTEGER NOT NULL DEFAULT 0,
  deputy4 INTEGER NOT NULL DEFAULT 0,
  gift_speed INTEGER NOT NULL DEFAULT 100,
  allow_dice INTEGER NOT NULL DEFAULT 1,
  free_public_mic INTEGER NOT NULL DEFAULT 1,
  free_private_mic INTEGER NOT NULL DEFAULT 1,
  room_closed INTEGER NOT NULL DEFAULT 0,
  allow_color_word INTEGER NOT NULL DEFAULT 1,
  allow_public_chat INTEGER NOT NULL DEFAULT 1,
  allow_private_chat INTEGER NOT NULL DEFAULT 1,
  allow_room_notice INTEGER NOT NULL DEFAULT 1,
  show_enter_leave INTEGER NOT NULL DEFAULT 1,
  welcome TEXT NOT NULL DEFAULT '',
  notice1 TEXT NOT NULL DEFAULT '',
  notice2 TEXT NOT NULL DEFAULT '',
  notice3 TEXT NOT NULL DEFAULT '',
  server_port INTEGER NOT NULL DEFAULT 10086
);
CREATE TABLE room_managers (
  room INTEGER NOT NULL REFERENCES rooms(number) ON DELETE CASCADE,
  account INTEGER NOT NULL REFERENCES accounts(number) ON DELETE CASCADE,
  kind INTEGER NOT NULL CHECK (kind IN (29, 30)),
  PRIMARY KEY (room, account)
);
CREATE TABLE blacklist (
  room INTEGER NOT NULL REFERENCES rooms(number) ON DELETE CASCADE,
  account INTEGER NOT NULL REFERENCES accounts(number) ON DELETE CASCADE,
  PRIMARY KEY (room, account)
);
CREATE TABLE mutes (
  room INTEGER NOT NULL REFERENCES rooms(number) ON DELETE CASCADE,
  account INTEGER NOT NULL REFERENCES accounts(number) ON DELETE CASCADE,
  until INTEGER NOT NULL,
  PRIMARY KEY (room, account)
);
CREATE TABLE favourites (
  account INTEGER NOT NULL REFERENCES accounts(number) ON DELETE CASCADE,
  room INTEGER NOT NULL REFERENCES rooms(number) ON DELETE CASCADE,
  PRIMARY KEY (account, room)
);
CREATE TABLE meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql"},
      {2, "addresses a room has shut out", R"sql(
CREATE TABLE room_blocked_ips (
  room INTEGER NOT NULL REFERENCES rooms(number) ON DELETE CASCADE,
  ip INTEGER NOT NULL,
  PRIMARY KEY (room, ip)
);
)sql"},
      {3, "the house's purse and the journal of coin bookings", R"sql(
CREATE TABLE house (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  coins INTEGER NOT NULL
);
INSERT INTO house (id, coins) VALUES (1, 0);
CREATE TABLE coin_bookings (
  id INTEGER PRIMARY KEY,
  kind INTEGER NOT NULL,
  at INTEGER NOT NULL,
  memo TEXT NOT NULL DEFAULT '',
  house_coins INTEGER NOT NULL
);
CREATE TABLE coin_booking_lines (
  booking INTEGER NOT NULL REFERENCES coin_bookings(id) ON DELETE CASCADE,
  account INTEGER NOT NULL,
  coins INTEGER NOT NULL,
  points INTEGER NOT NULL
);
CREATE INDEX coin_booking_lines_account ON coin_booking_lines (account);
)sql"},
      {4, "the seals on users, until their time is over", R"sql(
CREATE TABLE user_seals (
  account INTEGER PRIMARY KEY,
  seal_key INTEGER NOT NULL,
  until_seconds INTEGER NOT NULL
);
)sql"},
  };
  // Deleting a room or an account removes the rows that refer to it with ON DELETE CASCADE.
  // Booking lines and seals name an account without such a reference, so they stay when it goes;
  // booking lines follow their booking instead. In user_seals the account is the key, so each
  // account has one seal at most.
  return steps;
}
