#pragma once
// TColorWordManager: the colour word catalogue shared by every room.
// Created empty at start-up.

class TColorWordManager {
 public:
  int Count() const { return 0; }
};
