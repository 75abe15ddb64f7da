#include "service/store/rowwriters.h"

#include "service/store/passwordhash.h"

int64_t InsertAccount(Database& db, const NewAccount& created) {
  const Account& a = created.account;
  const std::string salt = passwordhash::NewSalt();
  Statement insert = db.Prepare(
      "INSERT INTO accounts (number, name, password_salt, password_hash, nickname, face, role, "
      "vip_kind, star_kind, net_kind, coins, bank_coins, points, locked, guest, "
      "may_enter_hidden) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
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
  return db.LastInsertId();
}

void SaveRoomRecord(Database& db, const RoomRecord& r) {
  db.Prepare(
        "INSERT INTO rooms (number, name, password, master, deputy1, deputy2, deputy3, deputy4, "
        "gift_speed, allow_dice, free_public_mic, free_private_mic, room_closed, "
        "allow_color_word, allow_public_chat, allow_private_chat, allow_room_notice, "
        "show_enter_leave, welcome, notice1, notice2, notice3, server_port) VALUES "
        "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (number) DO UPDATE SET name = excluded.name, password = excluded.password, "
        "master = excluded.master, deputy1 = excluded.deputy1, deputy2 = excluded.deputy2, "
        "deputy3 = excluded.deputy3, deputy4 = excluded.deputy4, "
        "gift_speed = excluded.gift_speed, allow_dice = excluded.allow_dice, "
        "free_public_mic = excluded.free_public_mic, "
        "free_private_mic = excluded.free_private_mic, room_closed = excluded.room_closed, "
        "allow_color_word = excluded.allow_color_word, "
        "allow_public_chat = excluded.allow_public_chat, "
        "allow_private_chat = excluded.allow_private_chat, "
        "allow_room_notice = excluded.allow_room_notice, "
        "show_enter_leave = excluded.show_enter_leave, welcome = excluded.welcome, "
        "notice1 = excluded.notice1, notice2 = excluded.notice2, notice3 = excluded.notice3, "
        "server_port = excluded.server_port")
      .Bind(1, r.number)
      .Bind(2, r.name)
      .Bind(3, r.password)
      .Bind(4, r.master)
      .Bind(5, r.deputies[0])
      .Bind(6, r.deputies[1])
      .Bind(7, r.deputies[2])
      .Bind(8, r.deputies[3])
      .Bind(9, r.giftSpeed)
      .Bind(10, r.allowDice ? 1 : 0)
      .Bind(11, r.freePublicMic ? 1 : 0)
      .Bind(12, r.freePrivateMic ? 1 : 0)
      .Bind(13, r.roomClosed ? 1 : 0)
      .Bind(14, r.allowColorWord ? 1 : 0)
      .Bind(15, r.allowPublicChat ? 1 : 0)
      .Bind(16, r.allowPrivateChat ? 1 : 0)
      .Bind(17, r.allowRoomNotice ? 1 : 0)
      .Bind(18, r.showEnterLeave ? 1 : 0)
      .Bind(19, r.welcome)
      .Bind(20, r.notices[0])
      .Bind(21, r.notices[1])
      .Bind(22, r.notices[2])
      .Bind(23, r.serverPort)
      .Run();
}
