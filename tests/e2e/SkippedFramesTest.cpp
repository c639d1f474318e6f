// Frames in which nothing on screen changed are not drawn. Across a played
// session of the board sandbox (moves, an explosion, a shuffle, a restart,
// rests between them) every frame the program shows is compared with the
// same frame drawn from scratch by a second renderer: skipping never leaves
// a stale picture.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "game/screens/SandboxScreen.h"
#include "game/tilemap/GameMap.h"
#include "support/Headless.h"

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

}  // namespace
