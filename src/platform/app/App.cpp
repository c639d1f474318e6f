#include "platform/app/App.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/Memory.h"
#include "platform/display/Event.h"
#include "platform/time/FrameClock.h"

namespace {
App* running = nullptr;  // the one App alive, for requestQuit
}

void App::requestQuit() {
  if (running) running->quit();
}

Renderer* App::runningRenderer() { return running ? running->renderer_.get() : nullptr; }

App::App(const AppConfig& config) : config_(config) {
  running = this;
  stage_ = Stage::create(config.device);
  // Pictures no longer on the stage keep no texture once memory is reclaimed.
  Memory::onReclaim(this, [this] {
    if (renderer_) renderer_->keepOnlyTexturesOf(*stage_);
  });
  int w = config.device.screenWidth, h = config.device.screenHeight;
  windowSize = [this] {
    const Device& d = stage_->device();
    WindowSize size{d.screenWidth, d.screenHeight, d.screenWidth, d.screenHeight};
    if (window_ && renderer_) {
      SDL_GetWindowSize(window_, &size.pointWidth, &size.pointHeight);
      SDL_GetRendererOutputSize(renderer_->sdl(), &size.pixelWidth, &size.pixelHeight);
    }
    return size;
  };
  if (config.headless) {
    // The software renderer on a surface needs no video subsystem at all.
    renderer_ = Renderer::createSoftware(w, h);
    if (!renderer_) error_ = std::string("cannot make the offscreen renderer: ") + SDL_GetError();
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error_ = std::string("cannot open the display: ") + SDL_GetError();
    return;
  }
  sdlVideo_ = true;
  // With no display SDL falls back to a driver that shows nothing; a window
  // there is a game nobody can see. Only an explicit choice of it is kept.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  bool invisible = driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"));
  if (invisible && !(asked && *asked)) {
    error_ = "cannot open the display: there is none (try --headless)";
    return;
  }
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  window_ =
      SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                       SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    return;
  }
  SDL_SetWindowMinimumSize(window_, MIN_WIDTH, MIN_HEIGHT);
  renderer_ = Renderer::createForWindow(window_);
  if (!renderer_) {
    error_ = std::string("cannot draw into the window: ") + SDL_GetError();
    return;
  }
  // On a high-density screen the device is the window's pixels, not its points.
  syncSize();
}

void App::syncSize() {
  WindowSize size = windowSize();
  // Without a window manager nothing holds the window to its least size: we do.
  if (window_ && !fullscreen_ && (size.pointWidth < MIN_WIDTH || size.pointHeight < MIN_HEIGHT)) {
    SDL_SetWindowSize(window_, std::max(size.pointWidth, MIN_WIDTH),
                      std::max(size.pointHeight, MIN_HEIGHT));
    size = windowSize();
  }
  int w = std::max(1, size.pixelWidth), h = std::max(1, size.pixelHeight);
  pixelsPerPointX_ = double(w) / std::max(1, size.pointWidth);
  pixelsPerPointY_ = double(h) / std::max(1, size.pointHeight);
  if (w == stage_->stageWidth() && h == stage_->stageHeight()) return;
  // An offscreen surface does not grow with the device: a new one does.
  if (!window_ && renderer_) renderer_ = Renderer::createSoftware(w, h);
  stage_->resize(w, h);
}

void App::resizeWindow(int width, int height) {
  if (window_) {
    SDL_SetWindowSize(window_, width, height);
  } else {
    windowSize = [width, height] { return WindowSize{width, height, width, height}; };
  }
  syncSize();
}

void App::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  if (window_) {
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // The size event that follows is taken too; a driver that sends none is covered here.
  }
  syncSize();
}

