/*
 * Runs a particle emitter on a headless screen, one frame at a time, and checks how many particles
 * there are, where they stand and who holds them. EmitterScene makes its screen current first; the
 * emitter is then given its properties and added to that screen. Particles appear only when frames
 * are run, so bursts, frequency and gravity are set before the first frame. Very narrow ranges in
 * ParticleProperties turn random draws into values a test can predict.
 */
#include <gtest/gtest.h>

#include "mavik/core/MvkScreen.h"
#include "mavik/fx/MvkEmitter.h"
#include "support/Headless.h"

namespace {

struct EmitterScene : Headless {
  std::shared_ptr<MvkScreen> screen = std::make_shared<MvkScreen>();
  EmitterScene() { MvkCore::switchToScreen(screen); }
  std::shared_ptr<MvkEmitter> emitter(ParticleProperties p = {}) {
    auto e = MvkEmitter::create({solid(9, 9, 0xFFFFFFFF)});
    e->setProperties(p);
    screen->addChild(e);
    return e;
  }
  // isActive adds 1 or 0, so this is the number still alive, which need not equal the length of
  // the list.
  int living(const MvkEmitter& e) {
    int n = 0;
    for (auto& p : e.particles()) n += p->isActive;
    return n;
  }
};

// The upper bound is exclusive: life(30, 31) gives exactly 30 updates, and life(15, 20) gives 15
// to 19.
ParticleProperties life(int lo, int hi) {
  ParticleProperties p;
  p.lifeTimeMin = lo, p.lifeTimeMax = hi;
  return p;
}

TEST(MvkEmitter, ABurstOnceThenTheParticlesLiveOut) {
  EmitterScene s;
  auto e = s.emitter(life(30, 31));
  e->setBurst(60, 1);
  EXPECT_EQ(e->numChildren(), 1);  // only the hidden placeholder before the first update
  s.harness->frames(1);
  EXPECT_EQ(s.living(*e), 60);
  Point before{e->particles()[0]->x, e->particles()[0]->y};
  s.harness->frames(10);
  EXPECT_EQ(e->particles().size(), 60u);  // no further bursts
  EXPECT_NE(e->particles()[0]->x, before.x);
  // That makes 41 frames in all, well past the lifetime of 30, so no particle can still be active.
  s.harness->frames(30);
  EXPECT_EQ(s.living(*e), 0);
  EXPECT_EQ(e->numChildren(), 1);
}

TEST(MvkEmitter, TouchesGoThroughEveryParticleToWhatLiesUnder) {
  EmitterScene s;
  // A plate that takes touches, under a burst that covers it.
  auto under = BitmapNode::create(solid(200, 200, 0xFF0000FF));
  s.screen->addChild(under);
  ParticleProperties p = life(1000, 1001);
  // Without velocity the particles stay where they spawn, between 10 and 190 on both axes. Each
  // tested point therefore lies over the 200 × 200 plate.
  p.xVelocityMin = p.xVelocityMax = p.yVelocityMin = p.yVelocityMax = 0;
  p.xOffsetMin = p.yOffsetMin = 10, p.xOffsetMax = p.yOffsetMax = 190;
  auto e = s.emitter(p);
  e->setBurst(30, 1);
  s.harness->frames(2);
  // A particle moved elsewhere (a coin flying home) takes none either.
  auto moved = e->particles()[0];
  moved->removeFromParent();
  s.screen->addChild(moved);
  for (auto& particle : e->particles()) {
    // A particle's x and y are in its parent's space, so the current parent must convert them.
    // This also holds for the one that now hangs on the screen.
    Point at = particle->parent()->localToGlobal({particle->x, particle->y});
    EXPECT_EQ(s.stage().hitTest(at), under.get()) << at.x << "," << at.y;
  }
}

TEST(MvkEmitter, StreamsEveryFrequencyUpdatesUntilStopped) {
  EmitterScene s;
  // A lifetime of 1000 outlasts the 29 frames run here, so the list length equals the number
  // emitted.
  auto e = s.emitter(life(1000, 1001));
  e->frequency = 3;
  std::vector<int> counts;
  for (int k = 0; k < 9; ++k) {
    s.harness->frames(1);
    counts.push_back(static_cast<int>(e->particles().size()));
  }
  EXPECT_EQ(counts, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 3}));
  e->frequency = 2147483647;  // stops the stream at once; the living go on
  s.harness->frames(20);
  EXPECT_EQ(e->particles().size(), 3u);
  EXPECT_EQ(s.living(*e), 3);
}

TEST(MvkEmitter, NotPlayingNeitherEmitsNorMoves) {
  EmitterScene s;
  ParticleProperties p = life(100, 101);
  p.xVelocityMin = p.xVelocityMax = 0;
  // A speed of about 5 would show in every update, so an unchanged y proves that the particle
  // stood still.
  p.yVelocityMin = 5, p.yVelocityMax = 5.0001;
  auto e = s.emitter(p);
  s.harness->frames(2);
  auto first = e->particles()[0];
  double y = first->y;
  e->isPlaying = false;
  s.harness->frames(5);
  EXPECT_EQ(first->y, y);
  // One for each of the two frames before the pause; the five paused frames add none.
  EXPECT_EQ(e->particles().size(), 2u);
}

