#pragma once

#include <cstdint>
#include <random>
#include <string>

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

  // Where the draws stand, as text: a source given it back draws on exactly
  // as this one would (a level resumed in a later run). A text that is no
  // such state changes nothing and gives false.
  std::string state() const;
  bool setState(const std::string& text);

 private:
  std::mt19937_64 engine_;
};
