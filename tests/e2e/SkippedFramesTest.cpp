// Frames in which nothing on screen changed are not drawn, and a frame in
// which part of it changed draws only that part again. Across a played
// session of the board sandbox (moves, an explosion, a shuffle, a restart,
// rests between them), and across the whole game (the title's sparkles,
// popups opening, a counter counting, the tutorial's bobbing arrow, screen
// switches, window resizes), every frame the program shows is compared with
// the same frame drawn from scratch by a second renderer: neither skipping
// nor drawing part leaves a stale pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "game/screens/SandboxScreen.h"
#include "game/tilemap/GameMap.h"
#include "support/AppWorld.h"
#include "support/Headless.h"
#include "support/SaveTestDir.h"

namespace {

struct Session {
  Headless h{480, 800};
  std::unique_ptr<Renderer> reference = Renderer::createSoftware(480, 800);
  int drawn = 0, skipped = 0, compared = 0;

  Session() {
    Random::main().seed(3);
    MvkCore::switchToScreen(std::make_shared<SandboxScreen>(3));
  }
  ~Session() { MvkCore::shutdown(); }

  Point at(Point ref) const {
    auto screen = MvkCore::currentScreen;
    return {ref.x * MvkCore::scale + (screen ? screen->x : 0),
            ref.y * MvkCore::scale + (screen ? screen->y : 0)};
  }

  // n frames, each checked against a full drawing of the same tree.
  void frames(int n) {
    for (int k = 0; k < n; ++k) {
      (h.app->frame() ? drawn : skipped)++;
      reference->invalidate();
      reference->renderFrame(h.stage());
      auto shown = h.app->renderer().readOutput(), fresh = reference->readOutput();
      ASSERT_EQ(std::memcmp(shown->data(), fresh->data(), 480 * 800 * 4), 0)
          << "frame " << drawn + skipped << " shows a stale picture";
      ++compared;
    }
  }
  void wait(double seconds) { frames(static_cast<int>(seconds * 60 + 0.5)); }
  void drag(Point from, Point to) {
    Point a = at(from), b = at(to);
    h.stage().pointerMove(a.x, a.y);
    h.stage().pointerDown(a.x, a.y);
    for (int k = 1; k <= 12; ++k) {
      frames(1);
      h.stage().pointerMove(a.x + (b.x - a.x) * k / 12, a.y + (b.y - a.y) * k / 12);
    }
    h.stage().pointerUp(b.x, b.y);
    frames(1);
  }
  void key(int code) {
    h.stage().keyDown(code);
    h.stage().keyUp(code);
  }
};

TEST(SkippedFrames, NeverShowAStalePicture) {
  Session s;
  s.wait(1);                       // the first tiles grow in, then rest
  s.drag({116, 346}, {200, 346});  // 6 onto 7
  s.wait(1);
  s.drag({198, 428}, {282, 428});  // two stars explode
  s.wait(2.5);
  s.key(SDLK_s);  // a shuffle
  s.wait(2);
  s.h.stage().pointerMove(10, 10);  // a press on nothing changes nothing
  s.h.stage().pointerDown(10, 10);
  s.frames(3);
  s.h.stage().pointerUp(10, 10);
  s.wait(0.5);
  // Changes of a picture alone, nothing moving: a text, and a value landing
  // without growing.
  auto screen = std::dynamic_pointer_cast<SandboxScreen>(MvkCore::currentScreen);
  ASSERT_TRUE(screen);
  screen->setCurrentScore(42);
  s.wait(0.3);
  for (auto& t : screen->board()->tiles())
    if (t->value() > 0 && t->value() < 9) {
      t->setValueWOScale(t->value() + 1);
      break;
    }
  s.wait(0.3);
  s.key(SDLK_r);  // the level starts again: a new screen
  s.wait(1.5);
  EXPECT_EQ(s.compared, s.drawn + s.skipped);
  // Both kinds of frame happened, or the comparison proved nothing.
  EXPECT_GT(s.drawn, 100);
  EXPECT_GT(s.skipped, 100);
}

TEST(SkippedFrames, AWindowShownAgainIsDrawnAgain) {
  Session s;
  s.frames(90);
  ASSERT_FALSE(s.h.app->frame());  // at rest
  for (Uint8 what : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_RESIZED,
                     SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_SHOWN}) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    s.h.app->handleEvent(e);
    EXPECT_TRUE(s.h.app->frame()) << int(what);
    EXPECT_FALSE(s.h.app->frame()) << int(what);
  }
  s.h.app->redrawEveryFrame = true;
  EXPECT_TRUE(s.h.app->frame());
}

