// The window around the game: its size in pixels on a high-density screen,
// resizes, full screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "platform/app/Script.h"
#include "support/Headless.h"

namespace {

SDL_Event windowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

SDL_Event key(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = 0, Uint32 type = SDL_KEYDOWN) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

TEST(AppWindow, AHighDensityWindowIsADeviceOfItsPixelsWithThePointerInPixels) {
  Headless h(480, 800, false);
  int resizes = 0;
  h.stage().on(EventType::Resize, [&](Event&) { ++resizes; });
  std::vector<std::pair<int, int>> presses;
  h.stage().on(EventType::Press, [&](Event& e) {
    presses.push_back({int(e.stageX), int(e.stageY)});
  });
  // A 480 × 800 window on a 2× screen.
  h.app->windowSize = [] { return App::WindowSize{480, 800, 960, 1600}; };
  h.app->handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
  EXPECT_EQ(h.stage().stageWidth(), 960);
  EXPECT_EQ(h.stage().stageHeight(), 1600);
  EXPECT_EQ(resizes, 1);
  h.app->handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
  EXPECT_EQ(resizes, 1) << "the same size is no change";
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 30, click.button.y = 40;  // points
  h.app->handleEvent(click);
  SDL_Event touch{};
  touch.type = SDL_FINGERDOWN;
  touch.tfinger.x = 0.5f, touch.tfinger.y = 0.25f;  // fractions of the screen
  h.app->handleEvent(touch);
  EXPECT_EQ(presses, (std::vector<std::pair<int, int>>{{60, 80}, {480, 400}}));
  h.app->frame();
  auto shot = h.app->screenshot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width(), 960);
  EXPECT_EQ(shot->height(), 1600);
}

TEST(AppWindow, APortraitScreenIsFilledByAMaximisedWindowAndALandscapeOneIsNot) {
  struct Case {
    SDL_Rect usable;
    bool fill;
    App::Placement placed;
  };
  const Case cases[] = {
      // A phone: 360 x 720 points, the shell's bar at the top.
      {{0, 32, 360, 688}, true, {0, 32, 360, 688, true}},
      // A portrait monitor beside another one.
      {{1920, 0, 1080, 1920}, true, {1920, 0, 1080, 1920, true}},
      // A landscape desktop: the device's size, centred.
      {{0, 0, 1920, 1080}, true, {720, 140, 480, 800, false}},
      // A square screen is no portrait one.
      {{0, 0, 1000, 1000}, true, {260, 100, 480, 800, false}},
      // The size was asked for (--size): kept on a portrait screen too,
      // from the top left corner when larger than the screen.
      {{0, 32, 360, 688}, false, {0, 32, 480, 800, false}},
      // A screen smaller than the least window still gets the least window.
      {{0, 0, 200, 380}, true, {0, 0, App::MIN_WIDTH, App::MIN_HEIGHT, true}},
  };
  for (const Case& c : cases) {
    App::Placement at = App::placeWindow(c.usable, 480, 800, c.fill);
    EXPECT_EQ(at, c.placed) << c.usable.x << "," << c.usable.y << " " << c.usable.w << "x"
                            << c.usable.h << " -> " << at.x << "," << at.y << " " << at.width << "x"
                            << at.height << (at.maximised ? " maximised" : "");
  }
  // No screen known: SDL centres it.
  App::Placement none = App::placeWindow({0, 0, 0, 0}, 480, 800, true);
  EXPECT_EQ(none.x, int(SDL_WINDOWPOS_CENTERED));
  EXPECT_FALSE(none.maximised);
}

TEST(AppWindow, TheCoreTakesTheScaleOfTheNewSize) {
  Headless h(480, 800);
  EXPECT_DOUBLE_EQ(MvkCore::scale, 1);
  h.app->windowSize = [] { return App::WindowSize{480, 800, 960, 1600}; };
  h.app->syncSize();
  EXPECT_TRUE(MvkCore::rebuildPending());
  h.harness->frames(MvkCore::SETTLE_FRAMES);
  EXPECT_FALSE(MvkCore::rebuildPending());
  EXPECT_DOUBLE_EQ(MvkCore::scale, 2);
  h.app->resizeWindow(1000, 600);  // landscape: the height decides
  h.harness->frames(MvkCore::SETTLE_FRAMES);
  EXPECT_DOUBLE_EQ(MvkCore::scale, 0.75);
  EXPECT_GT(MvkCore::actualScreenRatio, MvkCore::referenceScreenRatio);
}

