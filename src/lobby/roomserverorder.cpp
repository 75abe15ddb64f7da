/*
 * Turns login entries into an ordered server list in one pass: split at the first comma, check the
 * kind, resolve the host, then place the server by its kind. A malformed entry ends the pass,
 * while an unresolved host costs just that entry; both leave a line in Problems.
 */
#include "lobby/roomserverorder.h"

#include <limits>

#include "common/lobbymessages.h"

namespace {

std::optional<int16_t> KindNumber(const QString& text) {
  const std::optional<int32_t> number = DecimalNumber(text.trimmed());
  // Checked before the cast, which would turn 40000 into -25536.
  if (!number || *number < std::numeric_limits<int16_t>::min() ||
      *number > std::numeric_limits<int16_t>::max())
    return std::nullopt;
  return static_cast<int16_t>(*number);
}

}  // namespace

TRoomServerOrder OrderRoomServers(const QStringList& entries, int16_t netKind,
                                  const THostResolver& resolve) {
  TRoomServerOrder order;
  for (const QString& raw : entries) {
    const QString entry = raw.trimmed();
    if (entry.isEmpty()) continue;
    const qsizetype comma = entry.indexOf(',');
    const std::optional<int16_t> kind = comma < 0 ? std::nullopt : KindNumber(entry.mid(comma + 1));
    if (!kind) {
      order.Problems << QStringLiteral(
                            "Room server entry \"%1\" is not \"address,kind\"; "
                            "the room servers after it are not read")
                            .arg(entry);
      order.Complete = false;
      return order;
    }
    const QString host = entry.left(comma).trimmed();
    // Address 0 stands for unresolved, so without a resolver each well-formed entry is left out.
    const uint32_t address = resolve ? resolve(host) : 0;
    if (address == 0) {
      order.Problems << QStringLiteral("Room server \"%1\" does not resolve; left out").arg(host);
      continue;
    }
    const TRoomServer server{address, *kind};
    // With netKind 1, the entries "a,1", "b,2" and "c,1" give the order c, a, b.
    if (*kind == netKind)
      order.Servers.prepend(server);
    else
      order.Servers.append(server);
  }
  return order;
}
