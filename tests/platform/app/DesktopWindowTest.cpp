// A real window on an X server of the test's own, as an outside observer
// sees it: full screen with a window manager (it is asked to) and without
// one (the game's own borderless window), and the window's icon.
#include <gtest/gtest.h>

#include <SDL_syswm.h>

#include <cstdlib>
#include <memory>

#include "game/AppIcon.h"
#include "platform/DataDir.h"
#include "platform/app/App.h"
#include "platform/app/WindowManager.h"
#include "platform/time/FrameClock.h"
#include "support/VirtualDesktop.h"

namespace {

using Geometry = VirtualDesktop::Geometry;

// A 480 x 600 window of the game on that desktop, and its X window (None
// when there is none).
std::unique_ptr<App> openWindow(const VirtualDesktop& desktop, Window& xwindow) {
  // SDL reads both variables when its video starts, so they must be set before the App is built
  // below. The last argument 1 replaces values the process already has, such as the DISPLAY of the
  // user's own session.
  setenv("DISPLAY", desktop.name().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // The main frame clock is shared by the whole process, so time left by an earlier test is
  // cleared first.
  FrameClock::main().reset();
  AppConfig config;
  config.device.screenWidth = 480, config.device.screenHeight = 600;
  auto app = std::make_unique<App>(config);
  xwindow = None;
  // SDL fills this in only if the caller has written the version it was built with; without that
  // the query fails and xwindow stays None.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // The subsystem is checked before the x11 member is read, because info holds a union whose valid
  // member depends on it.
  if (app->ok() && SDL_GetWindowWMInfo(app->window(), &info) && info.subsystem == SDL_SYSWM_X11)
    xwindow = info.info.x11.window;
  return app;
}

class DesktopFullScreen : public testing::TestWithParam<bool> {};

TEST_P(DesktopFullScreen, CoversTheScreenAndGivesTheWindowBackToThePixelTenTimes) {
  bool withManager = GetParam();
  std::string missing = VirtualDesktop::missing();
  if (!missing.empty())
    GTEST_SKIP() << "no X server of our own to look at a window on: " << missing;
  VirtualDesktop desktop(withManager);
  ASSERT_TRUE(desktop.ready()) << "the X server or its window manager did not start";
  Window w;
  auto window = openWindow(desktop, w);
  App& app = *window;
  ASSERT_TRUE(app.ok()) << app.error();
  ASSERT_NE(w, None) << "not an X window";
  EXPECT_EQ(WindowManager::manages(app.window()), withManager);
  auto pump = [&] {
    SDL_Event e;
    while (SDL_PollEvent(&e)) app.handleEvent(e);
  };
  // The X server and the window manager answer in their own time, so the test polls and feeds
  // events to the app meanwhile. With a manager it waits for the frame too, since framing can
  // still move the window and would spoil the geometry taken next.
  ASSERT_TRUE(desktop.until(
      [&] { return desktop.viewable(w) && (!withManager || desktop.framed(w)); }, pump))
      << "the window never came on screen";
  // Taken once, before the first round. Each return is compared with this and not with the round
  // before, so a drift of one pixel a round can not go unnoticed.
  const Geometry windowed = desktop.geometry(w);
  ASSERT_EQ(std::make_pair(windowed.width, windowed.height), std::make_pair(480, 600));
  const Geometry screen{0, 0, VirtualDesktop::WIDTH, VirtualDesktop::HEIGHT};
  auto stageIs = [&](const Geometry& g) {
    return app.stage().stageWidth() == g.width && app.stage().stageHeight() == g.height;
  };
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(testing::Message() << "round trip " << round + 1);
    app.toggleFullscreen();
    // Three things must hold together: the X server's geometry, the stage's own size, and the
    // full-screen state. That state is expected only with a manager; a bare window covers the
    // screen without it.
    ASSERT_TRUE(desktop.until(
        [&] {
          return desktop.geometry(w) == screen && stageIs(screen) &&
                 desktop.fullscreenState(w) == withManager;
        },
        pump))
        << "full screen is " << desktop.geometry(w) << ", the stage " << app.stage().stageWidth()
        << "x" << app.stage().stageHeight();
    app.toggleFullscreen();
    ASSERT_TRUE(desktop.until(
        [&] {
          return desktop.geometry(w) == windowed && stageIs(windowed) &&
                 !desktop.fullscreenState(w);
        },
        pump))
        << "the window came back " << desktop.geometry(w) << ", not " << windowed;
  }
}

// The task bar and Alt+Tab read the icon from _NET_WM_ICON: width, height,
// then the straight ARGB pixels, row by row.
TEST(DesktopWindow, ShowsTheGamesIcon) {
  std::string missing = VirtualDesktop::missing();
  if (!missing.empty())
    GTEST_SKIP() << "no X server of our own to look at a window on: " << missing;
  VirtualDesktop desktop(false);
  ASSERT_TRUE(desktop.ready()) << "the X server did not start";
  Window w;
  auto window = openWindow(desktop, w);
  App& app = *window;
  ASSERT_TRUE(app.ok()) << app.error();
  ASSERT_NE(w, None) << "not an X window";
  auto icon = AppIcon::draw(AppIcon::PROGRAM, DataDir::path("art"), 64);
  ASSERT_TRUE(app.setIcon(*icon));
  std::vector<unsigned long> seen;
  ASSERT_TRUE(desktop.until([&] {
    seen = desktop.property(w, "_NET_WM_ICON", XA_CARDINAL);
    return !seen.empty();
  })) << "the window has no icon";
  ASSERT_EQ(seen.size(), 2u + 64 * 64);
  EXPECT_EQ(seen[0], 64u);
  EXPECT_EQ(seen[1], 64u);
  // X hands over 32-bit property items in unsigned longs, which may be 64 bits wide, so the low 32
  // bits are compared. Counting the differences gives one failure line, not up to 4096.
  int differ = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      differ += (seen[2 + y * 64 + x] & 0xFFFFFFFFu) != icon->straightPixel(x, y);
  EXPECT_EQ(differ, 0) << "the icon is the game's logo on its sky";
  EXPECT_EQ(icon->straightPixel(32, 2) >> 24, 0xFFu) << "an opaque square";
}

INSTANTIATE_TEST_SUITE_P(WindowManager, DesktopFullScreen, testing::Values(true, false),
                         [](const auto& info) {
                           return std::string(info.param ? "Managed" : "Bare");
                         });

}  // namespace
