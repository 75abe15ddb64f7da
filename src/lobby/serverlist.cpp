#include "lobby/serverlist.h"

#include "common/inifile.h"

namespace {
const QString kServer = QStringLiteral("server");
}

TServerList TServerList::Load(const QString& appPath) {
  TServerList list;
  const IniFile ini(appPath + "loginsl.dat");
  list.readable = ini.Loaded();
  if (!list.readable) return list;

  // A count beyond the section's keys cannot name more servers: the bound
  // keeps a corrupt count from looping for ever.
  const int count = qMin(ini.ReadInteger(kServer, "ServerCount", 0), int(ini.Keys(kServer).size()));
  for (int n = 1; n <= count; ++n) {
    const QString name = ini.ReadString(kServer, "Server" + QString::number(n));
    if (!name.isEmpty()) list.servers << name;
  }
  const int port = ini.ReadInteger(kServer, "ServerPort", kDefaultPort);
  list.port = port >= 1 && port <= 65535 ? uint16_t(port) : kDefaultPort;
  list.promotionID = ini.ReadInteger("Other", "PromotionID", 0);
  return list;
}
