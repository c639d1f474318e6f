// The windowed loop's pacing, against a display whose clock the test
// holds: whole 1/60 s ticks as real time owes them, a stall that catches
// up a few ticks only, input before the last tick owed, nothing drawn by a
// turn without a tick, and at rest a sleep to the next thing due.
#include <gtest/gtest.h>

#include <cmath>

#include "mavik/core/MvkClip.h"
#include "platform/app/App.h"
#include "platform/app/DisplayTiming.h"
#include "platform/tween/Tweens.h"
#include "support/Headless.h"

namespace {

// A display of a fixed refresh whose time passes only as the loop waits
// on it; the test may also make time jump (a stall).
struct FakeDisplay : DisplayTiming {
  double hz, t = 0;
  int presents = 0;
  std::vector<double> waits;
  std::vector<double> lags;  // at each present, the display's time less the game's
  explicit FakeDisplay(double hz) : hz(hz) {}
  double now() override { return t; }
  void present(Renderer&) override {
    ++presents;
    lags.push_back(t - FrameClock::main().now());
    t = (std::floor(t * hz + 1e-9) + 1) / hz;  // the next refresh
  }
  void waitForInput(double seconds) override {
    waits.push_back(seconds);
    t += seconds;
  }
};

struct Loop : Headless {
  FakeDisplay* display;
  int ticks = 0;
  std::shared_ptr<BitmapNode> box = BitmapNode::create(solid(10, 10, 0xFFFF0000));
  explicit Loop(double hz) : Headless(480, 800, false) {
    auto d = std::make_unique<FakeDisplay>(hz);
    display = d.get();
    app->setDisplayTiming(std::move(d));
    stage().on(EventType::EnterFrame, [this](Event&) { ++ticks; });
    stage().addChild(box);
  }
  // Turns until the display's clock reaches t.
  void runUntil(double t) {
    while (display->t < t) app->turn();
  }
};

TEST(AppLoop, TicksKeepRealTimeAtEveryRefreshRate) {
  for (double hz : {30.0, 60.0, 75.0, 144.0, 240.0}) {
    SCOPED_TRACE(hz);
    Loop loop(hz);
    // Something moves on screen at every tick, so every turn with a tick
    // draws (off screen it would change no pixel, and draw nothing).
    loop.stage().on(EventType::EnterFrame,
                    [&](Event&) { loop.box->x = std::fmod(loop.box->x + 1, 400); });
    loop.runUntil(10);
    EXPECT_NEAR(loop.ticks, 600, 2);
    EXPECT_NEAR(FrameClock::main().now(), loop.ticks / 60.0, 1e-9) << "whole ticks of 1/60 s";
    // A display slower than the tick shows every refresh; a faster one 60 a second.
    EXPECT_NEAR(loop.display->presents, std::min(hz, 60.0) * 10, 3);
  }
}

TEST(AppLoop, AStallCatchesUpAFewTicksNeverAFastForward) {
  for (bool moving : {true, false}) {
    SCOPED_TRACE(moving ? "busy" : "at rest");
    Loop loop(60);
    if (moving) loop.stage().on(EventType::EnterFrame, [&](Event&) { loop.box->x += 1; });
    loop.runUntil(1);
    int before = loop.ticks;
    loop.display->t += 5;  // a dragged window, a debugger
    loop.app->turn();
    // Busy, the loop meant to wait a tick; at rest, up to REST_MOST: both
    // are owed, with the turn's own work (a refresh here), and of the stall
    // at most MAX_STALL.
    double planned = moving ? 1.0 / 60 : App::REST_MOST;
    EXPECT_LE(loop.ticks - before, std::ceil((planned + 1.0 / 60 + App::MAX_STALL) * 60) + 1);
    EXPECT_GE(loop.ticks - before, 1);
  }
}

TEST(AppLoop, ATurnThatRunsNoTickDrawsNothing) {
  Loop loop(240);
  loop.stage().on(EventType::EnterFrame, [&](Event&) { loop.box->x += 1; });
  int idleTurns = 0;
  while (loop.display->t < 1) {
    int presents = loop.display->presents;
    // A change between ticks (an input's) is shown with the next tick.
    loop.box->y += 1;
    if (loop.app->turn() == 0) {
      ++idleTurns;
      EXPECT_EQ(loop.display->presents, presents);
    } else {
      EXPECT_EQ(loop.display->presents, presents + 1);
    }
  }
  EXPECT_GT(idleTurns, 0);
}

TEST(AppLoop, AtRestItSleepsToTheNextThingDueAndKeepsEveryTick) {
  Loop loop(60);
  loop.runUntil(0.5);  // the first frame drawn, then nothing moves
  loop.display->waits.clear();
  loop.runUntil(3.5);
  // Nothing due: it wakes once a second, and runs the ticks it slept through.
  ASSERT_FALSE(loop.display->waits.empty());
  EXPECT_LE(loop.display->waits.size(), 4u);
  EXPECT_NEAR(*std::max_element(loop.display->waits.begin(), loop.display->waits.end()),
              App::REST_MOST, 1.0 / 60);
  // Game time keeps real time up to the last sleep, which the next turn runs.
  EXPECT_NEAR(loop.ticks, 60 * (loop.display->t - loop.display->waits.back()), 2);

  // A delayed call 1.25 s ahead: the loop wakes for the tick that runs it.
  double ranAt = -1;
  FrameClock::main().later(1.25, [&] {
    ranAt = FrameClock::main().now();
    loop.box->x = 100;
  });
  double asked = FrameClock::main().now();
  loop.display->waits.clear();
  int presents = loop.display->presents;
  while (loop.display->presents == presents) loop.app->turn();
  EXPECT_NEAR(ranAt - asked, 1.25, 1.0 / 60 + 1e-9);
  // Shown as soon as it ran, in the display's time as in the first frame's.
  ASSERT_GE(loop.display->lags.size(), 2u);
  EXPECT_NEAR(loop.display->lags.back(), loop.display->lags.front(), 2.0 / 60);
  EXPECT_LE(loop.display->waits.size(), 3u) << "a sleep or two, not a wait a tick";
}

TEST(AppLoop, AnythingMovingKeepsTheLoopTickingAtSixtyAFrame) {
  struct Case {
    const char* what;
    std::function<void(Loop&)> start;
  };
  std::vector<Case> cases = {
      {"a tween",
       [](Loop& l) {
         Tweens::to(l.box, 2, {{"x", 300}});
       }},
      {"a frame asked for",
       [](Loop& l) {
         l.stage().on(EventType::EnterFrame, [&l](Event&) { l.stage().requestNextFrame(); });
       }},
      {"a change drawn at every tick",
       [](Loop& l) {
         l.stage().on(EventType::EnterFrame, [&l](Event&) { l.box->alpha *= 0.99; });
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Loop loop(60);
    loop.runUntil(0.5);
    c.start(loop);
    loop.display->waits.clear();
    loop.runUntil(1.5);
    double longest = *std::max_element(loop.display->waits.begin(), loop.display->waits.end());
    EXPECT_LE(longest, 1.0 / 60 + 1e-9);
  }
}

// A decoration alone (the title's sparkles) asks for a picture within two
// ticks: drawn thirty times a second, waking the loop half as often, while
// every tick still runs. Anything asking sooner brings back sixty.
TEST(AppLoop, ADecorationAloneIsDrawnEverySecondTickAndEveryTickStillRuns) {
  struct Case {
    const char* what;
    std::function<void(Loop&)> also;
    int presents;
  };
  std::vector<Case> cases = {
      {"the decoration alone", [](Loop&) {}, 30},
      {"and a tween",
       [](Loop& l) {
         Tweens::to(l.box, 5, {{"y", 300}});
       },
       60},
      {"and a frame asked for",
       [](Loop& l) {
         l.stage().on(EventType::EnterFrame, [&l](Event&) { l.stage().requestNextFrame(); });
       },
       60},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Loop loop(240);
    loop.stage().on(EventType::EnterFrame, [&loop](Event&) {
      loop.box->x = std::fmod(loop.box->x + 1, 400);
      loop.stage().requestFrameWithin(2);
    });
    c.also(loop);
    loop.runUntil(0.5);
    int ticks = loop.ticks, presents = loop.display->presents;
    loop.runUntil(1.5);
    EXPECT_NEAR(loop.ticks - ticks, 60, 2) << "every tick runs";
    EXPECT_NEAR(loop.display->presents - presents, c.presents, 2);
  }
}

TEST(AppLoop, InTheBackgroundNoTickRunsAndBackItStartsAfresh) {
  Loop loop(60);
  loop.runUntil(0.5);
  int ticks = loop.ticks;
  loop.stage().setActive(false);
  loop.runUntil(10.5);
  EXPECT_EQ(loop.ticks, ticks);
  EXPECT_LE(loop.display->waits.size(), 40u);
  loop.stage().setActive(true);
  loop.app->turn();
  EXPECT_LE(loop.ticks - ticks, 1) << "no catching up on the time away";
}

TEST(AppLoop, ScriptedTicksThroughTheLoopStopExactlyAndKeepWhatIsOwed) {
  Loop loop(30);  // two ticks a refresh
  loop.harness->frames(1);
  EXPECT_EQ(loop.ticks, 1);
  loop.harness->frames(7);
  EXPECT_EQ(loop.ticks, 8);
  EXPECT_NEAR(FrameClock::main().now(), 8 / 60.0, 1e-12);
  // In the background a script's waits still pass, as frames.
  loop.harness->background();
  loop.harness->frames(5);
  EXPECT_EQ(loop.ticks, 13);
}

}  // namespace
