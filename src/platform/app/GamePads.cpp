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

int GamePads::keyOf(Button button) {
  switch (button) {
    case Button::Up:
      return KEY_UP;
    case Button::Down:
      return KEY_DOWN;
    case Button::Left:
      return KEY_LEFT;
    case Button::Right:
      return KEY_RIGHT;
    case Button::A:
      return KEY_ENTER;
    case Button::B:
      return KEY_BACK;
    case Button::Start:
      return KEY_PAUSE;
  }
  return 0;
}

std::optional<GamePads::Button> GamePads::fromName(const std::string& name) {
  static const std::map<std::string, Button> names = {
      {"up", Button::Up}, {"down", Button::Down}, {"left", Button::Left},  {"right", Button::Right},
      {"a", Button::A},   {"b", Button::B},       {"start", Button::Start}};
  auto it = names.find(name);
  if (it == names.end()) return std::nullopt;
  return it->second;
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
    case SDL_CONTROLLERBUTTONUP: {
      if (!pads_.count(e.cbutton.which)) return true;
      bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      std::optional<Button> button;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
          button = Button::Up;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
          button = Button::Down;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
          button = Button::Left;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
          button = Button::Right;
          break;
        case SDL_CONTROLLER_BUTTON_A:
          button = Button::A;
          break;
        case SDL_CONTROLLER_BUTTON_B:
          button = Button::B;
          break;
        case SDL_CONTROLLER_BUTTON_START:
          button = Button::Start;
          break;
        default:
          break;
      }
      if (button) send(keyOf(*button), down);
      return true;
    }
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
