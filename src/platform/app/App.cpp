#include "platform/app/App.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/Memory.h"
#include "platform/app/StopSignals.h"
#include "platform/app/TouchInput.h"
#include "platform/app/WindowManager.h"
#include "platform/display/Event.h"
#include "platform/time/FrameClock.h"

namespace {
App* running = nullptr;  // the one App alive, for requestQuit
// A tick is owed a microsecond early: sums of periods never quite reach a
// whole tick, and a wait shorter than that would not move a clock.
constexpr double SLACK = 1e-6;
}  // namespace

void App::requestQuit() {
  if (running) running->quit();
}

bool App::quitRequested() const { return quit_ || StopSignals::received() != 0; }

Renderer* App::runningRenderer() { return running ? running->renderer_.get() : nullptr; }

App::App(const AppConfig& config)
    : config_(config),
      pads_([this](int code, bool down) { padKey(code, down); },
            [this] { return stage_->active(); }) {
  running = this;
  stage_ = Stage::create(config.device);
  touch_ = std::make_unique<TouchInput>(*stage_);
  // Back from the background the loop starts afresh: the time away is not owed.
  stage_->on(EventType::Activate, [this](Event&) {
    owed_ = FRAME / 2;
    lastTurn_ = -1;
  });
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
  pads_.start();  // none to be had is no controller, not a failure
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
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
  Placement at = placeWindow(usable, w, h, config.fillPortraitScreen);
  Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (at.maximised) flags |= SDL_WINDOW_MAXIMIZED;
  window_ = SDL_CreateWindow(config.title.c_str(), at.x, at.y, at.width, at.height, flags);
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

App::Placement App::placeWindow(SDL_Rect usable, int width, int height, bool fillPortrait) {
  if (fillPortrait && usable.h > usable.w && usable.w > 0) {
    return {usable.x, usable.y, std::max(usable.w, int(MIN_WIDTH)),
            std::max(usable.h, int(MIN_HEIGHT)), true};
  }
  if (usable.w <= 0 || usable.h <= 0)
    return {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), width, height, false};
  // Larger than the screen, it starts at its top left corner rather than off it.
  return {usable.x + std::max(0, (usable.w - width) / 2),
          usable.y + std::max(0, (usable.h - height) / 2), width, height, false};
}

void App::syncSize() {
  WindowSize size = windowSize();
  // Without a window manager nothing holds the window to its least size: we do.
  if (window_ && !fullscreen_ && (size.pointWidth < MIN_WIDTH || size.pointHeight < MIN_HEIGHT)) {
    SDL_SetWindowSize(window_, std::max(size.pointWidth, MIN_WIDTH),
                      std::max(size.pointHeight, MIN_HEIGHT));
    size = windowSize();
  }
  // Nor to its largest, past which no recording of it could be replayed.
  if (size.pixelWidth > MAX_SIDE || size.pixelHeight > MAX_SIDE) {
    auto held = [](int points, int pixels) {
      return pixels > MAX_SIDE ? std::max(1, int(int64_t(points) * MAX_SIDE / pixels)) : points;
    };
    int pointW = held(size.pointWidth, size.pixelWidth);
    int pointH = held(size.pointHeight, size.pixelHeight);
    if (window_) SDL_SetWindowSize(window_, pointW, pointH);
    WindowSize now = window_ ? windowSize() : size;
    size = {std::min(now.pointWidth, pointW), std::min(now.pointHeight, pointH),
            std::min(now.pixelWidth, int(MAX_SIDE)), std::min(now.pixelHeight, int(MAX_SIDE))};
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

bool App::setIcon(const Bitmap& picture) {
  if (!window_) return false;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, picture.width(), picture.height(), 32,
                                                     SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return false;
  // SDL takes straight colours; the bitmap holds them premultiplied.
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
    for (int x = 0; x < picture.width(); ++x) row[x] = picture.straightPixel(x, y);
  }
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
  return true;
}

void App::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  if (window_) {
    if (fullscreen_) managed_ = WindowManager::manages(window_);
    if (managed_) {
      // The window manager's full screen (_NET_WM_STATE_FULLSCREEN): it
      // takes the border away and gives back the window's size and place.
      // Moving the window ourselves there would place the frame, not the game.
      SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    } else {
      ownFullscreen();
    }
    // The size event that follows is taken too; a driver that sends none is covered here.
  }
  syncSize();
}

