/*
 * Feeds hand-made SDL events to a headless application and checks what the stage's listeners hear,
 * or whether the application asks to quit. The last test instead runs one frame and reads the
 * drawn picture. Listeners record into locals of the test, so each expected log fixes the order of
 * the events as well as their values.
 */
#include <gtest/gtest.h>

#include "platform/tween/Tweens.h"
#include "support/Headless.h"

namespace {

SDL_Event keyEvent(Uint32 type, SDL_Scancode sc, SDL_Keycode sym) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = sym;
  return e;
}

// The phone's back key is the back key; Escape is a key of its own (it
// closes the popup on top). Either, if nobody takes it, ends the application.
TEST(App, EscapeAndThePhonesBackKeyAreKeysOfTheirOwn) {
  for (auto [sc, code] :
       {std::pair{SDL_SCANCODE_ESCAPE, KEY_ESCAPE}, std::pair{SDL_SCANCODE_AC_BACK, KEY_BACK}}) {
    Headless h(480, 800, false);
    std::vector<int> codes;
    h.stage().on(EventType::KeyDown, [&](Event& e) {
      codes.push_back(e.keyCode);
      e.preventDefault();
    });
    // Both cases carry the same keysym, SDLK_ESCAPE, and differ in the scancode alone, so the key
    // code has to be chosen from the scancode.
    h.app->handleEvent(keyEvent(SDL_KEYDOWN, sc, SDLK_ESCAPE));
    // Stops the test when nothing was recorded, as codes[0] would then read past an empty vector.
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0], code);
    EXPECT_FALSE(h.app->quitRequested());  // prevented: the application stays
  }
  // Pins the number itself: the checks above compare against the constant and would still pass if
  // its value changed.
  EXPECT_EQ(KEY_BACK, 16777238);
  for (SDL_Scancode sc : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK}) {
    Headless h(480, 800, false);
    h.app->handleEvent(keyEvent(SDL_KEYDOWN, sc, SDLK_ESCAPE));
    EXPECT_TRUE(h.app->quitRequested());  // nobody prevented it: it closes, as on a phone
  }
}

TEST(App, WindowAndTouchEventsReachTheStage) {
  Headless h(400, 600, false);
  std::vector<std::string> log;
  h.stage().on(EventType::Deactivate, [&](Event&) { log.push_back("off"); });
  h.stage().on(EventType::Activate, [&](Event&) { log.push_back("on"); });
  h.stage().on(EventType::Press, [&](Event& e) {
    log.push_back("press " + std::to_string(int(e.stageX)) + "," + std::to_string(int(e.stageY)));
  });
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  h.app->handleEvent(e);
  e.window.event = SDL_WINDOWEVENT_RESTORED;
  h.app->handleEvent(e);
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;  // another window took the keyboard
  h.app->handleEvent(e);
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;  // already away: no second report
  h.app->handleEvent(e);
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  h.app->handleEvent(e);
  SDL_Event touch{};
  touch.type = SDL_FINGERDOWN;
  // On the 400 × 600 stage this is 0.5 × 400 = 200 and 0.25 × 600 = 150; the mouse position
  // further down is expected unchanged.
  touch.tfinger.x = 0.5f, touch.tfinger.y = 0.25f;  // touches come in screen fractions
  h.app->handleEvent(touch);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 30, click.button.y = 40;
  h.app->handleEvent(click);
  EXPECT_EQ(log,
            (std::vector<std::string>{"off", "on", "off", "on", "press 200,150", "press 30,40"}));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  h.app->handleEvent(quit);
  EXPECT_TRUE(h.app->quitRequested());
}

TEST(App, TheMouseWheelReachesTheNodeUnderThePointerAndBubbles) {
  Headless h(400, 600, false);
  auto panel = BitmapNode::create(solid(100, 100, 0xFF000000));
  panel->x = 50, panel->y = 50;
  h.stage().addChild(panel);
  std::vector<std::string> log;
  auto record = [&](const std::string& who) {
    // The name is captured by value because the listener outlives the call to record that made it.
    return [&log, who](Event& e) {
      log.push_back(who + " " + (e.target ? e.target->typeName() : "none") + " " +
                    std::to_string(e.wheelX) + "," + std::to_string(e.wheelY));
    };
  };
  panel->on(EventType::Wheel, record("panel"));
  h.stage().on(EventType::Wheel, record("stage"));
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseY = -1.5f, wheel.wheel.preciseX = 0;
  // Inside the panel, which covers 50 to 150 on both axes. The stage's entry still names the
  // Bitmap as target, since the event bubbled up from it.
  wheel.wheel.mouseX = 60, wheel.wheel.mouseY = 70;
  h.app->handleEvent(wheel);
  // A flipped wheel reports the other way round; over nothing only the stage hears it.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  wheel.wheel.preciseX = 2, wheel.wheel.preciseY = 0;
  // Right of the panel's edge at 150. The flip negates both amounts, so 2 becomes -2 and 0 becomes
  // a negative zero, printed as -0.000000.
  wheel.wheel.mouseX = 300;
  h.app->handleEvent(wheel);
  EXPECT_EQ(log, (std::vector<std::string>{"panel Bitmap 0.000000,-1.500000",
                                           "stage Bitmap 0.000000,-1.500000",
                                           "stage Stage -2.000000,-0.000000"}));
}

TEST(App, FramesAdvanceTheClockThenTickThenDraw) {
  Headless h(480, 800, false);
  double seenAt = -1;
  h.stage().on(EventType::EnterFrame, [&](Event&) { seenAt = FrameClock::main().now(); });
  auto red = BitmapNode::create(solid(10, 10, 0xFFFF0000));
  h.stage().addChild(red);
  // The tween lasts exactly one tick, so a single frame brings the box to x = 100, where it covers
  // 100 to 109; pixel (105, 5) is red only if the tween ran before the drawing.
  Tweens::to(red, 1.0 / 60, {{"x", 100}});
  h.app->frame();
  EXPECT_NEAR(seenAt, 1.0 / 60, 1e-12);
  EXPECT_EQ(h.app->screenshot()->straightPixel(105, 5),
            0xFFFF0000u);  // drawn where the tween left it
}

}  // namespace
