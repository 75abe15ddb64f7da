#pragma once
// TPersonMicManage: the users who watch the own private microphone, in the
// order they came, at most one record per user ID. The room fills it from
// the engine's viewer notices; the form of the own private microphone
// shows it.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

#include "common/shortstring.h"

struct TPersonMicViewer {
  uint32_t UserID = 0;
  // At most 31 GBK bytes, cut without splitting a character.
  TShortStringField<32> NickName;
  uint16_t VipKind = 0;
  // The engine's second value of the notice: kept, never shown.
  int16_t ViewerExtra = 0;
  // Local time when the viewer was added.
  QDateTime ConnectTime;
};

class TPersonMicManage {
 public:
  // Stores a copy; a viewer whose ID is present already is ignored.
  void AddViewer(const TPersonMicViewer& viewer);
  void RemoveViewer(uint32_t userID);
  // Forgets every viewer (the own private microphone ended with the
  // connection).
  void Clear() { FViewers.clear(); }
  bool Contains(uint32_t userID) const;
  int Count() const { return static_cast<int>(FViewers.size()); }
  // Index 0 .. Count() - 1 in arrival order; nullptr outside.
  const TPersonMicViewer* Viewer(int index) const;

 private:
  std::vector<TPersonMicViewer> FViewers;
};
