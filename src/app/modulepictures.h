#pragma once
// The pictures built into the program itself rather than read from the
// resource library: the seal list cell sizes with a blank seal picture for
// each, and the user-list mark store.

#include <QString>

namespace modulepictures {

// Registers the program's picture resources; call once before using the
// paths below (they live in a static library, whose resources are linked in
// only when referenced).
void Init();

// The small seal list (user list): cells of 45x22. The seal pictures
// themselves are read from the program folder's seal files; the list starts
// empty so that a picture's index is its load order.
inline constexpr int kSealSmallWidth = 45;
inline constexpr int kSealSmallHeight = 22;
// The large seal list (seal window): cells of 65x32, also empty at start.
inline constexpr int kSealLargeWidth = 65;
inline constexpr int kSealLargeHeight = 32;
// A neutral "seal" picture of each size, for a seal whose own file is missing.
inline constexpr char kSealSmallBlank[] = ":/module/SealSmallBlank.png";
inline constexpr char kSealLargeBlank[] = ":/module/SealLargeBlank.png";

// The mark store of the user list, one PNG file a picture; picture 0 is the
// manager mark (12x12, drawn over the head picture).
inline constexpr int kUserListCount = 1;
inline constexpr int kManagerMark = 0;
// ":/module/pngUserList/<index>.png"; an empty text outside 0..kUserListCount-1.
QString UserListPicture(int index);

}  // namespace modulepictures
