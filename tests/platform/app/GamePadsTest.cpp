// Game controllers as keys, through SDL's own controller events from a
// virtual controller: which key each button is, the stick's dead zone and
// its single steps, plugging in and out, and silence in the background.
#include "platform/app/GamePads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/Event.h"
#include "support/VirtualPad.h"

namespace {

struct Key {
  int code;
  bool down;
  bool operator==(const Key& o) const { return code == o.code && down == o.down; }
};
using Keys = std::vector<Key>;

std::ostream& operator<<(std::ostream& out, const Key& k) {
  return out << (k.down ? "down " : "up ") << k.code;
}

// The controllers heard by a recorder, and one virtual controller plugged in.
struct Pads {
  Pads() {
    started = pads.start();
    pad.attach();
    pump();
  }
  void pump() {
    VirtualPad::pump([this](const SDL_Event& e) { pads.handleEvent(e); });
  }
  // The keys that this brings, forgetting those before.
  Keys after(const std::function<void()>& what) {
    keys.clear();
    what();
    pump();
    return keys;
  }
  Keys stick(int x, int y) {
    return after([&] { pad.stick(x, y); });
  }

  Keys keys;
  bool active = true;
  GamePads pads{[this](int code, bool down) {
                  keys.push_back({code, down});
                },
                [this] { return active; }};
  bool started = false;
  VirtualPad pad{false};
};

TEST(GamePads, EachButtonIsItsKeyDownAndUp) {
  Pads p;
  ASSERT_TRUE(p.started) << SDL_GetError();
  ASSERT_EQ(p.pads.connected(), 1) << SDL_GetError();
  struct Case {
    SDL_GameControllerButton button;
    int key;
  };
  for (Case c :
       {Case{SDL_CONTROLLER_BUTTON_DPAD_UP, KEY_UP},
        Case{SDL_CONTROLLER_BUTTON_DPAD_DOWN, KEY_DOWN},
        Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, KEY_LEFT},
        Case{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KEY_RIGHT}, Case{SDL_CONTROLLER_BUTTON_A, KEY_ENTER},
        Case{SDL_CONTROLLER_BUTTON_B, KEY_ESCAPE}, Case{SDL_CONTROLLER_BUTTON_START, KEY_PAUSE}}) {
    EXPECT_EQ(p.after([&] { p.pad.hold(c.button, true); }), (Keys{{c.key, true}})) << c.button;
    EXPECT_EQ(p.after([&] { p.pad.hold(c.button, false); }), (Keys{{c.key, false}})) << c.button;
  }
  // The buttons the game has no use for are no keys.
  for (auto b : {SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_BACK,
                 SDL_CONTROLLER_BUTTON_LEFTSHOULDER}) {
    EXPECT_TRUE(p.after([&] { p.pad.hold(b, true); }).empty()) << b;
    p.after([&] { p.pad.hold(b, false); });
  }
  // The script's names press the same keys, down then up.
  for (auto [name, key] : {std::pair{"up", KEY_UP},
                           {"a", KEY_ENTER},
                           {"b", KEY_ESCAPE},
                           {"start", KEY_PAUSE},
                           {"right", KEY_RIGHT}}) {
    auto button = GamePads::fromName(name);
    ASSERT_TRUE(button) << name;
    EXPECT_EQ(p.after([&] { p.pads.press(*button); }), (Keys{{key, true}, {key, false}})) << name;
  }
  EXPECT_FALSE(GamePads::fromName("x"));
  EXPECT_FALSE(GamePads::fromName("A"));
}

