#pragma once
// The writes of a whole account and a whole room, shared by the store and
// the demo seed. The caller holds the store's lock.

#include <cstdint>
#include <string>

#include "service/store/account.h"
#include "service/store/database.h"
#include "service/store/roomrecord.h"

// Inserts the account (number 0: the next free number) and returns its
// number. Throws StoreError for a taken name or number.
int64_t InsertAccount(Database& db, const NewAccount& created);
void SaveRoomRecord(Database& db, const RoomRecord& room);

// The rooms table's columns in the order SaveRoomRecord writes and
// ReadRoomRecord reads them, comma-separated.
const std::string& RoomColumns();
RoomRecord ReadRoomRecord(const Statement& row);
