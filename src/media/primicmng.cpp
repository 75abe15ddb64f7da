/*
 * Keeps a fixed array of slots whose guarded pointers become null when a window is destroyed, so
 * whether a slot is empty is read from the pointer and not tracked apart. Closing one window or
 * all of them goes through Free, which stops the window and defers its deletion.
 */
#include "media/primicmng.h"

#include "media/frameavshow.h"

TPriMicMng::TPriMicMng(QSize windowSize) : FWindowSize(windowSize) {}

TPriMicMng::~TPriMicMng() { CloseAll(); }

int TPriMicMng::AddWindow(int userID, TframeAVShow* window) {
  if (Holds(userID)) return kHeld;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!FSlots[slot].Empty()) continue;
    FSlots[slot].UserID = userID;
    FSlots[slot].Window = window;
    return slot;
  }
  return kNoSlot;
}

// Slot 4 is column 1 of row 1; with windows 200 wide its left edge is 248 + 1 * 200 = 448.
int TPriMicMng::WindowLeft(int slot) const {
  return kLeft + (slot % kColumns) * FWindowSize.width();
}

int TPriMicMng::WindowTop(int slot) const {
  return kTop + (slot / kColumns) * FWindowSize.height();
}

void TPriMicMng::Free(TframeAVShow* window) {
  window->StopShow();
  window->hide();
  // The name goes at once, so that a new window of the same user is the
  // only one of that name while this one waits to be freed.
  window->setObjectName(QString());
  window->deleteLater();
}

void TPriMicMng::CloseWindow(int userID) {
  const int slot = SlotOf(userID);
  if (slot < 0) return;
  TframeAVShow* window = FSlots[slot].Window;
  // The slot is emptied first, so a call back into the table while the window stops finds the user
  // gone.
  FSlots[slot] = TSlot{};
  Free(window);
}

void TPriMicMng::RenameUser(int userID, const QString& nickName) {
  if (TframeAVShow* window = Window(userID)) window->RenameUser(nickName);
}

void TPriMicMng::CloseAll() {
  for (TSlot& slot : FSlots) {
    TframeAVShow* window = slot.Window;
    slot = TSlot{};
    if (window) Free(window);
  }
}

TframeAVShow* TPriMicMng::Window(int userID) const {
  const int slot = SlotOf(userID);
  return slot < 0 ? nullptr : FSlots[slot].Window.data();
}

int TPriMicMng::SlotOf(int userID) const {
  for (int slot = 0; slot < kSlots; ++slot) {
    // A window that vanished by itself leaves its UserID behind, so Empty() must be tested too.
    if (!FSlots[slot].Empty() && FSlots[slot].UserID == userID) return slot;
  }
  return -1;
}

int TPriMicMng::Count() const {
  int n = 0;
  for (const TSlot& slot : FSlots) n += slot.Empty() ? 0 : 1;
  return n;
}
