#pragma once
// The demo accounts and rooms a new store starts with, so that a fresh
// service can be logged into at once. The passwords are public (the README
// lists them); the store keeps only their salted digests.

#include <string>
#include <vector>

#include "service/store/account.h"
#include "service/store/database.h"
#include "service/store/roomrecord.h"

struct DemoAccount {
  Account account;
  std::string password;
};

const std::vector<DemoAccount>& DemoAccounts();
// The demo rooms, each on the given room server port.
std::vector<RoomRecord> DemoRooms(int roomPort);

// Writes the demo accounts, rooms and room managers. The caller holds a
// transaction.
void SeedDemoData(Database& db, int roomPort);