TEST(AppWindow, F11AndAltEnterToggleFullScreenAndReachNoScreen) {
  Headless h(480, 800, false);
  std::vector<int> keys;
  h.stage().on(EventType::KeyDown, [&](Event& e) {
    keys.push_back(e.keyCode);
    e.preventDefault();
  });
  // The desktop, as full screen reports it.
  App* app = h.app.get();
  h.app->windowSize = [app] {
    return app->fullscreen() ? App::WindowSize{1920, 1080, 1920, 1080}
                             : App::WindowSize{480, 800, 480, 800};
  };
  h.app->handleEvent(key(SDL_SCANCODE_F11, SDLK_F11));
  EXPECT_TRUE(h.app->fullscreen());
  EXPECT_EQ(h.stage().stageWidth(), 1920);
  h.app->handleEvent(key(SDL_SCANCODE_F11, SDLK_F11, 0, SDL_KEYUP));
  SDL_Event repeat = key(SDL_SCANCODE_F11, SDLK_F11);
  repeat.key.repeat = 1;
  h.app->handleEvent(repeat);
  EXPECT_TRUE(h.app->fullscreen()) << "a held key toggles once";
  h.app->handleEvent(key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT));
  EXPECT_FALSE(h.app->fullscreen());
  EXPECT_EQ(h.stage().stageWidth(), 480);
  EXPECT_EQ(h.stage().stageHeight(), 800);
  h.app->handleEvent(key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT));
  EXPECT_TRUE(h.app->fullscreen());
  EXPECT_TRUE(keys.empty()) << "the window's keys are not the game's";
  h.app->handleEvent(key(SDL_SCANCODE_RETURN, SDLK_RETURN));
  EXPECT_EQ(keys, std::vector<int>{SDLK_RETURN}) << "Enter alone is the game's";
  EXPECT_TRUE(h.app->fullscreen());
}

// A real window of SDL's dummy driver, which, like an X server without a
// window manager, has nobody to carry out a full-screen request (nor a
// border to take away: that is seen under Xvfb).
TEST(AppWindow, FullScreenFollowsTheWindowsRealSizeAndAlwaysComesBack) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  FrameClock::main().reset();
  AppConfig config;
  config.device.screenWidth = 480, config.device.screenHeight = 600;
  App app(config);
  ASSERT_TRUE(app.ok()) << app.error();
  SDL_Window* window = app.window();
  ASSERT_TRUE(window);
  SDL_SetWindowPosition(window, 30, 20);
  SDL_Rect display;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    app.toggleFullscreen();
    ASSERT_TRUE(app.fullscreen());
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(display.w, display.h));
    EXPECT_EQ(std::make_pair(app.stage().stageWidth(), app.stage().stageHeight()),
              std::make_pair(w, h))
        << "laid out for the window it has";
    app.toggleFullscreen();
    ASSERT_FALSE(app.fullscreen());
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(480, 600)) << "back as it was";
    EXPECT_EQ(std::make_pair(app.stage().stageWidth(), app.stage().stageHeight()),
              std::make_pair(480, 600));
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(30, 20));
  }
}

TEST(AppWindow, ScriptsResizeTheWindowWithinItsBounds) {
  Headless h(480, 800, false);
  std::string failure;
  EXPECT_EQ(Script::runText(*h.harness, "window 1000x600\n", "s", failure), 0) << failure;
  EXPECT_EQ(h.stage().stageWidth(), 1000);
  EXPECT_EQ(h.stage().stageHeight(), 600);
  for (const char* bad : {"window 239x400", "window 240x399", "window 16385x800", "window 480x",
                          "window 480x800x", "window", "window full"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Script::runText(*h.harness, bad, "s", failure), 1);
    EXPECT_NE(failure.find("window WxH"), std::string::npos) << failure;
  }
  EXPECT_EQ(Script::runText(*h.harness, "window 240x400\nwindow fullscreen\n", "s", failure), 0);
  EXPECT_EQ(h.stage().stageWidth(), 240);
  EXPECT_TRUE(h.app->fullscreen());
}

}  // namespace