TEST(MvkParticle, LivesBetweenItsBoundsAndMovesOneStepLess) {
  EmitterScene s;
  ParticleProperties p = life(15, 20);
  p.angularVelocityMin = 2.7, p.angularVelocityMax = 2.7000001;
  auto e = s.emitter(p);
  // With five equally likely lifetimes, the chance that 200 draws miss a given one is about 4e-20,
  // so both ends of the range can be expected exactly.
  e->setBurst(200, 1);
  s.harness->frames(1);
  int lo = 1000, hi = 0;
  for (auto& q : e->particles()) {
    lo = std::min(lo, q->lifeTime), hi = std::max(hi, q->lifeTime);
    EXPECT_EQ(q->angularSpeed, 2);  // 2.7 degrees a step, truncated
  }
  EXPECT_EQ(lo, 15);
  EXPECT_EQ(hi, 19);
  auto one = e->particles()[0];
  int moves = 0;
  double lastRotation = one->rotation;
  // 25 frames exceed the longest lifetime of 19, so the particle is sure to end within the loop. A
  // lifetime of 15, for example, must give 14 changes of rotation.
  for (int k = 0; k < 25; ++k) {
    s.harness->frames(1);
    if (one->rotation != lastRotation) ++moves, lastRotation = one->rotation;
  }
  EXPECT_EQ(moves, one->lifeTime - 1);
  EXPECT_FALSE(one->isActive);
  EXPECT_EQ(one->parent(), nullptr);
  // One increment short of the end values.
  EXPECT_NEAR(one->alpha, 1 + (0 - 1.0) / one->lifeTime * (one->lifeTime - 1), 1e-9);
}

TEST(MvkParticle, AccelerationScalesTheMoveNotTheGravity) {
  EmitterScene s;
  ParticleProperties p = life(100, 101);
  p.xVelocityMin = 10, p.xVelocityMax = 10.0000001;
  p.yVelocityMin = 0, p.yVelocityMax = 0.0000001;
  auto e = s.emitter(p);
  e->acceleration = 0.4;
  e->yGravity = 1;
  e->setBurst(1, 1);
  s.harness->frames(1);
  auto q = e->particles()[0];
  Point start{q->x, q->y};
  s.harness->frames(3);
  // Each step moves 10 * 0.4 = 4, so three steps give 12.
  EXPECT_NEAR(q->x - start.x, 3 * 10 * 0.4, 1e-5);
  // Gravity is added before the move, so the steps use velocities 1, 2 and 3: 6 * 0.4 = 2.4.
  // Adding it after the move would give only 1.2.
  EXPECT_NEAR(q->y - start.y, (1 + 2 + 3) * 0.4, 1e-5);  // velocity grew by the full gravity
  EXPECT_NEAR(q->yVelocity, 3, 1e-6);
}

TEST(MvkEmitter, FollowsTheTargetInItsParentsSpace) {
  EmitterScene s;
  auto tile = Node::create();
  tile->x = 100, tile->y = 50;
  s.screen->addChild(tile);
  auto e = MvkEmitter::create({solid(9, 9, 0xFFFFFFFF)}, tile, true, true, nullptr, 5, 7);
  e->setProperties(life(100, 101));
  e->properties.xVelocityMax = e->properties.yVelocityMax = 0.0000001;
  s.screen->addChild(e);
  s.harness->frames(1);
  // The tile moves between two emissions. The first particle keeps 100 + 5 = 105, while the second
  // starts at 300 + 5 = 305.
  tile->x = 300;
  s.harness->frames(1);
  ASSERT_EQ(e->particles().size(), 2u);
  EXPECT_NEAR(e->particles()[0]->x, 105, 1e-5);  // the first does not follow
  EXPECT_NEAR(e->particles()[1]->x, 305, 1e-5);
  EXPECT_NEAR(e->particles()[1]->y, 57, 1e-5);
}

TEST(MvkEmitter, DeadParticlesGoToTheCallbackAndDisposeEndsEverything) {
  EmitterScene s;
  std::vector<std::shared_ptr<MvkParticle>> dead;
  auto e = MvkEmitter::create({solid(9, 9, 0xFFFFFFFF)}, nullptr, true, true,
                              [&](const std::shared_ptr<MvkParticle>& p) { dead.push_back(p); });
  e->setProperties(life(3, 4));
  e->setBurst(5, 1);
  s.screen->addChild(e);
  s.harness->frames(5);
  ASSERT_EQ(dead.size(), 5u);
  // Without a callback a dead particle loses its parent; with one it stays attached until the
  // callback's owner or dispose removes it.
  EXPECT_EQ(dead[0]->parent(), e.get());  // the callback takes charge: still shown
  e->dispose();
  EXPECT_EQ(dead[0]->parent(), nullptr);
  EXPECT_EQ(e->parent(), nullptr);
  EXPECT_TRUE(e->particles().empty());
  EXPECT_FALSE(e->isPlaying);
  s.harness->frames(3);  // still registered until the screen goes; must do nothing
}

TEST(MvkEmitter, ACallbackMayDisposeTheEmitter) {
  EmitterScene s;
  // Declared before it is assigned because the callback captures the variable by reference and
  // reads it only when a particle dies.
  std::shared_ptr<MvkEmitter> e;
  e = MvkEmitter::create({solid(9, 9, 0xFFFFFFFF)}, nullptr, true, true,
                         [&](const std::shared_ptr<MvkParticle>&) { e->dispose(); });
  e->setProperties(life(2, 3));
  // All four live exactly two updates and so end in the same one. The first callback disposes of
  // the emitter while that update is still going through its particles.
  e->setBurst(4, 1);
  s.screen->addChild(e);
  s.harness->frames(4);
  EXPECT_TRUE(e->particles().empty());
}

TEST(MvkEmitter, LongStreamsDoNotGrowWithoutBound) {
  EmitterScene s;
  auto e = s.emitter(life(5, 6));
  e->frequency = 1;
  s.harness->frames(500);
  // About 500 particles were emitted, so the bound holds only if dead ones leave the list.
  EXPECT_LE(e->particles().size(), 6u);
}

}  // namespace
