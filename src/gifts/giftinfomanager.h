#pragma once
// TGiftInfoManager: a gift catalogue. The program keeps two, the room gifts
// and the world gifts, created empty at start-up and filled later.

class TGiftInfoManager {
 public:
  int Count() const { return 0; }
};
