#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

// Game controllers, through SDL's game controller API and its built-in
// mappings, plugged in and out at any time. A controller is a keyboard to
// the game: the D-pad and the left stick are the arrow keys, A is Enter, B
// is the back key and Start the pause key, so everything the keyboard's
// focus does a controller does, by the same path. The stick steps once each
// time it leaves its rest for a side and again only once it has come back:
// no step repeats while it is held, and the jitter of a stick at rest moves
// nothing. Nothing reaches the game while it is in the background.
class GamePads {
 public:
  enum class Button { Up, Down, Left, Right, A, B, Start };

  // Of the stick's full deflection (32767): within the dead zone it is at
  // rest; a step needs it past STICK_STEP.
  static constexpr int STICK_DEAD_ZONE = 8000;
  static constexpr int STICK_STEP = 16000;

  // key(code, down) is told each key a controller presses (down) and lets
  // go; active() tells whether the game is in the foreground.
  GamePads(std::function<void(int code, bool down)> key, std::function<bool()> active);
  ~GamePads();
  GamePads(const GamePads&) = delete;
  GamePads& operator=(const GamePads&) = delete;

  // Starts SDL's controller subsystem: the controllers plugged in, and those
  // plugged in later, arrive as events. False when the system offers none.
  bool start();
  // Takes a controller event (plugged in or out, a button, the stick);
  // false for any other event.
  bool handleEvent(const SDL_Event& e);
  // A button pressed and let go, as a controller's would be (scripts).
  void press(Button button);

  int connected() const { return static_cast<int>(pads_.size()); }

  // The key a button stands for.
  static int keyOf(Button button);
  // "up", "down", "left", "right", "a", "b", "start".
  static std::optional<Button> fromName(const std::string& name);

 private:
  struct Pad {
    SDL_GameController* controller;
    int x = 0, y = 0;     // the left stick
    bool resting = true;  // back in its dead zone since its last step
  };

  void open(int deviceIndex);
  void close(SDL_JoystickID id);
  void send(int code, bool down);
  void moveStick(Pad& pad, SDL_GameControllerAxis axis, int value);

  std::function<void(int, bool)> key_;
  std::function<bool()> active_;
  bool started_ = false;
  std::map<SDL_JoystickID, Pad> pads_;
};
