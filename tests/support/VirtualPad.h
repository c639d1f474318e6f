#pragma once

#include <SDL.h>

#include <functional>

// A game controller of the test's own: SDL's virtual joystick, declared a
// game controller, so SDL maps it as it maps a real one (its button k is
// SDL's controller button k, its axis k the controller axis k). It arrives,
// and leaves, through SDL's events, as a plugged controller does; pump()
// hands the events to whoever takes them.
class VirtualPad {
 public:
  // Plugged in at once, unless told otherwise (before SDL's controllers start).
  explicit VirtualPad(bool plugged = true) {
    if (plugged) attach();
  }
  ~VirtualPad() { detach(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  void attach() {
    if (joystick_) return;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Ondrix test pad";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) joystick_ = SDL_JoystickOpen(index);
  }

  // Unplugged: SDL lets go of what was held and says the controller left.
  void detach() {
    if (!joystick_) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int k = 0; k < SDL_NumJoysticks(); ++k)
      if (SDL_JoystickGetDeviceInstanceID(k) == id) SDL_JoystickDetachVirtual(k);
  }

  bool attached() const { return joystick_ != nullptr; }

  // What the controller holds from now on; SDL reads it at the next pump.
  void hold(SDL_GameControllerButton button, bool down) {
    if (joystick_) SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
  }
  void stick(int x, int y) {
    if (!joystick_) return;
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
  }

  // Every pending SDL event, to the taker.
  static void pump(const std::function<void(const SDL_Event&)>& take) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) take(e);
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
};
