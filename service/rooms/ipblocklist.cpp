/*
 * Writes and looks up address blocks room by room in the store's database, with no copy in memory.
 */
#include "service/rooms/ipblocklist.h"

namespace rooms {

void IpBlockList::Block(int64_t room, uint32_t ip) {
  FStore.WithDatabase([&](Database& db) {
    // OR IGNORE lets a repeated block pass without an error where the table forbids duplicates.
    db.Prepare("INSERT OR IGNORE INTO room_blocked_ips (room, ip) VALUES (?, ?)")
        .Bind(1, room)
        .Bind(2, static_cast<int64_t>(ip))
        .Run();
  });
}

bool IpBlockList::IsBlocked(int64_t room, uint32_t ip) const {
  return FStore.WithDatabase([&](Database& db) {
    Statement query = db.Prepare("SELECT 1 FROM room_blocked_ips WHERE room = ? AND ip = ?");
    query.Bind(1, room).Bind(2, static_cast<int64_t>(ip));
    return query.Step();
  });
}

}  // namespace rooms
