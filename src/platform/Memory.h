#pragma once

#include <functional>

// The program's memory as the system sees it.
class Memory {
 public:
  Memory() = delete;
  // What is no longer referenced goes: first whatever the listeners hold for
  // it (a renderer's textures of pictures no longer on the stage), then what
  // the C library keeps of memory freed (nothing where it has no such call).
  static void reclaim();
  // key identifies the listener.
  static void onReclaim(const void* key, std::function<void()> letGo);
  static void offReclaim(const void* key);
};
