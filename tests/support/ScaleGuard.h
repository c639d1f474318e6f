#pragma once

#include "mavik/core/MvkCore.h"

// Sets MvkCore::scale for one test and forgets all core state afterwards.
struct ScaleGuard {
  explicit ScaleGuard(double s) {
    MvkCore::resetForTests();
    MvkCore::scale = s;
  }
  ~ScaleGuard() { MvkCore::resetForTests(); }
};
