/*
 * Drives the core through a headless app: it fits the 480 × 800 reference to the device, switches
 * screens, ticks the current screen and its clips, and rebuilds the screen after a resize. The
 * probe types count or log their calls, so the tests can check order and number as well as the end
 * state. The core's state is static, and the tests create a Headless before they use it. Time
 * passes only as the tests run frames, which makes the waiting limits checkable to the frame.
 */
#include <gtest/gtest.h>

#include "mavik/core/MvkClip.h"
#include "mavik/core/MvkCore.h"
#include "mavik/core/MvkScreen.h"
#include "platform/tween/Tweens.h"
#include "support/Headless.h"

namespace {

// A screen that records what happens to it.
struct ProbeScreen : MvkScreen {
  // The log is optional and not owned. Two screens may share one, which shows the order of calls
  // between them.
  int initialized = 0, updates = 0, disposed = 0;
  std::vector<std::string>* log = nullptr;
  void initialize() override {
    MvkScreen::initialize();
    ++initialized;
    if (log) log->push_back("init");
  }
  void update() override {
    MvkScreen::update();
    ++updates;
  }
  void dispose() override {
    ++disposed;
    if (log) log->push_back("dispose");
    MvkScreen::dispose();
  }
};

// A clip that counts its steps.
struct CountingClip : MvkClip {
  // Steps are counted without calling the base, so the clip needs no frames.
  int steps = 0;
  void update() override { ++steps; }
};

TEST(MvkCore, ScaleAndOffsetsForEachDevice) {
  struct Case {
    int w, h;
    double scale, xOffset, yOffset;
  };
  // The scale is the smaller of w / 480 and h / 800, and the rest is split evenly on both sides.
  // For 540 × 960 that is 1.125 against 1.2; the height used is 900, which leaves 30 above and
  // below. For 1536 × 2048 it is 2.56, the width used is 1228.8, and 153.6 is left on each side.
  for (auto c : {Case{540, 960, 1.125, 0, 30}, Case{600, 800, 1, 60, 0}, Case{480, 800, 1, 0, 0},
                 Case{1080, 1920, 2.25, 0, 60}, Case{1536, 2048, 2.56, 153.6, 0}}) {
    Headless h(c.w, c.h);
    EXPECT_DOUBLE_EQ(MvkCore::scale, c.scale) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(MvkCore::actualScreenRatio, double(c.w) / c.h);
    EXPECT_DOUBLE_EQ(MvkCore::referenceScreenRatio, 0.6);
    EXPECT_EQ(MvkCore::stage, &h.stage());
    auto screen = std::make_shared<ProbeScreen>();
    MvkCore::switchToScreen(screen);
    EXPECT_DOUBLE_EQ(screen->xOffset, c.xOffset) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(screen->yOffset, c.yOffset) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(screen->x, c.xOffset);
    EXPECT_DOUBLE_EQ(screen->y, c.yOffset);
  }
}

TEST(MvkCore, SwitchingUnloadsTheOldScreenBeforeTheNewOneBuilds) {
  Headless h;
  std::vector<std::string> log;
  auto first = std::make_shared<ProbeScreen>();
  auto second = std::make_shared<ProbeScreen>();
  first->log = second->log = &log;
  MvkCore::switchToScreen(first);
  MvkCore::switchToScreen(second);
  // The old screen is disposed before the new one initializes, so the two are never built up at
  // the same time.
  EXPECT_EQ(log, (std::vector<std::string>{"init", "dispose", "init"}));
  EXPECT_EQ(first->parent(), nullptr);
  EXPECT_EQ(second->parent(), &h.stage());
  EXPECT_EQ(MvkCore::currentScreen, second);
  EXPECT_EQ(h.stage().getChildIndex(second.get()), 1);  // above the core's root node
}

TEST(MvkCore, SwitchingWithoutAStageIsAnArgumentError) {
  Headless h(480, 800, false);  // no core attached: no display root known
  // Caught by hand so that the message can be compared as well as the type.
  try {
    MvkCore::switchToScreen(std::make_shared<ProbeScreen>());
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Can not add Screen to null stage");
  }
}

TEST(MvkCore, TheTickUpdatesTheScreenAndItsPlayingClips) {
  Headless h;
  auto screen = std::make_shared<ProbeScreen>();
  MvkCore::switchToScreen(screen);
  auto playing = std::make_shared<CountingClip>();
  auto stopped = std::make_shared<CountingClip>();
  playing->play();
  MvkCore::registerAnimatedClip(playing);
  MvkCore::registerAnimatedClip(playing);  // twice: still advanced once a tick
  // Registered but never told to play, so the tick must pass it over.
  MvkCore::registerAnimatedClip(stopped);
  h.harness->frames(3);
  EXPECT_EQ(screen->updates, 3);
  EXPECT_EQ(playing->steps, 3);
  EXPECT_EQ(stopped->steps, 0);

  // Pausing holds back both the screen's update and the clips, though frames go on running.
  MvkCore::pauseAll();
  h.harness->frames(5);
  EXPECT_EQ(screen->updates, 3);
  EXPECT_EQ(playing->steps, 3);
  MvkCore::unpauseAll();
  // Pausing isn't counted: a second resume must not add a second update per frame, so the next
  // frame adds exactly one.
  MvkCore::unpauseAll();  // resuming twice changes nothing more
  h.harness->frames(1);
  EXPECT_EQ(screen->updates, 4);
  EXPECT_EQ(playing->steps, 4);
}

// The switch empties the clip list before the new screen initializes. A clip registered in a
// constructor is therefore lost, while one registered in initialize stays.
TEST(MvkCore, ClipsRegisteredBeforeASwitchAreDropped) {
  Headless h;
  MvkCore::switchToScreen(std::make_shared<ProbeScreen>());
  auto early = std::make_shared<CountingClip>();
  MvkCore::registerAnimatedClip(early);  // e.g. by the next screen's constructor
  struct Registering : ProbeScreen {
    std::shared_ptr<CountingClip> clip = std::make_shared<CountingClip>();
    void initialize() override {
      ProbeScreen::initialize();
      MvkCore::registerAnimatedClip(clip);
    }
  };
  auto next = std::make_shared<Registering>();
  MvkCore::switchToScreen(next);
  ASSERT_EQ(MvkCore::clips.size(), 1u);
  EXPECT_EQ(MvkCore::clips[0], next->clip);
}

TEST(MvkCore, UnregisteringDetachesOnlyWhenAsked) {
  Headless h;
  auto holder = Node::create();
  auto a = std::make_shared<CountingClip>(), b = std::make_shared<CountingClip>();
  holder->addChild(a);
  holder->addChild(b);
  MvkCore::registerAnimatedClip(a);
  // With false the list is emptied but the clip keeps its parent. The default, used below, also
  // removes the listed clips from theirs.
  MvkCore::unregisterAnimatedClips(false);
  EXPECT_TRUE(MvkCore::clips.empty());
  EXPECT_EQ(a->parent(), holder.get());
  MvkCore::registerAnimatedClip(b);
  MvkCore::unregisterAnimatedClips();
  EXPECT_EQ(b->parent(), nullptr);
  // No longer in the list at the second call, so it is left where it was.
  EXPECT_EQ(a->parent(), holder.get());
}

TEST(MvkScreen, AlignAgainstTheDeviceEdges) {
  Headless h(600, 800);  // scale 1, the screen sits at x 60
  // The background under every screen covers the device, one pixel more.
  h.stage().addChildAt(BitmapNode::create(solid(601, 801, 0xFF000000)), 0);
  auto screen = std::make_shared<ProbeScreen>();
  MvkCore::switchToScreen(screen);
  auto node = BitmapNode::create(solid(50, 40, 0xFFFFFFFF));
  screen->addChild(node);

  screen->align(*node, MvkScreen::RIGHT, MvkScreen::BOTTOM, 10, 20);
  // Bounds are taken in stage coordinates, since the screen itself is shifted by 60 and the node's
  // own x would not show the device edge.
  Rect g = node->boundsIn(nullptr);
  EXPECT_DOUBLE_EQ(g.right(), 600 - 10);
  EXPECT_DOUBLE_EQ(g.bottom(), 801 - 20);  // from the display root's height

  screen->align(*node, MvkScreen::LEFT, MvkScreen::TOP, 5, 7);
  g = node->boundsIn(nullptr);
  EXPECT_DOUBLE_EQ(g.x, 5);
  EXPECT_DOUBLE_EQ(g.y, 7);

  screen->align(*node, MvkScreen::CENTER, MvkScreen::MIDDLE, 4, -6);
  g = node->boundsIn(nullptr);
  EXPECT_DOUBLE_EQ(g.x, (600 - 50) / 2.0 + 4);
  EXPECT_DOUBLE_EQ(g.y, (800 - 40) / 2.0 - 6);  // from the device screen's height

  node->x = 3, node->y = 9;
  // An unknown name works like NONE: the position stays and the margins of 100 are ignored.
  screen->align(*node, "sideways", MvkScreen::NONE, 100, 100);
  EXPECT_DOUBLE_EQ(node->x, 3);
  EXPECT_DOUBLE_EQ(node->y, 9);
}

TEST(MvkScreen, MarginsAreScaled) {
  Headless h(1080, 1920);  // scale 2.25, y offset 60
  auto screen = std::make_shared<ProbeScreen>();
  MvkCore::switchToScreen(screen);
  auto node = BitmapNode::create(solid(100, 100, 0xFFFFFFFF));
  screen->addChild(node);
  screen->align(*node, MvkScreen::LEFT, MvkScreen::TOP, 10, 10);
  EXPECT_DOUBLE_EQ(node->x, 22.5);
  // The margin is 10 × 2.25 = 22.5 from the device's top. The screen starts 60 lower, so the
  // node's y within it is -37.5.
  EXPECT_DOUBLE_EQ(node->y, 22.5 - 60);
}

// A screen made again at each rebuild, busy while told so.
struct RebuildingScreen : MvkScreen {
  bool busy = false;
  // One counter handed on from screen to screen, so it goes on counting after each replacement. It
  // must be set before a rebuild, as rebuilt() writes through it.
  int* made = nullptr;
  double builtAtScale = 0;
  void initialize() override {
    MvkScreen::initialize();
    // Kept to show that the new scale is already in force when the replacement builds.
    builtAtScale = MvkCore::scale;
  }
  std::shared_ptr<MvkScreen> rebuilt() override {
    ++*made;
    auto next = std::make_shared<RebuildingScreen>();
    next->made = made;
    return next;
  }
  // While this is false the core puts off the rebuild.
  bool settled() const override { return !busy; }
};

// Follows one window through several resizes. A rebuild needs the size to have been still for
// SETTLE_FRAMES, no finger down, no ad on the stage, and a settled screen. Running tweens delay it
// too, but at most by MOST_WAIT_FRAMES.
TEST(MvkCore, ADraggedEdgeRebuildsOnceItHasSettledAndTheScreenToo) {
  Headless h(480, 800);
  int made = 0, rebuiltBackground = 0;
  MvkCore::beforeRebuild = [&] { ++rebuiltBackground; };
  auto first = std::make_shared<RebuildingScreen>();
  first->made = &made;
  MvkCore::switchToScreen(first);
  // A new size every frame for 20 frames: nothing is rebuilt meanwhile.
  for (int k = 0; k < 20; ++k) {
    // Widths go from 500 to 690, and each change starts the settling count again.
    h.app->resizeWindow(500 + 10 * k, 800);
    h.harness->frames(1);
  }
  EXPECT_EQ(made, 0);
  EXPECT_EQ(MvkCore::currentScreen, first);
  first->busy = true;
  h.harness->frames(MvkCore::SETTLE_FRAMES + 10);
  EXPECT_EQ(made, 0) << "waits for the screen's animations";
  first->busy = false;
  h.stage().pointerDown(10, 10);
  h.harness->frames(3);
  EXPECT_EQ(made, 0) << "waits for the touch to end";
  h.stage().pointerUp(10, 10);
  auto ad = std::make_shared<Node>();
  ad->name = "AdOverlay";
  h.stage().addChild(ad);
  // Longer than the limit for tweens, which shows that the limit doesn't apply to an open ad.
  h.harness->frames(MvkCore::MOST_WAIT_FRAMES + 10);
  EXPECT_EQ(made, 0) << "waits for the ad to close, its reward goes to this screen";
  ad->removeFromParent();
  // The size settled long ago, so one frame is enough once the last obstacle is gone.
  h.harness->frames(1);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(rebuiltBackground, 1);
  auto next = std::dynamic_pointer_cast<RebuildingScreen>(MvkCore::currentScreen);
  ASSERT_TRUE(next);
  EXPECT_DOUBLE_EQ(next->builtAtScale, 1) << "690 x 800: the height decides";
  // 690 - 480 leaves 210, so the screen is centred with a positive offset.
  EXPECT_GT(next->x, 0);
  h.harness->frames(MvkCore::SETTLE_FRAMES * 3);
  EXPECT_EQ(made, 1) << "once";

  // A tween that runs for ever does not hold the rebuild back; a long one
  // that will end holds it only for a while.
  auto spinner = std::make_shared<Node>(), slider = std::make_shared<Node>();
  next->addChild(spinner);
  next->addChild(slider);
  Tweens::to(spinner, 1, {{"rotation", 360}}).repeat(-1);
  h.app->resizeWindow(240, 400);
  // Exactly the settling time: the endless spinner adds no wait.
  h.harness->frames(MvkCore::SETTLE_FRAMES);
  EXPECT_EQ(made, 2);
  EXPECT_DOUBLE_EQ(MvkCore::scale, 0.5);
  auto second = std::dynamic_pointer_cast<RebuildingScreen>(MvkCore::currentScreen);
  ASSERT_TRUE(second);
  auto mover = std::make_shared<Node>();
  second->addChild(mover);
  Tweens::to(mover, 60, {{"x", 100}});
  h.app->resizeWindow(480, 800);
  // One frame short of the limit, with the 60-second tween still running; the next frame must
  // rebuild in spite of it.
  h.harness->frames(MvkCore::SETTLE_FRAMES + MvkCore::MOST_WAIT_FRAMES - 1);
  EXPECT_EQ(made, 2);
  h.harness->frames(1);
  EXPECT_EQ(made, 3);
  h.app->resizeWindow(240, 400);
  h.harness->frames(MvkCore::SETTLE_FRAMES + MvkCore::MOST_WAIT_FRAMES);
  EXPECT_EQ(made, 4);
  // Ends the long tweens, so that only the busy flag can delay the last rebuild.
  Tweens::killAll();

  // The screen's own conditions hold it back however long they last.
  auto latest = std::dynamic_pointer_cast<RebuildingScreen>(MvkCore::currentScreen);
  ASSERT_TRUE(latest);
  latest->busy = true;
  h.app->resizeWindow(480, 800);
  h.harness->frames(MvkCore::SETTLE_FRAMES + MvkCore::MOST_WAIT_FRAMES * 2);
  EXPECT_EQ(made, 4);
  latest->busy = false;
  h.harness->frames(1);
  EXPECT_EQ(made, 5);
}

TEST(MvkCore, AScreenThatCanNotBeMadeAgainStays) {
  Headless h(480, 800);
  auto probe = std::make_shared<ProbeScreen>();
  MvkCore::switchToScreen(probe);
  // ProbeScreen doesn't override rebuilt(), so there is no replacement to switch to. The old
  // screen must then stay up undisposed, while the scale still follows the window: 960 / 480 = 2.
  h.app->resizeWindow(960, 1600);
  h.harness->frames(MvkCore::SETTLE_FRAMES);
  EXPECT_EQ(MvkCore::currentScreen, probe);
  EXPECT_EQ(probe->disposed, 0);
  EXPECT_DOUBLE_EQ(MvkCore::scale, 2) << "what comes next builds at the new scale";
}

}  // namespace