void App::ownFullscreen() {
  // With no window manager (a bare X server) nobody acts on a full-screen
  // request, yet SDL would report the desktop's size from then on and the
  // game lay itself out for a window it does not have: the window is made
  // borderless and as large as its display, then given back its border,
  // size and place.
  if (fullscreen_) {
    windowedMaximized_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
    if (windowedMaximized_) SDL_RestoreWindow(window_);
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_Rect display;
    int index = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetDisplayBounds(index, &display) != 0) display = windowed_;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
  } else {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    if (windowedMaximized_) SDL_MaximizeWindow(window_);
  }
}

App::~App() {
  if (running == this) running = nullptr;
  Memory::offReclaim(this);
  renderer_.reset();
  touch_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void App::tick() {
  FrameClock::main().advance(FRAME);
  stage_->enterFrame();
}

bool App::render() {
  if (!renderer_) return false;
  if (redrawEveryFrame) renderer_->invalidate();
  // A frame that changes nothing on screen is neither drawn nor shown.
  return renderer_->renderFrame(*stage_);
}

bool App::draw() {
  bool drawn = render();
  if (drawn && window_) renderer_->present();
  return drawn;
}

bool App::frame() {
  tick();
  return draw();
}

BitmapPtr App::screenshot() {
  if (!renderer_) return nullptr;
  // A window's back buffer is undefined after presenting: draw again to read it.
  if (window_) {
    renderer_->invalidate();
    renderer_->renderFrame(*stage_);
  }
  BitmapPtr shot = renderer_->readOutput();
  // A screen shows no transparency. Blending leaves the output's alpha a
  // level or two under opaque in places, and read as premultiplied pixels
  // those would hold colour above their alpha (which a PNG writer turns
  // into garbage): the colours are what the screen shows, at full opacity.
  if (shot) {
    uint32_t* px = shot->data();
    for (size_t i = 0, n = size_t(shot->width()) * shot->height(); i < n; ++i) px[i] |= 0xFF000000u;
    shot->markChanged();
  }
  return shot;
}

namespace {
// The keys that, when no listener takes them, end the application (as the
// back key does on Android).
bool leaves(int code) { return code == KEY_BACK || code == KEY_ESCAPE; }
}  // namespace

void App::pressBack() { pressKey(KEY_BACK); }

bool App::keyDown(int code, bool shift) {
  bool prevented = stage_->keyDown(code, shift);
  if (leaves(code) && !prevented) quit();
  return prevented;
}

void App::pressKey(int code, bool shift) {
  keyDown(code, shift);
  stage_->keyUp(code, shift);
}

// A controller's button is a key, down and up as a keyboard's would be.
void App::padKey(int code, bool down) {
  if (!down) {
    stage_->keyUp(code);
  } else if (!stage_->keyDown(code) && leaves(code)) {
    quit();
  }
}

static_assert(KEY_PAUSE == SDLK_PAUSE && KEY_ESCAPE == SDLK_ESCAPE && KEY_HELP == SDLK_F1);
static_assert(KEY_TAB == SDLK_TAB && KEY_ENTER == SDLK_RETURN && KEY_SPACE == SDLK_SPACE);
static_assert(KEY_LEFT == SDLK_LEFT && KEY_RIGHT == SDLK_RIGHT && KEY_UP == SDLK_UP &&
              KEY_DOWN == SDLK_DOWN);

void App::handleEvent(const SDL_Event& e) {
  int w = stage_->stageWidth(), h = stage_->stageHeight();
  double kx = pixelsPerPointX_, ky = pixelsPerPointY_;
  if (pads_.handleEvent(e)) return;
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
    // A finger's place is a fraction of the window: the stage's pixels follow.
    case SDL_FINGERDOWN:
      touch_->down(e.tfinger.fingerId, e.tfinger.x * w, e.tfinger.y * h);
      break;
    case SDL_FINGERUP:
      touch_->up(e.tfinger.fingerId, e.tfinger.x * w, e.tfinger.y * h);
      break;
    case SDL_FINGERMOTION:
      touch_->move(e.tfinger.fingerId, e.tfinger.x * w, e.tfinger.y * h);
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
      int code = sc == SDL_SCANCODE_AC_BACK  ? KEY_BACK
                 : sc == SDL_SCANCODE_ESCAPE ? KEY_ESCAPE
                                             : static_cast<int>(e.key.keysym.sym);
      if (code == SDLK_KP_ENTER) code = KEY_ENTER;
      bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
      if (e.type == SDL_KEYUP)
        stage_->keyUp(code, shift);
      else if (!e.key.repeat)
        keyDown(code, shift);
      break;
    }
    default:
      break;
  }
}

