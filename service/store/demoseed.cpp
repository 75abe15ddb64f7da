/*
 * Builds a fixed set of accounts and rooms in memory and writes them through the shared row
 * writers. The accounts are a table refined by a loop, the rooms a common template with one
 * variation each. SeedDemoData writes accounts and rooms before the manager row, because that row
 * refers to both.
 */
#include "service/store/demoseed.h"

#include "common/digest.h"
#include "service/store/rowwriters.h"

namespace {

DemoAccount Demo(int64_t number, const char* name, const char* nickname, const char* password,
                 int role, int vipKind, int64_t coins) {
  DemoAccount demo;
  demo.account.number = number;
  demo.account.name = name;
  demo.account.nickname = nickname;
  // The remaining values are derived: number 10007 gets face 7, and 200000 coins give 100000 in
  // the bank and 20000 points.
  demo.account.face = static_cast<int>(number % 10);
  demo.account.role = role;
  demo.account.vipKind = vipKind;
  demo.account.coins = coins;
  demo.account.bankCoins = coins / 2;
  demo.account.points = coins / 10;
  demo.password = password;
  return demo;
}

std::vector<DemoAccount> MakeDemoAccounts() {
  std::vector<DemoAccount> accounts = {
      Demo(10000, "admin", "站长", "admin123", 255, 1080, 1000000),
      Demo(10001, "owner", "房主小王", "owner123", 1, 1020, 200000),
      Demo(10002, "manager", "管理员小李", "manager123", 1, 1010, 50000),
      Demo(10003, "patrol", "巡管老张", "patrol123", 70, 1060, 80000),
      Demo(10004, "service", "客服小美", "service123", 235, 1070, 80000),
      Demo(10005, "alice", "爱丽丝", "alice123", 1, 100, 10000),
      Demo(10006, "bob", "鲍勃", "bob123", 1, 1070, 500000),
      Demo(10007, "host", "主持人小雨", "host123", 1, 2012, 30000),
      Demo(10008, "deputy", "副室主小周", "deputy123", 1, 1030, 60000),
      Demo(10009, "locked", "被锁用户", "locked123", 1, 100, 1000),
      Demo(90001, "guest", "游客90001", "guest123", 0, 0, 0),
  };
  // Flags outside the table's columns are set here, some by account name, so renaming an entry
  // above without changing its test here silently drops its flag.
  for (DemoAccount& demo : accounts) {
    // The bound is inclusive: role 70 gets the right, as do 235 and 255, while role 1 does not.
    if (demo.account.role >= 70) demo.account.mayEnterHidden = true;
    if (demo.account.name == "bob") demo.account.starKind = 2016;
    if (demo.account.name == "locked") demo.account.locked = true;
    if (demo.account.name == "guest") {
      demo.account.guest = true;
      demo.account.bankCoins = 0;
      demo.account.points = 0;
    }
  }
  return accounts;
}

RoomRecord Room(int64_t number, const char* name, int roomPort) {
  RoomRecord room;
  room.number = number;
  room.name = name;
  // The master is the number of one of the demo accounts, so the two lists have to stay in step.
  room.master = 10001;
  room.serverPort = roomPort;
  room.welcome = std::string("欢迎来到") + name + "！{style}font:bold 10pt 宋体;color:#c00000";
  room.notices = {std::string("<b>") + name + "</b>的公告：文明聊天，快乐每一天。",
                  "房间活动每晚八点开始。", "有问题请联系房主或客服。"};
  return room;
}

}  // namespace

const std::vector<DemoAccount>& DemoAccounts() {
  // Built at the first call and kept for the program's life, so callers may hold the reference.
  // The rooms are built anew on each call because they depend on the port.
  static const std::vector<DemoAccount> accounts = MakeDemoAccounts();
  return accounts;
}

std::vector<RoomRecord> DemoRooms(int roomPort) {
  RoomRecord plain = Room(1001, "欢乐大厅", roomPort);
  plain.deputies[0] = 10008;
  RoomRecord locked = Room(1002, "密码房间", roomPort);
  locked.password = "1234";
  RoomRecord quiet = Room(1003, "禁止公聊", roomPort);
  quiet.switches.SetAllowPublicChat(false);
  return {plain, locked, quiet};
}

// Meant for a store without these accounts: they have fixed numbers and are plainly inserted, so a
// second run fails on the first one. The passwords are turned into digests here, and InsertAccount
// adds the salt.
void SeedDemoData(Database& db, int roomPort) {
  for (const DemoAccount& demo : DemoAccounts())
    InsertAccount(
        db, {demo.account, PasswordDigest(QString::fromStdString(demo.password)).toStdString()});
  for (const RoomRecord& room : DemoRooms(roomPort)) SaveRoomRecord(db, room);
  db.Prepare("INSERT INTO room_managers (room, account, kind) VALUES (?, ?, ?)")
      .Bind(1, int64_t{1001})
      .Bind(2, int64_t{10002})
      .Bind(3, static_cast<int64_t>(ManagerKind::Room))
      .Run();
}
