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
  // Large blocks (pictures) are given back to the system as soon as they
  // are freed, however many came and went: left to itself the C library
  // would keep ever larger ones in its heap after the first is freed.
  static void returnLargeBlocks();
  // key identifies the listener.
  static void onReclaim(const void* key, std::function<void()> letGo);
  static void offReclaim(const void* key);
};
