#pragma once

// The program's memory as the system sees it.
class Memory {
 public:
  Memory() = delete;
  // Gives back to the system what the C library keeps of memory the program
  // has freed (large pictures of a screen gone); nothing where the library
  // has no such call.
  static void reclaim();
};