// The whole application, each frame compared with a fresh drawing of it,
// the reference remade whenever the window's size changes.
struct GameSession {
  SaveTestDir dir;
  AppWorld world{dir.path};
  std::unique_ptr<Renderer> reference;
  int drawn = 0, partial = 0, skipped = 0, compared = 0;

  App& app() { return *world.headless.app; }
  Stage& stage() { return app().stage(); }

  void frames(int n) {
    for (int k = 0; k < n; ++k) {
      Renderer& shown = app().renderer();
      bool drew = app().frame();
      (drew ? drawn : skipped)++;
      bool whole = shown.damage().size() == 1 && shown.damage()[0].w == shown.outputWidth() &&
                   shown.damage()[0].h == shown.outputHeight();
      if (drew && !whole) ++partial;
      int w = shown.outputWidth(), h = shown.outputHeight();
      if (!reference || reference->outputWidth() != w || reference->outputHeight() != h)
        reference = Renderer::createSoftware(w, h);
      reference->invalidate();
      reference->renderFrame(stage());
      auto a = shown.readOutput(), b = reference->readOutput();
      ASSERT_EQ(std::memcmp(a->data(), b->data(), size_t(w) * h * 4), 0)
          << "frame " << drawn + skipped << " shows a stale picture (" << where() << ")";
      ++compared;
    }
  }
  void wait(double seconds) { frames(static_cast<int>(seconds * 60 + 0.5)); }
  std::string where() { return world.screenName(); }
  // A tap on a node's centre, every frame of it compared.
  void tap(const std::string& name) {
    Node* node = world.harness().find(name, true);
    ASSERT_TRUE(node) << name;
    Rect b = node->boundsIn(nullptr);
    double x = b.x + b.width / 2, y = b.y + b.height / 2;
    stage().pointerMove(x, y);
    stage().pointerDown(x, y);
    frames(1);
    stage().pointerUp(x, y);
    frames(1);
  }
};

TEST(SkippedFrames, PartsDrawnAgainMatchAFreshDrawingThroughTheGame) {
  GameSession s;
  s.world.start();
  s.wait(0.5);  // the terms of a first run
  s.tap("btnAccept");
  s.wait(2);  // the title, its gift sparkling
  ASSERT_TRUE(s.world.shown("giftSparkles"));
  s.tap("btnGift");  // a popup opening
  s.wait(1);
  s.tap("gift0");  // the gift's coins counting up
  s.wait(1.5);
  s.tap("btnClose");
  s.wait(1.5);                     // the title's counter counting
  if (s.world.shown("OkPopup")) {  // the question about notifications, after a first gift
    s.tap("OkPopup/btnOK");
    s.wait(0.6);
  }
  s.tap("btnPlay");  // to the guided first game: its bubble's arrow bobs
  s.wait(2.5);
  ASSERT_EQ(s.where(), "gameScreen");
  s.app().resizeWindow(600, 800);  // wider: the play area centred anew
  s.wait(1.5);
  s.app().resizeWindow(540, 960);
  s.wait(1.5);
  s.tap("btnPause");
  s.wait(0.6);
  s.tap("btnHome");  // back to the title
  s.wait(1.5);
  ASSERT_EQ(s.where(), "titleScreen");
  EXPECT_EQ(s.compared, s.drawn + s.skipped);
  // Frames drawn in part, and skipped ones, were there to compare.
  EXPECT_GT(s.partial, 200);
  EXPECT_GT(s.drawn, 300);
}

}  // namespace
