#pragma once
// TEmotionManager: the emotion catalogue shared by every room (the pictures
// a chat line can carry). Created empty at start-up.

class TEmotionManager {
 public:
  int Count() const { return 0; }
};
