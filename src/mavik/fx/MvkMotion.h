#pragma once

// Reduced motion, for players whom movement on screen troubles: no shake,
// no flash, no particles, slides and growths shortened to fades. Only what
// is shown changes: every rule, every timing a rule waits for and every
// draw from the game's random source stay as they are, so the same inputs
// give the same game either way.
class MvkMotion {
 public:
  static inline bool reduced = false;
};
