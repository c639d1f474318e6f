#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/app/App.h"

// Drives an App the way a player would, frame by frame: touches, waits,
// keys, and questions about what is on screen. The script runner and the
// in-process tests both use it.
class Harness {
 public:
  explicit Harness(App& app) : app_(app) {}

  // Turns reference points (of the 480 × 800 area) into stage pixels; the
  // framework sets it from the device scale and the current screen's offsets.
  std::function<Point(Point)> refToStage = [](Point p) { return p; };

  App& app() { return app_; }
  Stage& stage() { return app_.stage(); }

  // The longest stretch of time one step may ask for: a simulated day.
  static constexpr double MAX_SECONDS = 86400;
  static constexpr int MAX_FRAMES = 5184000;  // MAX_SECONDS of 1/60 s frames
  // Whole frames in a time, rounded to the nearest; never overflows: a
  // time that is not a number or not above 0 is none, a longer one MAX_FRAMES.
  static int framesIn(double seconds);

  // n ticks of 1/60 s (through the windowed loop's pacing when the app has
  // a display timing), stopping early when the app quits.
  void frames(int n);
  void wait(double seconds);  // framesIn(seconds) frames
  // Quits the application once n frames in all have run from now (a
  // --frames bound on a --script run: whichever ends first).
  void stopAfter(int n);

  // Pointer input in reference points.
  void press(Point ref);
  void move(Point ref);
  void release(Point ref);
  void tap(Point ref);
  void drag(Point from, Point to, double seconds);
  // A finger on the touch screen, handed to the application as SDL's own
  // finger event (its place a fraction of the window), so it takes the
  // path a phone's touches take.
  enum class Finger { Down, Move, Up };
  void touch(Finger phase, int64_t finger, Point ref);
  // The mouse wheel over a point: dx notches to the right, dy away from the user.
  void wheel(Point ref, double dx, double dy);
  // Taps the centre of the first visible node of that name (or path); false if none.
  bool tapNode(std::string_view name);

  void back() { app_.pressBack(); }
  // A key pressed and let go, then one frame.
  void key(int code, bool shift = false);
  // A controller's button pressed and let go, then one frame.
  void pad(GamePads::Button button);
  void background() { app_.stage().setActive(false); }
  void foreground() { app_.stage().setActive(true); }

  // The first node of that name on the stage (preferring a visible one), or
  // null; "a/b" names the first b inside the first a.
  Node* find(std::string_view name, bool visibleOnly = false);
  static bool isShown(const Node& node);  // it and every node above it visible, on stage

  nlohmann::json tree();
  bool writeTree(const std::string& path);
  bool writeScreenshot(const std::string& path);

 private:
  void pressStage(Point p);
  App& app_;
  std::optional<int> frameBudget_;
};
