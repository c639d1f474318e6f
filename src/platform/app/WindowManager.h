#pragma once

#include <SDL.h>

// Whether someone manages the window: a window manager that carries out a
// full-screen request and gives the window back its size and place after it.
class WindowManager {
 public:
  // On X, a window manager that advertises itself (_NET_SUPPORTING_WM_CHECK
  // on the root window, naming a window that says the same); elsewhere
  // (Wayland, Windows, macOS) the system always does; never on SDL's dummy
  // or offscreen drivers.
  static bool manages(SDL_Window* window);
};