namespace {

TEST(MvkCore, BetweenTwoScreensOnlyWhatStaysOnTheStageKeepsItsTextures) {
  Headless h;
  auto under = BitmapNode::create(solid(10, 10, 0xFF0000FF));  // beneath every screen
  // Hung on the core's node and not on a screen, so a switch leaves it on the stage.
  h.core->addChild(under);
  auto first = std::make_shared<ProbeScreen>();
  MvkCore::switchToScreen(first);
  first->addChild(BitmapNode::create(solid(20, 20, 0xFFFF0000)));
  h.app->frame();
  Renderer& r = h.app->renderer();
  // 10 × 10 and 20 × 20 pixels at 4 bytes each. Textures are counted after a frame, as drawing is
  // what uploads them.
  EXPECT_EQ(r.textureBytes(), (100u + 400u) * 4);
  auto second = std::make_shared<ProbeScreen>();
  MvkCore::switchToScreen(second);
  // Read before another frame is drawn, so the release must come from the switch itself.
  EXPECT_EQ(r.textureBytes(), 100u * 4);  // the old screen's picture went at once
  second->addChild(BitmapNode::create(solid(5, 5, 0xFF00FF00)));
  h.app->frame();
  EXPECT_EQ(r.textureBytes(), (100u + 25u) * 4);
  // (8, 8) lies outside the new 5 × 5 picture and shows the blue one beneath, which still draws
  // correctly after the switch; (2, 2) is covered by the green.
  EXPECT_EQ(h.app->screenshot()->straightPixel(8, 8), 0xFF0000FFu);
  EXPECT_EQ(h.app->screenshot()->straightPixel(2, 2), 0xFF00FF00u);
}

}  // namespace
