/*
 * Keeps viewers in arrival order by appending at the end and erasing without reordering the rest.
 */
#include "media/personmicmanage.h"

#include <algorithm>

void TPersonMicManage::AddViewer(const TPersonMicViewer& viewer) {
  if (Contains(viewer.UserID)) return;
  FViewers.push_back(viewer);
}

void TPersonMicManage::RemoveViewer(uint32_t userID) {
  std::erase_if(FViewers, [userID](const TPersonMicViewer& v) { return v.UserID == userID; });
}

bool TPersonMicManage::Contains(uint32_t userID) const {
  return std::any_of(FViewers.begin(), FViewers.end(),
                     [userID](const TPersonMicViewer& v) { return v.UserID == userID; });
}

// The pointer reaches into the vector, so use it before the next AddViewer, RemoveViewer or Clear.
const TPersonMicViewer* TPersonMicManage::Viewer(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &FViewers[static_cast<size_t>(index)];
}
