#pragma once
// The user list's records and the rules that order them and pick their
// pictures. Plain functions, so the list's ordering and pictures are tested
// without a widget.

#include <QString>
#include <cstdint>

// One picture column of a row: a static picture has First = Last = Current,
// -1 is no picture, an animated one runs First..Last and starts over.
struct TIconAnim {
  int16_t First = -1;
  int16_t Last = -1;
  int16_t Current = -1;

  static TIconAnim None() { return {}; }
  static TIconAnim Static(int index) {
    const auto i = static_cast<int16_t>(index);
    return {i, i, i};
  }
  // The four pictures from base on.
  static TIconAnim Animated(int base) {
    const auto b = static_cast<int16_t>(base);
    return {b, static_cast<int16_t>(b + 3), b};
  }
  // One animation step.
  void Advance() { Current = Current == Last ? First : static_cast<int16_t>(Current + 1); }
  bool operator==(const TIconAnim&) const = default;
};

enum TUserColumn { ucRank = 0, ucMic = 1, ucHead = 2, ucNickName = 3, ucID = 4, ucCount = 5 };

// A user present in the room, owned by the user list.
struct TRoomUser {
  static constexpr int MaxNickBytes = 31;

  int32_t UserID = 0;
  QString NickName;  // at most 31 GBK bytes
  uint16_t Role = 0;
  uint16_t VipKind = 0;
  uint16_t StarKind = 0;
  int16_t MicState = 0;
  int16_t SortKey = 0;
  int16_t Face = 0;
  bool HasCamera = false;
  bool IsHidden = false;
  bool IsMuted = false;
  int32_t SealImage = -1;
  bool ManagerMark = false;
  TIconAnim Icons[3];  // rank, microphone, head
};

// List priority, larger first.
int16_t UserPriority(uint16_t role, uint16_t vipKind, uint16_t starKind);
// Whether the head picture carries the manager mark.
bool HasManagerMarkFor(uint16_t role, uint16_t vipKind);
// The users drawn without a rank column and without the first hints.
bool IsPremiumRoomUser(const TRoomUser& user);

// Computes the three picture columns of the record from its fields.
void PlaceUserIcons(TRoomUser& user);
// The microphone column alone, after a change of the microphone state.
TIconAnim MicIcon(const TRoomUser& user);

// Tabs: 0 everybody, 1 managers, 2 users on a microphone.
// The managers' tab and count list roles 25 to 255: a wider band than the
// manager rank that rights are given by (29 and above, rights::IsManagerRank),
// so role 25 is listed among managers without a manager's rights.
bool ListedAsManager(int role);
bool IsOnMic(int micState);
bool ShownInTab(const TRoomUser& user, int tab);

// The counters of the three tabs. A user entering or leaving counts by what
// it is: a positive ID, a manager role, on a microphone (the tab rules
// above). A change of microphone state or role counts the step across the
// line: a state above 0, a role above 24. Both wordings agree on every
// microphone state (up to 4) and role code (up to 255) there is.
struct TUserCounts {
  int All = 0;
  int Managers = 0;
  int OnMic = 0;

  void Enter(const TRoomUser& user) { Count(user, +1); }
  void Leave(const TRoomUser& user) { Count(user, -1); }
  void MicChanged(int16_t oldState, int16_t newState);
  void RoleChanged(uint16_t oldRole, uint16_t newRole);

 private:
  void Count(const TRoomUser& user, int delta);
};

// The hint over a column of the row; empty means no hint. The nickname
// hint has the ID in brackets on a second line after a carriage return.
QString UserHintText(const TRoomUser& user, int column);
