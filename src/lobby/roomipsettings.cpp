/*
 * Reads a room address and number from an ini file if it exists. Without the file, the result
 * keeps exists false and the defaults, which are also the fallbacks passed to both reads.
 */
#include "lobby/roomipsettings.h"

#include <QFileInfo>

#include "common/inifile.h"

QString TRoomIpSettings::DefaultAddress() { return QStringLiteral("127.0.0.1"); }

QString TRoomIpSettings::DefaultRoomID() { return QStringLiteral("1002"); }

TRoomIpSettings TRoomIpSettings::Load(const QString& appPath) {
  TRoomIpSettings settings;
  const QString path = appPath + "loginRoomIP.ini";
  settings.exists = QFileInfo(path).isFile();
  if (!settings.exists) return settings;
  const IniFile ini(path);
  settings.address = ini.ReadString("Room", "IP", DefaultAddress());
  settings.roomID = ini.ReadString("Room", "RoomID", DefaultRoomID());
  return settings;
}
