/*
 * Decides by the window's subsystem: on X11 a live window manager must have announced itself, an
 * unknown subsystem counts as unmanaged, and the others as managed.
 */
#include "platform/app/WindowManager.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The window a window property names, or None.
Window namedWindow(Display* display, Window of, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window named = None;
  if (XGetWindowProperty(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1)
    named = *reinterpret_cast<Window*>(data);
  if (data) XFree(data);
  return named;
}

bool advertised(Display* display) {
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  // True asks for an existing atom only: None means no client has named it yet, so no manager can
  // have set the property.
  if (check == None) return false;
  Window wm = namedWindow(display, DefaultRootWindow(display), check);
  // A manager that died leaves the root's property naming a window gone.
  XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  bool alive = wm != None && namedWindow(display, wm, check) == wm;
  // X errors arrive late: the sync brings them in while the silent handler is still set, since the
  // default one would end the program.
  XSync(display, False);
  XSetErrorHandler(before);
  return alive;
}
#endif

}  // namespace

bool WindowManager::manages(SDL_Window* window) {
  if (!window) return false;
  SDL_SysWMinfo info;
  // SDL checks this version before it fills info, so it must be set first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return false;  // dummy, offscreen
  switch (info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWM_X11:
      return advertised(info.info.x11.display);
#endif
    case SDL_SYSWM_UNKNOWN:
      return false;
    default:
      return true;
  }
}
