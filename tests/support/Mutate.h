#pragma once

#include <random>
#include <string>

// A few random edits of good text for the fuzz tests: flips, cuts,
// insertions, deletions, from fewest to most of them. A new byte is drawn
// from meaningful (the reader's own punctuation) half the time when given,
// else any byte.
inline std::string mutate(std::string s, std::mt19937& rng, int fewest, int most,
                          const std::string& meaningful = "") {
  std::uniform_int_distribution<int> edits(fewest, most), kind(0, 3), byte(0, 255), pick(0, 1);
  for (int k = edits(rng); k > 0 && !s.empty(); --k) {
    size_t at = std::uniform_int_distribution<size_t>(0, s.size() - 1)(rng);
    char c = char(byte(rng));
    if (!meaningful.empty() && pick(rng))
      c = meaningful[std::uniform_int_distribution<size_t>(0, meaningful.size() - 1)(rng)];
    switch (kind(rng)) {
      case 0:
        s[at] = c;
        break;
      case 1:
        s.resize(at);
        break;
      case 2:
        s.insert(at, 1, c);
        break;
      default:
        s.erase(at, 1);
        break;
    }
  }
  return s;
}
