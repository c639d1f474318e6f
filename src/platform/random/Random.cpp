#include "platform/random/Random.h"

#include <sstream>

Random& Random::main() {
  static Random source(1);
  return source;
}

double Random::next() {
  // 53 random bits, so every double in [0, 1) on the 2^-53 grid is equally likely.
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

double Random::range(double lo, double hi) { return lo + (hi - lo) * next(); }

int Random::below(int n) {
  if (n <= 0) return 0;
  int v = static_cast<int>(next() * n);
  return v < n ? v : n - 1;
}

std::string Random::state() const {
  std::ostringstream out;
  out << engine_;
  return out.str();
}

bool Random::setState(const std::string& text) {
  // The engine's own text form: its words and its place among them, nothing after.
  std::istringstream in(text);
  std::mt19937_64 read;
  in >> read;
  if (in.fail()) return false;
  in >> std::ws;
  if (!in.eof()) return false;
  engine_ = read;
  return true;
}
