/*
 * Checks easing curves on their own, then tweens that move a node's properties as the frame clock
 * is advanced by hand. Because time moves only through advance(), values halfway through a tween
 * can be worked out exactly. The later tests cover how a tween ends: by completing, by being
 * killed, or by losing its node or owner.
 */
#include <gtest/gtest.h>

#include "platform/random/Random.h"
#include "platform/time/FrameClock.h"
#include "platform/tween/Tweens.h"

namespace {

struct TweenTest : ::testing::Test {
  FrameClock& clock = FrameClock::main();
  NodePtr node = Node::create();
  void SetUp() override { clock.reset(); }
  void TearDown() override { clock.reset(); }
};

TEST(Ease, CurvesStartAtZeroEndAtOne) {
  Random r(3);
  std::vector<std::pair<const char*, EaseFn>> curves = {{"linear", Ease::linear()},
                                                        {"quadOut", Ease::quadOut()},
                                                        {"backOut", Ease::backOut(2)},
                                                        {"rough", Ease::rough(10, 1, r)}};
  for (auto& [name, e] : curves) {
    EXPECT_NEAR(e(0), 0, 1e-12) << name;
    EXPECT_NEAR(e(1), 1, 1e-12) << name;
  }
  EXPECT_DOUBLE_EQ(Ease::linear()(0.25), 0.25);
  // Quadratic out is 1 - (1 - t)², so 0.5 gives 1 - 0.25 = 0.75.
  EXPECT_DOUBLE_EQ(Ease::quadOut()(0.5), 0.75);
  // Back-out runs past the end before settling; a bigger overshoot runs further.
  double peak1 = 0, peak2 = 0;
  for (double t = 0; t <= 1; t += 0.01) {
    peak1 = std::max(peak1, Ease::backOut(1)(t));
    peak2 = std::max(peak2, Ease::backOut(2)(t));
  }
  EXPECT_GT(peak1, 1.0);
  EXPECT_GT(peak2, peak1);
}

TEST(Ease, RoughStraysFromTheLineByItsStrength) {
  Random r(7);
  EaseFn calm = Ease::rough(20, 0.1, r), wild = Ease::rough(20, 2, r);
  double calmDev = 0, wildDev = 0;
  for (double t = 0; t <= 1; t += 0.005) {
    calmDev = std::max(calmDev, std::abs(calm(t) - t));
    wildDev = std::max(wildDev, std::abs(wild(t) - t));
  }
  // The curve may stray by half its strength at most: 0.05 for 0.1 and 1.0 for 2. The 1e-9 allows
  // for rounding.
  EXPECT_LE(calmDev, 0.05 + 1e-9);
  EXPECT_GT(wildDev, 0.3);
  EXPECT_LE(wildDev, 1.0 + 1e-9);
  // Drawn once: the same curve gives the same values every time.
  EXPECT_EQ(wild(0.37), wild(0.37));
}

TEST_F(TweenTest, AnimatesOverItsDurationAfterItsDelay) {
  node->x = 10;
  // After 0.75 s, 0.5 of it delay, a quarter of the tween has run: x is 10 + 100 * 0.25 = 35 and
  // alpha 1 - 0.25 = 0.75. The last, far too long step must still land exactly on the targets.
  Tweens::to(node, 1.0, {{"x", 110}, {"alpha", 0}}).ease(Ease::linear()).delay(0.5);
  clock.advance(0.25);
  EXPECT_DOUBLE_EQ(node->x, 10);  // still waiting
  clock.advance(0.5);             // a quarter of the way
  EXPECT_NEAR(node->x, 35, 1e-9);
  EXPECT_NEAR(node->alpha, 0.75, 1e-9);
  clock.advance(10);
  EXPECT_DOUBLE_EQ(node->x, 110);
  EXPECT_DOUBLE_EQ(node->alpha, 0);
  EXPECT_EQ(Tweens::count(), 0);
}

TEST_F(TweenTest, DefaultEaseIsQuadraticOut) {
  Tweens::to(node, 1.0, {{"y", 100}});
  clock.advance(0.5);
  EXPECT_NEAR(node->y, 75, 1e-9);
}

TEST_F(TweenTest, StartValuesAreTakenWhenTheDelayEnds) {
  // The relative end is worked out from the x found when the delay ends, 100 + 10 = 110, not from
  // the x at creation.
  Tweens::to(node, 1.0, {by("x", 10)}).ease(Ease::linear()).delay(1);
  node->x = 100;  // moved before the tween starts: it counts from here
  clock.advance(2);
  EXPECT_DOUBLE_EQ(node->x, 110);
}

TEST_F(TweenTest, RepeatAndYoyo) {
  // repeat(2) means three passes in all, the second one backwards because of yoyo.
  Tweens::to(node, 1.0, {{"x", 100}}).ease(Ease::linear()).repeat(2).yoyo();
  clock.advance(0.5);
  EXPECT_NEAR(node->x, 50, 1e-9);
  clock.advance(0.75);  // 1.25: on the way back
  EXPECT_NEAR(node->x, 75, 1e-9);
  clock.advance(1.0);  // 2.25: forward again
  EXPECT_NEAR(node->x, 25, 1e-9);
  bool done = false;
  // The first tween still has 0.75 s to run and would fight the next one over x.
  Tweens::killAll();
  node->x = 0;
  // One repeat makes two passes, so the completion waits for 2 s and does not run at the end of
  // the first pass.
  Tweens::to(node, 1.0, {{"x", 100}}).ease(Ease::linear()).repeat(1).yoyo().then([&] {
    done = true;
  });
  clock.advance(1.5);
  EXPECT_FALSE(done);
  clock.advance(0.5);
  EXPECT_TRUE(done);
  EXPECT_DOUBLE_EQ(node->x, 0);  // an odd repeat with yoyo ends where it began
  node->x = 0;
  Tweens::to(node, 0.5, {{"x", 10}}).repeat(-1);
  clock.advance(100);
  EXPECT_TRUE(Tweens::isTweening(node.get()));  // repeats for ever
}

TEST_F(TweenTest, RelativeTargets) {
  node->rotation = 30;
  Tweens::to(node, 1, {by("rotation", 360), by("scaleX", -0.5)});
  clock.advance(1);
  // The angle is not folded back into one turn: 30 + 360 stays 390.
  EXPECT_DOUBLE_EQ(node->rotation, 390);
  EXPECT_DOUBLE_EQ(node->scaleX, 0.5);
}

TEST_F(TweenTest, WashTowardsAColourAndBack) {
  // Halfway, the multipliers have gone from 1 to 0.5 and the offsets are half the colour: 255 / 2
  // = 127.5 for red and 128 / 2 = 64 for green.
  Tweens::wash(node, 1, 0xFF8000, 1).ease(Ease::linear());
  clock.advance(0.5);
  EXPECT_NEAR(node->colorTransform.redMultiplier, 0.5, 1e-9);
  EXPECT_NEAR(node->colorTransform.redOffset, 127.5, 1e-9);
  EXPECT_NEAR(node->colorTransform.greenOffset, 64, 1e-9);
  clock.advance(0.5);
  EXPECT_EQ(node->colorTransform, ColorTransform::fromColor(0xFF8000));
  Tweens::wash(node, 0.2, 0xFF8000, 0);  // strength 0: back to the plain look
  clock.advance(0.2);
  EXPECT_TRUE(node->colorTransform.isIdentity());
}

TEST_F(TweenTest, ScalingAboutAFixedPoint) {
  node->x = 100, node->y = 100;
  // The node's local point (10, 10) sits at (110, 110) in the parent: it must stay there.
  Tweens::aroundPoint(node, 1, {110, 110}, {{"scaleX", 3}, {"scaleY", 3}}).ease(Ease::linear());
  // Checked at every quarter, since position and scale have to move in step and not merely agree
  // at the end. At scale 3 the local 10 spans 30, so x ends at 110 - 30 = 80.
  for (int k = 0; k < 4; ++k) {
    clock.advance(0.25);
    Point p = node->localMatrix().apply({10, 10});
    EXPECT_NEAR(p.x, 110, 1e-9);
    EXPECT_NEAR(p.y, 110, 1e-9);
  }
  EXPECT_DOUBLE_EQ(node->scaleX, 3);
  EXPECT_NEAR(node->x, 80, 1e-9);
}

TEST_F(TweenTest, CompletionsRunInTimeOrderThenCreationOrder) {
  std::vector<int> order;
  auto other = Node::create();
  Tweens::to(node, 0.5, {{"x", 1}}).then([&] { order.push_back(1); });
  Tweens::to(other, 0.2, {{"x", 1}}).then([&] {
    order.push_back(2);
    EXPECT_NEAR(clock.now(), 0.2, 1e-12);  // at its own end, not at the frame's
  });
  Tweens::to(other, 0.5, {{"y", 1}}).then([&] { order.push_back(3); });
  clock.later(0.3, [&] { order.push_back(4); });
  // One single step covers everything, so the order cannot come from frame boundaries. The delayed
  // call at 0.3 falls between tween ends at 0.2 and 0.5, and the two ending at 0.5 keep their
  // creation order.
  clock.advance(1.0 / 60 * 60);
  EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3}));
}

