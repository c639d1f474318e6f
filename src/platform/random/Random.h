#pragma once

#include <cstdint>
#include <random>

// The game's one source of randomness. Seeded once (--seed), so that a run
// can be replayed; the draws are the same on every platform.
class Random {
 public:
  static Random& main();

  explicit Random(uint64_t seed = 1) : engine_(seed) {}
  void seed(uint64_t s) { engine_.seed(s); }

  double next();                       // uniform in [0, 1)
  double range(double lo, double hi);  // uniform in [lo, hi)
  int below(int n);                    // uniform integer in [0, n); 0 when n ≤ 0

 private:
  std::mt19937_64 engine_;
};
