#pragma once
// The server list file loginsl.dat of the program folder: the lobby
// servers' names, their one port, and the promotion number the
// registration page is given. Names are kept as written; resolving them is
// the lobby's.

#include <QString>
#include <QStringList>
#include <cstdint>

struct TServerList {
  static constexpr uint16_t kDefaultPort = 7400;

  bool readable = false;         // false when the file is missing or cannot be read
  QStringList servers;           // [server] Server1 .. ServerN, empty names left out
  uint16_t port = kDefaultPort;  // [server] ServerPort; a value beyond 1..65535 gives the default
  int promotionID = 0;           // [Other] PromotionID

  // AppPath is the program folder with a trailing "/".
  static TServerList Load(const QString& appPath);
};
