#include "platform/app/GamePads.h"

#include <cstdlib>

#include "platform/display/Event.h"

GamePads::GamePads(std::function<void(int code, bool down)> key, std::function<bool()> active)
    : key_(std::move(key)), active_(std::move(active)) {}

GamePads::~GamePads() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
  pads_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool GamePads::start() {
  if (started_) return true;
  // A window in the background hears no controller: SDL's rule, and ours below.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // Those plugged in already arrive as SDL_CONTROLLERDEVICEADDED events too.
  return started_;
}

namespace {

// Each button the game uses: SDL's, ours, the key it is, the script's name.
struct Binding {
  SDL_GameControllerButton sdl;
  GamePads::Button button;
  int key;
  const char* name;
};
constexpr Binding BINDINGS[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, GamePads::Button::Up, KEY_UP, "up"},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, GamePads::Button::Down, KEY_DOWN, "down"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, GamePads::Button::Left, KEY_LEFT, "left"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, GamePads::Button::Right, KEY_RIGHT, "right"},
    {SDL_CONTROLLER_BUTTON_A, GamePads::Button::A, KEY_ENTER, "a"},
    {SDL_CONTROLLER_BUTTON_B, GamePads::Button::B, KEY_ESCAPE, "b"},
    {SDL_CONTROLLER_BUTTON_START, GamePads::Button::Start, KEY_PAUSE, "start"},
};

}  // namespace

int GamePads::keyOf(Button button) {
  for (const Binding& b : BINDINGS)
    if (b.button == button) return b.key;
  return 0;
}

std::optional<GamePads::Button> GamePads::fromName(const std::string& name) {
  for (const Binding& b : BINDINGS)
    if (name == b.name) return b.button;
  return std::nullopt;
}

void GamePads::send(int code, bool down) {
  if (active_ && !active_()) return;
  if (key_) key_(code, down);
}

void GamePads::press(Button button) {
  send(keyOf(button), true);
  send(keyOf(button), false);
}

void GamePads::open(int deviceIndex) {
  // A controller told of twice (present at start and plugged in) is opened once.
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0 || pads_.count(id)) return;
  if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex))
    pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))] = Pad{controller};
}

void GamePads::close(SDL_JoystickID id) {
  auto it = pads_.find(id);
  if (it == pads_.end()) return;
  SDL_GameControllerClose(it->second.controller);
  pads_.erase(it);
}

void GamePads::moveStick(Pad& pad, SDL_GameControllerAxis axis, int value) {
  (axis == SDL_CONTROLLER_AXIS_LEFTX ? pad.x : pad.y) = value;
  int ax = std::abs(pad.x), ay = std::abs(pad.y);
  if (ax <= STICK_DEAD_ZONE && ay <= STICK_DEAD_ZONE) {
    pad.resting = true;
    return;
  }
  if (!pad.resting || (ax < STICK_STEP && ay < STICK_STEP)) return;
  // One step the way it leans most; the next once it has come back to rest.
  // In the background the step is spent too, so coming back moves nothing.
  pad.resting = false;
  if (ax >= ay)
    press(pad.x > 0 ? Button::Right : Button::Left);
  else
    press(pad.y > 0 ? Button::Down : Button::Up);
}

bool GamePads::handleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      open(e.cdevice.which);  // a device index
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      close(e.cdevice.which);  // an instance id
      return true;
    case SDL_CONTROLLERDEVICEREMAPPED:
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (!pads_.count(e.cbutton.which)) return true;
      // The buttons the game has no use for (X, Y, the shoulders) are no keys.
      for (const Binding& b : BINDINGS)
        if (b.sdl == e.cbutton.button) send(b.key, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      auto it = pads_.find(e.caxis.which);
      auto axis = static_cast<SDL_GameControllerAxis>(e.caxis.axis);
      if (it != pads_.end() &&
          (axis == SDL_CONTROLLER_AXIS_LEFTX || axis == SDL_CONTROLLER_AXIS_LEFTY))
        moveStick(it->second, axis, e.caxis.value);
      return true;
    }
    default:
      return false;
  }
}