TEST_F(TweenTest, KillStopsWithOrWithoutJumpingToTheEnd) {
  bool done = false;
  Tweens::to(node, 1, {{"x", 100}}).then([&] { done = true; });
  clock.advance(0.5);
  double midway = node->x;
  Tweens::killTweensOf(node.get());
  clock.advance(1);
  EXPECT_DOUBLE_EQ(node->x, midway);
  EXPECT_FALSE(done);
  Tweens::to(node, 1, {{"x", 200}}).then([&] { done = true; });
  // With true, the kill sets the end values and runs the completion at once, without the clock
  // moving.
  Tweens::killTweensOf(node.get(), true);
  EXPECT_DOUBLE_EQ(node->x, 200);
  EXPECT_TRUE(done);
}

TEST_F(TweenTest, FreedOrDisposedNodesAreNeverTouched) {
  bool done = false;
  auto doomed = Node::create();
  Tweens::to(doomed, 1, {{"x", 100}, {"alpha", 0}}).then([&] { done = true; });
  clock.advance(0.5);
  doomed.reset();  // freed mid-tween: ASan would catch a write through the old pointer
  clock.advance(1);
  EXPECT_FALSE(done);
  EXPECT_EQ(Tweens::count(), 0);

  int calls = 0;
  Tweens::to(node, 1, {{"x", 5}}).then([&] { ++calls; });
  // This call has the node as its owner, so cancelDeferred() must drop it along with the node's
  // tween.
  FrameClock::main().later(
      0.5, [&] { ++calls; }, node.get());
  node->cancelDeferred();  // what dispose() does
  clock.advance(2);
  EXPECT_EQ(calls, 0);
  EXPECT_DOUBLE_EQ(node->x, 0);
}

