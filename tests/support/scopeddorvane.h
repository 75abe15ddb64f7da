#pragma once
// Points the program's data module (gDorvane) at a module for one scope and
// puts the one before back however the scope ends, a failed assertion
// included, so no later test finds a module that is gone.

#include "app/gdorvane.h"

class TScopedDorvane {
 public:
  explicit TScopedDorvane(TgDorvane* module) : FBefore(gDorvane) { gDorvane = module; }
  ~TScopedDorvane() { gDorvane = FBefore; }
  TScopedDorvane(const TScopedDorvane&) = delete;
  TScopedDorvane& operator=(const TScopedDorvane&) = delete;

 private:
  TgDorvane* FBefore;
};
