#pragma once

#include <functional>

class Random;

// An easing curve maps progress in [0, 1] to eased progress (0 → 0, 1 → 1).
using EaseFn = std::function<double(double)>;

struct Ease {
  static EaseFn linear();
  static EaseFn quadOut();                            // the default of every tween
  static EaseFn backOut(double overshoot = 1.70158);  // runs past the end, then settles
  // A linear progression disturbed by `points` random points that stray from
  // the line by up to ±strength/2 (strength 1 ≈ the whole range); drawn once,
  // from the given source, when the curve is made. Starts at 0 and ends at 1.
  static EaseFn rough(int points, double strength, Random& random);
};
