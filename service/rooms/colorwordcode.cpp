/*
 * Decides from length, prefix and digits alone whether a chat text is a colour word code.
 */
#include "service/rooms/colorwordcode.h"

namespace rooms {

bool IsColorWordCode(const std::string& text) {
  static constexpr char kCode[] = "\\ColorWord";
  static constexpr size_t kCodeLength = sizeof(kCode) - 1;
  if (text.size() <= kCodeLength || text.size() > kCodeLength + 2) return false;
  if (text.compare(0, kCodeLength, kCode) != 0) return false;
  int number = 0;
  for (size_t i = kCodeLength; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + (text[i] - '0');
  }
  // "\ColorWord07" gives 7 and passes, while "\ColorWord0" and "\ColorWord00" give 0 and fail.
  return number >= 1;
}

}  // namespace rooms
