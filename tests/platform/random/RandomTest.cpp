/*
 * Checks that a generator's state, taken as text, carries over to another generator, and that
 * malformed text is refused.
 */
#include "platform/random/Random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<double> draws(Random& r, int n) {
  std::vector<double> v;
  for (int k = 0; k < n; ++k) v.push_back(r.next());
  return v;
}

// A source given another's state draws on exactly as that one does.
TEST(Random, AStateGivenBackDrawsOnAsTheSourceWould) {
  Random a(42);
  // Moves past the seed's first draws, so a state that kept only the seed would fail below.
  draws(a, 1000);
  std::string state = a.state();
  Random b(7);
  ASSERT_TRUE(b.setState(state));
  EXPECT_EQ(draws(b, 50), draws(a, 50));
  EXPECT_EQ(b.state(), a.state());
}

TEST(Random, TextThatIsNoStateChangesNothing) {
  Random a(3);
  std::string good = a.state();
  // A valid beginning is not enough: a state cut in half or followed by an extra number is refused
  // too.
  for (const std::string& bad : {std::string(), std::string("x"), good.substr(0, good.size() / 2),
                                 good + " 12", std::string("1 2 3")}) {
    // Seeded unlike a, so a partly applied state would show.
    Random r(9);
    std::string before = r.state();
    EXPECT_FALSE(r.setState(bad)) << bad.substr(0, 40);
    EXPECT_EQ(r.state(), before);
  }
}

}  // namespace
