/*
 * Drives the frame clock by hand and checks when, in what order and whether delayed calls run,
 * then checks the random generator's repeatability, ranges and spread. Time moves only through
 * advance(), so no test waits.
 */
#include <gtest/gtest.h>

#include "platform/random/Random.h"
#include "platform/time/FrameClock.h"
#include "platform/tween/Tweens.h"

namespace {

// The main clock is shared by the whole process, so it is reset on both sides of a test to keep
// pending calls from leaking.
struct ClockTest : ::testing::Test {
  FrameClock& clock = FrameClock::main();
  void SetUp() override { clock.reset(); }
  void TearDown() override { clock.reset(); }
};

TEST_F(ClockTest, DelayedCallsRunAtTheirTimeWhateverTheStep) {
  // Records the time each call sees: its own due time, not the 1.0 at the end of the step.
  std::vector<std::pair<int, double>> ran;
  clock.later(0.3, [&] { ran.push_back({1, clock.now()}); });
  clock.later(0.1, [&] {
    ran.push_back({2, clock.now()});
    // Scheduled from inside a call, and due within the same step: runs in it.
    clock.later(0.05, [&] { ran.push_back({3, clock.now()}); });
  });
  clock.later(0.1, [&] { ran.push_back({4, clock.now()}); });  // same time: in order made
  clock.advance(1.0);
  ASSERT_EQ(ran.size(), 4u);
  EXPECT_EQ(ran[0], std::make_pair(2, 0.1));
  EXPECT_EQ(ran[1], std::make_pair(4, 0.1));
  EXPECT_EQ(ran[2].first, 3);
  // In binary 0.1 + 0.05 is not exactly 0.15, hence the tolerance.
  EXPECT_NEAR(ran[2].second, 0.15, 1e-12);
  EXPECT_EQ(ran[3], std::make_pair(1, 0.3));
  EXPECT_DOUBLE_EQ(clock.now(), 1.0);
}

// Owners are told apart by address alone; the ints' values play no part.
TEST_F(ClockTest, CancellationSingleAndByOwner) {
  int a = 0, b = 0, c = 0;
  int owner1 = 0, owner2 = 0;
  auto id = clock.later(
      0.1, [&] { ++a; }, &owner1);
  clock.later(
      0.2, [&] { ++b; }, &owner1);
  clock.later(
      0.2, [&] { ++c; }, &owner2);
  clock.cancel(id);
  clock.cancelOwnedBy(&owner1);
  clock.advance(1);
  EXPECT_EQ(a + b, 0);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(clock.pendingCalls(), 0);
}

TEST_F(ClockTest, GuardedCallsDoNotOutliveTheirGuard) {
  int ran = 0;
  auto guard = std::make_shared<int>(0);
  clock.later(
      0.1, [&] { ++ran; }, nullptr, guard);
  // Drops the last reference, so the clock must not have kept the guard alive itself.
  guard.reset();
  clock.advance(1);
  EXPECT_EQ(ran, 0);
}

TEST_F(ClockTest, NegativeTimesCountAsNow) {
  int ran = 0;
  clock.later(-5, [&] { ++ran; });
  clock.advance(-1);
  EXPECT_EQ(ran, 1);
  EXPECT_DOUBLE_EQ(clock.now(), 0);
}

TEST(Random, SeededAndInRange) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int k = 0; k < 1000; ++k) {
    double x = a.next();
    EXPECT_EQ(x, b.next());
    differs |= x != c.next();
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 1);
    int n = a.below(7);
    // Every draw is repeated on b and c to keep the three sequences in step.
    b.below(7);
    c.below(7);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, 7);
    double r = a.range(-2, 3);
    b.range(-2, 3);
    c.range(-2, 3);
    EXPECT_GE(r, -2);
    EXPECT_LT(r, 3);
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.below(0), 0);
  // Every integer below the bound comes up, about equally often.
  int counts[5] = {};
  for (int k = 0; k < 50000; ++k) ++counts[a.below(5)];
  for (int n : counts) EXPECT_NEAR(n, 10000, 400);
}

}  // namespace