void App::setDisplayTiming(std::unique_ptr<DisplayTiming> timing) {
  timing_ = std::move(timing);
  paced_ = timing_ != nullptr;
  lastTurn_ = -1;
}

DisplayTiming& App::timing() {
  if (!timing_) timing_ = DisplayTiming::real();
  return *timing_;
}

bool App::takeEvents() {
  if (!sdlVideo_) return false;
  bool any = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    handleEvent(e);
    any = true;
  }
  return any;
}

int App::turn(int most) {
  DisplayTiming& clock = timing();
  double now = clock.now();
  // A stall (a dragged window, a debugger) runs a few ticks, never a fast-forward.
  if (lastTurn_ >= 0) owed_ += std::clamp(now - lastTurn_, 0.0, creditMost_);
  lastTurn_ = now;
  creditMost_ = MAX_STALL;
  // In the background the game stands still; back, it starts afresh.
  if (!stage_->active()) owed_ = FRAME / 2;
  int due = stage_->active() ? std::min(most, static_cast<int>((owed_ + SLACK) / FRAME)) : 0;
  int ran = 0;
  auto runTick = [&] {
    tick();
    owed_ -= FRAME;
    ++ran;
  };
  // Input that came while these ticks fell due goes before the last of them.
  while (ran + 1 < due && !quitRequested()) runTick();
  if (takeEvents()) {
    busy_ = true;
    cadence_ = 1;  // what the input changes shows at the next tick
  }
  for (auto& task : loopTasks_) task(stage_->active());
  if (ran < due && stage_->active() && !quitRequested()) runTick();
  if (quitRequested()) return ran;
  // A turn that ran no tick draws nothing: the picture is the last tick's.
  if (ran > 0) {
    bool drawn = render();
    // The display's refresh paces a drawn frame (a simulated one headless too).
    if (drawn) clock.present(*renderer_);
    busy_ = drawn || stage_->nextFrameRequested();
    // A change drawn that nobody asked for may go on at the next tick.
    cadence_ = std::max(1, stage_->frameWantedWithin());
  }
  // What the next turn may credit: the wait planned, this turn's own work
  // (a slow frame: up to MAX_STALL of it), and a stall of MAX_STALL more.
  double wait = untilNextTurn();
  creditMost_ = std::max(wait, 0.0) + std::min(clock.now() - now, MAX_STALL) + MAX_STALL;
  if (wait > 0) clock.waitForInput(wait);
  return ran;
}

double App::untilNextTurn() {
  if (!stage_->active()) return REST_MOST;  // the loop's tasks keep their time
  double owed = owed_ + (lastTurn_ < 0 ? 0 : std::max(0.0, timing_->now() - lastTurn_));
  double nextTick = FRAME - owed;
  if (nextTick <= SLACK) return 0;
  if (busy_ && cadence_ <= 1) return nextTick;
  // At rest: until the tick that brings the next timer or tween; with only
  // a decoration moving, until its next picture if that comes first. The
  // ticks in between still run, all at once when the loop wakes: the game
  // keeps real time and every tick, it only draws and wakes less.
  FrameClock& game = FrameClock::main();
  double ticks = std::max(1.0, std::ceil((game.nextChange() - game.now()) / FRAME - 1e-9));
  if (busy_) return std::min(ticks, double(cadence_)) * FRAME - owed;
  return std::min(REST_MOST, ticks * FRAME - owed);
}

void App::runTicks(int n) {
  for (int done = 0; done < n && !quitRequested();) {
    if (paced_ && stage_->active()) {
      done += turn(n - done);
    } else {
      tick();
      ++done;
      // Headless, a frame nobody sees is not drawn: a run of ticks draws its
      // last, which shows all they changed.
      if (window_ || redrawEveryFrame || done == n || quitRequested()) draw();
    }
  }
}

void App::runWindowed() {
  while (!quitRequested()) turn();
}