TEST_F(TweenTest, CallbacksMayStartNewTweensAndFreeTheirNode) {
  auto doomed = Node::create();
  std::weak_ptr<Node> weak = doomed;
  Tweens::to(doomed, 0.1, {{"x", 1}}).then([&] {
    Tweens::to(node, 0.1, {{"x", 50}}).ease(Ease::linear());
    // Releases the last reference the test holds while the node's own completion is running; the
    // expired weak pointer then proves that the tween kept none either.
    doomed.reset();
  });
  clock.advance(0.15);
  EXPECT_TRUE(weak.expired());
  EXPECT_NEAR(node->x, 25, 1e-9);  // the new tween started at 0.1, exactly
}

TEST_F(TweenTest, UnknownPropertyIsAnArgumentError) {
  // The name is checked when the tween is made, not when it first runs.
  EXPECT_THROW(Tweens::to(node, 1, {{"wobble", 1}}), std::invalid_argument);
}

TEST_F(TweenTest, ValueTweensStopWithTheirOwner) {
  auto owner = std::make_shared<int>(0);
  double seen = -1;
  // A value tween has no node; its life hangs on any shared owner, here a plain int. Once that is
  // gone the callback gets no further value, not even the final 10.
  Tweens::value(owner, 0, 10, 1, [&](double v) { seen = v; }).ease(Ease::linear());
  clock.advance(0.5);
  EXPECT_NEAR(seen, 5, 1e-9);
  owner.reset();
  clock.advance(1);
  EXPECT_NEAR(seen, 5, 1e-9);
}

}  // namespace
