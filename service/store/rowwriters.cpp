/*
 * Turns account and room records into table rows, and room rows back into records. One column list
 * drives the room SQL, and SaveRoomRecord and ReadRoomRecord walk the fields in that same order by
 * position. A new room column therefore has to be added at the same place in the list and in both
 * functions.
 */
#include "service/store/rowwriters.h"

#include <vector>

#include "service/store/passwordhash.h"

int64_t InsertAccount(Database& db, const NewAccount& created) {
  const Account& a = created.account;
  const std::string salt = passwordhash::NewSalt();
  Statement insert = db.Prepare(
      "INSERT INTO accounts (number, name, password_salt, password_hash, nickname, face, role, "
      "vip_kind, star_kind, net_kind, coins, bank_coins, points, locked, guest, "
      "may_enter_hidden) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // A number of 0 or less is bound as NULL, and SQLite then picks one, normally one above the
  // largest in the table: after 90001 comes 90002.
  if (a.number > 0)
    insert.Bind(1, a.number);
  else
    insert.BindNull(1);
  insert.Bind(2, a.name)
      .Bind(3, salt)
      .Bind(4, passwordhash::Hash(salt, created.passwordDigest))
      .Bind(5, a.nickname)
      .Bind(6, a.face)
      .Bind(7, a.role)
      .Bind(8, a.vipKind)
      .Bind(9, a.starKind)
      .Bind(10, a.netKind)
      .Bind(11, a.coins)
      .Bind(12, a.bankCoins)
      .Bind(13, a.points)
      .Bind(14, a.locked ? 1 : 0)
      .Bind(15, a.guest ? 1 : 0)
      .Bind(16, a.mayEnterHidden ? 1 : 0)
      .Run();
  // The number column is the table's row id, so this is the account's number whether it was given
  // or chosen.
  return db.LastInsertId();
}

namespace {

// The rooms table's columns, the switches among them from their table.
std::vector<std::string> RoomColumnList() {
  std::vector<std::string> columns = {"number",  "name",    "password", "master",    "deputy1",
                                      "deputy2", "deputy3", "deputy4",  "gift_speed"};
  for (const RoomSwitchRow& row : kRoomSwitchRows) columns.emplace_back(row.key);
  for (const char* column : {"welcome", "notice1", "notice2", "notice3", "server_port"})
    columns.emplace_back(column);
  return columns;
}

const std::vector<std::string>& RoomColumnNames() {
  static const std::vector<std::string> columns = RoomColumnList();
  return columns;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : ", ") + part;
  return joined;
}

std::string SaveRoomSql() {
  std::vector<std::string> placeholders;
  std::vector<std::string> updates;
  for (const std::string& column : RoomColumnNames()) {
    placeholders.emplace_back("?");
    // The key identifies the row and stays as it is; the other columns take the new value, as in
    // "name = excluded.name".
    if (column != "number") updates.push_back(column + " = excluded." + column);
  }
  // Updating on conflict keeps the existing row. Replacing it would delete it first, and the
  // cascades would take the room's managers, blacklist and mutes along.
  return "INSERT INTO rooms (" + RoomColumns() + ") VALUES (" + Joined(placeholders) +
         ") ON CONFLICT (number) DO UPDATE SET " + Joined(updates);
}

}  // namespace

const std::string& RoomColumns() {
  static const std::string columns = Joined(RoomColumnNames());
  return columns;
}

void SaveRoomRecord(Database& db, const RoomRecord& r) {
  static const std::string sql = SaveRoomSql();
  Statement save = db.Prepare(sql);
  // Parameters count from 1, so the index is raised before each use; ReadRoomRecord counts columns
  // from 0 and raises it afterwards.
  int column = 0;
  save.Bind(++column, r.number);
  save.Bind(++column, r.name);
  save.Bind(++column, r.password);
  save.Bind(++column, r.master);
  for (int64_t deputy : r.deputies) save.Bind(++column, deputy);
  save.Bind(++column, r.giftSpeed);
  for (const RoomSwitchRow& row : kRoomSwitchRows)
    save.Bind(++column, r.switches.Switch(row.id) ? 1 : 0);
  save.Bind(++column, r.welcome);
  for (const std::string& notice : r.notices) save.Bind(++column, notice);
  save.Bind(++column, r.serverPort);
  save.Run();
}

// The statement must stand on a row whose columns begin with those of RoomColumns(), in that
// order.
RoomRecord ReadRoomRecord(const Statement& row) {
  RoomRecord room;
  int column = 0;
  room.number = row.Int(column++);
  room.name = row.Text(column++);
  room.password = row.Text(column++);
  room.master = row.Int(column++);
  for (int64_t& deputy : room.deputies) deputy = row.Int(column++);
  room.giftSpeed = static_cast<int>(row.Int(column++));
  // Any value other than 0 reads as on; saving writes 1 or 0.
  for (const RoomSwitchRow& switchRow : kRoomSwitchRows)
    room.switches.SetSwitch(switchRow.id, row.Int(column++) != 0);
  room.welcome = row.Text(column++);
  for (std::string& notice : room.notices) notice = row.Text(column++);
  room.serverPort = static_cast<int>(row.Int(column++));
  return room;
}
