#pragma once

#include <SDL.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/DisplayTiming.h"
#include "platform/app/GamePads.h"
#include "platform/display/Stage.h"
#include "platform/render/Renderer.h"

class TouchInput;

struct AppConfig {
  Device device;          // the emulated device: screen size in pixels, language
  bool headless = false;  // no window, no sound device, fixed 1/60 s frames
  // On a portrait screen (a phone's) the window opens maximised at the
  // screen's size rather than at the device's.
  bool fillPortraitScreen = false;
  std::string title = "Ondrix";
};

// The program's runtime: the stage, the renderer and the frame loop, in a
// window or headless. The game advances only in ticks of exactly 1/60 s
// (FRAME): the frame clock, then the stage's frame event. Headless, a frame
// is one tick and a drawing; in a window the loop runs as many ticks as
// real time owes and draws once if anything changed, at any refresh rate.
class App {
 public:
  static constexpr double FRAME = 1.0 / 60;
  static constexpr int MIN_WIDTH = 240, MIN_HEIGHT = 400;  // the smallest window, in points
  // The device's sides in pixels, from --size and a recording's start to
  // the largest window: the window is held within it, and a recording of
  // it (its start and window lines) reads back within it.
  static constexpr int MIN_DEVICE_SIDE = 64, MAX_SIDE = 16384;

  // A window's size in points (what the desktop measures, and the pointer
  // reports) and in pixels (what is drawn: larger on a high-density screen).
  struct WindowSize {
    int pointWidth, pointHeight, pixelWidth, pixelHeight;
  };

  // Where a window opens, in points.
  struct Placement {
    int x, y, width, height;
    bool maximised;
    bool operator==(const Placement&) const = default;
  };
  // On a screen whose usable area (without the desktop's panels) is that
  // rectangle: filling it, maximised, when it is taller than wide and
  // fillPortrait is set; else width × height, centred on it.
  static Placement placeWindow(SDL_Rect usable, int width, int height, bool fillPortrait);

  explicit App(const AppConfig& config);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // False when the window or renderer could not be made (see error()).
  bool ok() const { return renderer_ != nullptr; }
  const std::string& error() const { return error_; }

  Stage& stage() { return *stage_; }
  const std::shared_ptr<Stage>& stagePtr() const { return stage_; }
  Renderer& renderer() { return *renderer_; }
  SDL_Window* window() const { return window_; }  // null headless
  bool headless() const { return config_.headless; }

  // One tick of the game: the frame clock moves 1/60 s and the stage ticks.
  void tick();
  // Draws the frame if anything on screen changed, and shows it in a
  // window; false when nothing changed, so nothing was drawn.
  bool draw();
  // A tick, then draw(): one headless frame.
  bool frame();
  // Draws every frame even when nothing changed (tests compare the two).
  bool redrawEveryFrame = false;
  // The pixels of the last drawn frame.
  BitmapPtr screenshot();

  // The windowed loop: turns until quit.
  void runWindowed();
  // One turn of the windowed loop: it credits the real time passed since
  // the last turn (what it planned to wait and its own work, and a stall
  // of at most MAX_STALL more), runs the ticks that time owes, at most
  // `most` of them, takes the input that waits (before the last of those
  // ticks), draws once if anything changed, then waits for the next tick,
  // or at rest (nothing moving, nothing due) for the next timer or tween
  // or REST_MOST, returning at once for input. Returns the ticks it ran.
  int turn(int most = INT_MAX);
  // n ticks: through turns of the windowed loop once a display timing was
  // set (a simulated display's pacing), else n frames. In the background a
  // window runs no ticks; there the n ticks run as frames. Headless, only
  // the last of the n is drawn (what it shows is the same).
  void runTicks(int n);
  // The display the windowed loop paces itself by (tests, --display-hz);
  // the real one unless set.
  void setDisplayTiming(std::unique_ptr<DisplayTiming> timing);
  bool paced() const { return paced_; }
  static constexpr double MAX_STALL = 0.1;  // seconds a turn credits beyond its plan
  static constexpr double REST_MOST = 1.0;  // the longest sleep at rest, in seconds

  // Handles one SDL event (window, pointer, keys); public for tests.
  void handleEvent(const SDL_Event& e);

  // The window's size as the system reports it; replaceable (tests: a
  // high-density screen, a full-screen desktop). Headless: the device's size.
  std::function<WindowSize()> windowSize;
  // Takes the window's current size: the device becomes its pixel size
  // (the stage tells its listeners), the pointer is converted to pixels.
  void syncSize();
  // Asks for a window of width × height points (headless: pixels), as a
  // player's drag of its edge does.
  void resizeWindow(int width, int height);
  // The window's icon (the task bar's, Alt+Tab's); false headless or when
  // the system took none.
  bool setIcon(const Bitmap& picture);

  // Full screen, or back (F11, Alt+Enter): the window manager's where one
  // runs, else a borderless window over the whole display.
  void toggleFullscreen();
  bool fullscreen() const { return fullscreen_; }

  // A task run on every turn of the windowed loop, in the background too
  // (services that keep their own time); it is told whether the game is active.
  void everyLoop(std::function<void(bool active)> task) { loopTasks_.push_back(std::move(task)); }

  // The back key: a key-down nobody prevented ends the application, as on Android.
  void pressBack();
  // A key goes down (KEY_BACK as pressBack does); true when a listener
  // prevented its default action.
  bool keyDown(int code, bool shift = false);
  // A key pressed and let go (KEY_BACK as pressBack does).
  void pressKey(int code, bool shift = false);
  // Game controllers: in a window they are heard from the start.
  GamePads& pads() { return pads_; }
  void quit() { quit_ = true; }
  // Ends the running application (the one App alive), as a player's "leave
  // the game" does: the loop stops after this frame and the program exits.
  static void requestQuit();
  // The running application's renderer (null when none runs): pictures drawn
  // off screen through it reuse the textures it holds, with no output of their own.
  static Renderer* runningRenderer();
  // A quit asked for, by the game or by a stop signal (StopSignals).
  bool quitRequested() const;

 private:
  void padKey(int code, bool down);
  void ownFullscreen();

  AppConfig config_;
  std::string error_;
  SDL_Window* window_ = nullptr;
  bool sdlVideo_ = false;
  std::shared_ptr<Stage> stage_;
  std::unique_ptr<TouchInput> touch_;  // the fingers, made into the stage's one pointer
  std::unique_ptr<Renderer> renderer_;
  bool quit_ = false;
  bool fullscreen_ = false;
  SDL_Rect windowed_{0, 0, 0, 0};  // the window's place and size before full screen
  bool windowedMaximized_ = false;
  bool managed_ = false;  // this full screen is the window manager's
  double pixelsPerPointX_ = 1, pixelsPerPointY_ = 1;
  std::vector<std::function<void(bool)>> loopTasks_;
  GamePads pads_;

  DisplayTiming& timing();
  bool render();
  bool takeEvents();
  double untilNextTurn();
  std::unique_ptr<DisplayTiming> timing_;
  bool paced_ = false;
  // Real time owed to the game, in seconds. Half a tick of slack keeps a
  // 60 Hz display at one tick a refresh whatever its jitter.
  double owed_ = FRAME / 2;
  double lastTurn_ = -1;  // the timing's now at the last turn; < 0: none yet
  double creditMost_ = MAX_STALL;
  bool busy_ = true;  // the last tick asked for the next (or input came since)
  int cadence_ = 1;   // ticks to the next picture wanted while busy
};
