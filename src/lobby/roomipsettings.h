#pragma once
// The developer file loginRoomIP.ini of the program folder: when it is
// there, the lobby offers to open a room directly at its address.

#include <QString>

struct TRoomIpSettings {
  static QString DefaultAddress();  // the local room service
  static QString DefaultRoomID();

  bool exists = false;
  QString address = DefaultAddress();  // [Room] IP
  QString roomID = DefaultRoomID();    // [Room] RoomID

  // AppPath is the program folder with a trailing "/".
  static TRoomIpSettings Load(const QString& appPath);
};
