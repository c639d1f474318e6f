#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
// window or headless. One frame = input, the frame clock, the stage's frame
// event, drawing.
class App {
 public:
  static constexpr double FRAME = 1.0 / 60;
  static constexpr int MIN_WIDTH = 240, MIN_HEIGHT = 400;  // the smallest window, in points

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
  bool headless() const { return config_.headless; }

  // Advances time by dt, ticks the stage and draws (and shows) the frame;
  // false when nothing on screen changed, so nothing was drawn.
  bool frame(double dt = FRAME);
  // Draws every frame even when nothing changed (tests compare the two).
  bool redrawEveryFrame = false;
  // The pixels of the last drawn frame.
  BitmapPtr screenshot();

  // The windowed loop: real time at the display's refresh, until quit.
  void runWindowed();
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
  // A borderless window over the whole desktop, or back (F11, Alt+Enter).
  void toggleFullscreen();
  bool fullscreen() const { return fullscreen_; }
  SDL_Window* window() const { return window_; }  // null headless

  // A task run on every turn of the windowed loop, in the background too
  // (services that keep their own time); it is told whether the game is active.
  void everyLoop(std::function<void(bool active)> task) { loopTasks_.push_back(std::move(task)); }

  // The back key: a key-down nobody prevented ends the application, as on Android.
  void pressBack();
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

  // Opens a web page in the system browser (never through a shell).
  static bool openUrl(const std::string& url);

 private:
  void padKey(int code, bool down);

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
  double pixelsPerPointX_ = 1, pixelsPerPointY_ = 1;
  int64_t frames_ = 0;
  std::vector<std::function<void(bool)>> loopTasks_;
  GamePads pads_;
};