App::~App() {
  if (running == this) running = nullptr;
  Memory::offReclaim(this);
  renderer_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool App::frame(double dt) {
  FrameClock::main().advance(dt);
  stage_->enterFrame();
  if (!renderer_) return false;
  if (redrawEveryFrame) renderer_->invalidate();
  // A frame that changes nothing on screen is neither drawn nor shown.
  bool drawn = renderer_->renderFrame(*stage_);
  if (drawn && window_) renderer_->present();
  ++frames_;
  return drawn;
}

BitmapPtr App::screenshot() {
  if (!renderer_) return nullptr;
  // A window's back buffer is undefined after presenting: draw again to read it.
  if (window_) {
    renderer_->invalidate();
    renderer_->renderFrame(*stage_);
  }
  return renderer_->readOutput();
}

void App::pressBack() { pressKey(KEY_BACK); }

void App::pressKey(int code, bool shift) {
  bool prevented = stage_->keyDown(code, shift);
  stage_->keyUp(code, shift);
  if (code == KEY_BACK && !prevented) quit();
}

static_assert(KEY_TAB == SDLK_TAB && KEY_ENTER == SDLK_RETURN && KEY_SPACE == SDLK_SPACE);
static_assert(KEY_LEFT == SDLK_LEFT && KEY_RIGHT == SDLK_RIGHT && KEY_UP == SDLK_UP &&
              KEY_DOWN == SDLK_DOWN);

bool App::openUrl(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

void App::handleEvent(const SDL_Event& e) {
  int w = stage_->stageWidth(), h = stage_->stageHeight();
  double kx = pixelsPerPointX_, ky = pixelsPerPointY_;
  switch (e.type) {
    case SDL_QUIT:
      quit();
      break;
    case SDL_WINDOWEVENT:
      // On the desktop a minimised window, or one another window took the
      // keyboard from, is a game in the background.
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          stage_->setActive(false);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          stage_->setActive(true);
          if (renderer_) renderer_->invalidate();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          // Moved to a screen of another density, the same window has other pixels.
          syncSize();
          if (renderer_) renderer_->invalidate();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          // What the window showed is gone or out of place: draw it again.
          if (renderer_) renderer_->invalidate();
          break;
        default:
          break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      stage_->setActive(false);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      stage_->setActive(true);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        stage_->pointerDown(e.button.x * kx, e.button.y * ky);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        stage_->pointerUp(e.button.x * kx, e.button.y * ky);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        stage_->pointerMove(e.motion.x * kx, e.motion.y * ky);
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which != SDL_TOUCH_MOUSEID) {
        double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        stage_->wheel(e.wheel.mouseX * kx, e.wheel.mouseY * ky, flip * e.wheel.preciseX,
                      flip * e.wheel.preciseY);
      }
      break;
    case SDL_FINGERDOWN:
      stage_->pointerDown(e.tfinger.x * w, e.tfinger.y * h);
      break;
    case SDL_FINGERUP:
      stage_->pointerUp(e.tfinger.x * w, e.tfinger.y * h);
      break;
    case SDL_FINGERMOTION:
      stage_->pointerMove(e.tfinger.x * w, e.tfinger.y * h);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      SDL_Scancode sc = e.key.keysym.scancode;
      bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
      if (sc == SDL_SCANCODE_F11 || (alt && enter)) {
        // The window's own keys: the game never sees them.
        if (e.type == SDL_KEYDOWN && !e.key.repeat) toggleFullscreen();
        break;
      }
      bool back = sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_AC_BACK;
      int code = back ? KEY_BACK : static_cast<int>(e.key.keysym.sym);
      if (code == SDLK_KP_ENTER) code = KEY_ENTER;
      bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
      if (e.type == SDL_KEYUP) {
        stage_->keyUp(code, shift);
      } else if (!e.key.repeat) {
        bool prevented = stage_->keyDown(code, shift);
        if (back && !prevented) quit();
      }
      break;
    }
    default:
      break;
  }
}

void App::runWindowed() {
  Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  while (!quit_) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    if (quit_) break;
    for (auto& task : loopTasks_) task(stage_->active());
    Uint64 now = SDL_GetPerformanceCounter();
    // A stall (a dragged window, a debugger) does not fast-forward the game.
    double dt = std::min(double(now - last) / freq, 0.1);
    last = now;
    if (!stage_->active()) {
      SDL_Delay(50);
      continue;
    }
    bool shown = frame(dt);
    // Without a presented frame, or with a renderer that does not wait for
    // the display, nothing waits: sleep out the rest of the frame, waking for input.
    double spent = double(SDL_GetPerformanceCounter() - now) / freq;
    if ((!shown || !renderer_->vsync()) && spent < FRAME) {
      int ms = static_cast<int>((FRAME - spent) * 1000);
      if (ms > 0 && SDL_WaitEventTimeout(&e, ms)) handleEvent(e);
    }
  }
}
