#pragma once
// The room servers a login result offers, in the order the room windows try
// them: the servers of the user's own network first.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

struct TRoomServer {
  uint32_t Address = 0;  // IPv4, network byte order
  int16_t Kind = 0;      // the network the server belongs to

  friend bool operator==(const TRoomServer&, const TRoomServer&) = default;
};

struct TRoomServerOrder {
  QList<TRoomServer> Servers;
  // One line for the file log for each entry that was left out or that
  // ended the reading.
  QStringList Problems;
  // False when an entry without a comma, or with a kind that is no number,
  // ended the reading there; Servers holds the entries before it.
  bool Complete = true;
};

using THostResolver = std::function<uint32_t(const QString& host)>;

// Entries are "address,kind" texts (a host name or dotted address, a comma,
// the kind in decimal); entries empty after trimming are skipped. In entry
// order, a server of kind NetKind goes to the front of the list and any
// other to its end, so the own network's servers come first, the last one
// found first. An address that does not resolve is left out: no room
// window could reach it.
TRoomServerOrder OrderRoomServers(const QStringList& entries, int16_t netKind,
                                  const THostResolver& resolve);