TEST(GamePads, TheStickStepsOnceEachTimeItLeavesItsRest) {
  Pads p;
  ASSERT_EQ(p.pads.connected(), 1) << SDL_GetError();
  const int dead = GamePads::STICK_DEAD_ZONE, step = GamePads::STICK_STEP;
  Keys right{{KEY_RIGHT, true}, {KEY_RIGHT, false}};
  // A stick at rest trembles inside its dead zone: nothing moves.
  for (auto [x, y] : {std::pair{dead, 0}, {-dead, dead}, {0, -dead}, {dead / 2, -dead}, {0, 0}})
    EXPECT_TRUE(p.stick(x, y).empty()) << x << "," << y;
  // Leaning, but not yet far enough for a step.
  EXPECT_TRUE(p.stick(step - 1, 0).empty());
  // Past the step: one step, and none more while it is held over, however it moves.
  EXPECT_EQ(p.stick(step, 0), right);
  for (int x : {20000, 32767, step + 1, dead + 1}) EXPECT_TRUE(p.stick(x, 0).empty()) << x;
  // Back to rest, then out again: one more step.
  EXPECT_TRUE(p.stick(dead, 0).empty());
  EXPECT_EQ(p.stick(30000, 0), right);
  p.stick(0, 0);
  // The way it leans most is the way it steps; up is negative.
  EXPECT_EQ(p.stick(0, -20000), (Keys{{KEY_UP, true}, {KEY_UP, false}}));
  p.stick(0, 0);
  EXPECT_EQ(p.stick(-20000, 12000), (Keys{{KEY_LEFT, true}, {KEY_LEFT, false}}));
  p.stick(0, 0);
  // Leaning right short of a step, then down past one: down leans most.
  EXPECT_TRUE(p.stick(12000, 0).empty());
  EXPECT_EQ(p.stick(12000, 25000), (Keys{{KEY_DOWN, true}, {KEY_DOWN, false}}));
}

TEST(GamePads, NothingReachesTheGameInTheBackground) {
  Pads p;
  ASSERT_EQ(p.pads.connected(), 1) << SDL_GetError();
  p.active = false;
  EXPECT_TRUE(p.after([&] { p.pad.hold(SDL_CONTROLLER_BUTTON_A, true); }).empty());
  EXPECT_TRUE(p.after([&] { p.pad.hold(SDL_CONTROLLER_BUTTON_A, false); }).empty());
  EXPECT_TRUE(p.after([&] { p.pads.press(GamePads::Button::Start); }).empty());
  // A stick pushed while away does not step on the way back either.
  EXPECT_TRUE(p.stick(30000, 0).empty());
  p.active = true;
  EXPECT_TRUE(p.stick(31000, 0).empty());
  p.stick(0, 0);
  EXPECT_EQ(p.stick(30000, 0), (Keys{{KEY_RIGHT, true}, {KEY_RIGHT, false}}));
}

TEST(GamePads, AControllerPluggedOutAndInAgainPressesNothingTwice) {
  Pads p;
  ASSERT_EQ(p.pads.connected(), 1) << SDL_GetError();
  // Held as it is pulled out: SDL lets go of it, and so do we, once.
  EXPECT_EQ(p.after([&] { p.pad.hold(SDL_CONTROLLER_BUTTON_A, true); }), (Keys{{KEY_ENTER, true}}));
  p.stick(30000, 0);
  Keys gone = p.after([&] { p.pad.detach(); });
  EXPECT_EQ(p.pads.connected(), 0);
  for (const Key& k : gone) EXPECT_FALSE(k.down) << k;
  // Plugged in again: a new controller at rest, whose first press counts once.
  EXPECT_TRUE(p.after([&] { p.pad.attach(); }).empty());
  EXPECT_EQ(p.pads.connected(), 1);
  EXPECT_EQ(p.after([&] { p.pad.hold(SDL_CONTROLLER_BUTTON_A, true); }), (Keys{{KEY_ENTER, true}}));
  EXPECT_EQ(p.stick(30000, 0), (Keys{{KEY_RIGHT, true}, {KEY_RIGHT, false}}));
  // Two controllers at once each count for themselves.
  VirtualPad second;
  p.pump();
  EXPECT_EQ(p.pads.connected(), 2);
  EXPECT_EQ(p.after([&] { second.hold(SDL_CONTROLLER_BUTTON_B, true); }),
            (Keys{{KEY_ESCAPE, true}}));
  second.detach();
  p.pump();
  EXPECT_EQ(p.pads.connected(), 1);
}

}  // namespace
