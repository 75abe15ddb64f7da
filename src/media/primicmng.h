#pragma once
// TPriMicMng: the table of the floating windows of the private microphones
// this user watches. Ten slots, each empty or holding one window with the
// ID of the user it shows; at most one window per user. The slot decides
// where the window sits in the room window: three columns from x = 248,
// rows from y = 105, each a window's size apart.
//
// The room owns the windows as widgets (they are its children); the table
// decides when they end. Closing a window stops it and frees it with
// deleteLater, so that a window whose own close button led here is not
// destroyed under its feet; the table never touches it again. A window
// that frees itself (or goes with its parent) leaves its slot empty.

#include <QPointer>
#include <QSize>
#include <QString>
#include <array>

class TframeAVShow;

class TPriMicMng {
 public:
  static constexpr int kSlots = 10;
  static constexpr int kColumns = 3;
  static constexpr int kLeft = 248;
  static constexpr int kTop = 105;
  // AddWindow's refusals.
  static constexpr int kHeld = -1;    // a window for that user is open
  static constexpr int kNoSlot = -2;  // all ten slots are taken

  // windowSize: the size of every window (that of the first public panel).
  explicit TPriMicMng(QSize windowSize);
  ~TPriMicMng();
  TPriMicMng(const TPriMicMng&) = delete;
  TPriMicMng& operator=(const TPriMicMng&) = delete;

  // Takes the window of userID into the lowest empty slot and returns it.
  // kHeld when the user's window is open already, kNoSlot when no slot is
  // empty: a window is never shown where the table cannot close it again,
  // so an eleventh one is refused rather than put over a window that would
  // then stay open with nobody able to end it. A refused window stays the
  // caller's.
  int AddWindow(int userID, TframeAVShow* window);

  // Where the window of a slot sits, in the room window's coordinates.
  int WindowLeft(int slot) const;
  int WindowTop(int slot) const;

  // Stops and frees the window of userID and empties its slot; nothing
  // when the user has none.
  void CloseWindow(int userID);
  // The new nickname on the user's window; nothing when there is none.
  void RenameUser(int userID, const QString& nickName);
  // Stops and frees every window.
  void CloseAll();

  // The user's window, or nullptr.
  TframeAVShow* Window(int userID) const;
  bool Holds(int userID) const { return Window(userID) != nullptr; }
  // The slot of the user's window, or -1.
  int SlotOf(int userID) const;
  int Count() const;
  QSize WindowSize() const { return FWindowSize; }

 private:
  struct TSlot {
    int UserID = 0;
    QPointer<TframeAVShow> Window;
    bool Empty() const { return Window.isNull(); }
  };
  static void Free(TframeAVShow* window);

  QSize FWindowSize;
  std::array<TSlot, kSlots> FSlots{};
};
