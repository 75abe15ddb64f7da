#pragma once
// The rules of the group gift window, apart from its widgets: which users
// the selection boxes pick, a row's check state, and the total.

#include <QString>
#include <cstdint>

struct TRoomUser;

// The four selection boxes as they are checked.
struct TGroupSelection {
  bool All = false;
  bool Hosts = false;     // "主持": VIP kinds of the 2000 series
  bool Managers = false;  // "管理": room role 30 or more
  bool Vips = false;      // "VIP以上": VIP kind 1000 or more
};

bool SelectedBy(const TGroupSelection& selection, const TRoomUser& user);

// A row's check state is kept as text: checked when it is "true" in any
// letter case; a flip makes "true" of anything else.
bool IsCheckedText(const QString& text);
QString FlippedCheckText(const QString& text);

// Quantity x price x recipients, in 64 bits.
int64_t GroupGiftTotal(int quantity, int price, int recipients);
