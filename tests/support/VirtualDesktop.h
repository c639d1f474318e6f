#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/Shell.h"

extern char** environ;

// An X server of the test's own (Xvfb) with a window manager (openbox) on
// it, both stopped at the end; and what an outside observer sees of a
// window there: its place on the root, its size, its full-screen state.
class VirtualDesktop {
 public:
  static constexpr int WIDTH = 1280, HEIGHT = 1024;

  // What is missing to run one, or empty.
  static std::string missing() {
    for (const char* tool : {"Xvfb", "openbox"})
      if (!Shell::onPath(tool)) return std::string(tool) + " is not installed";
    return "";
  }

  // Starts the server and waits for it to be ready (it writes its display
  // number when it is), then (withManager) the window manager, waiting until
  // it advertises itself on the root window. ready() is false when either failed.
  explicit VirtualDesktop(bool withManager) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    std::string screen = std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) + "x24";
    const char* xvfb[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                          screen.c_str(), "-nolisten",  "tcp",      nullptr};
    server_ = spawn(xvfb, -1);
    close(fds[1]);
    std::string number;
    for (;;) {
      char c;
      pollfd p{fds[0], POLLIN, 0};
      if (server_ <= 0 || ::poll(&p, 1, 30000) <= 0 || read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) return;
    XSelectInput(display_, root(), PropertyChangeMask);
    if (!withManager) {
      ready_ = true;
      return;
    }
    const char* openbox[] = {"openbox", nullptr};
    manager_ = spawn(openbox, 0);
    ready_ = manager_ > 0 && until([this] { return managerAdvertised(); });
    // Advertised, it may still be starting, and a window mapped then is
    // never managed: ready once it frames a window of ours, mapped afresh
    // after each look that finds it not framed yet (each look twice as
    // long as the last, so a slow machine is waited for too).
    if (ready_) {
      Window probe = XCreateSimpleWindow(display_, root(), 0, 0, 16, 16, 0, 0, 0);
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      ready_ = false;
      for (double look = 0.1; !ready_ && std::chrono::steady_clock::now() < deadline; look *= 2) {
        XMapWindow(display_, probe);
        ready_ = until([&] { return framed(probe); }, {}, look);
        if (!ready_) XUnmapWindow(display_, probe);
      }
      XDestroyWindow(display_, probe);
      XSync(display_, False);
    }
  }

  ~VirtualDesktop() {
    if (display_) XCloseDisplay(display_);
    stop(manager_);
    stop(server_);
  }
  VirtualDesktop(const VirtualDesktop&) = delete;
  VirtualDesktop& operator=(const VirtualDesktop&) = delete;

  bool ready() const { return ready_; }
  const std::string& name() const { return name_; }  // ":N", for DISPLAY

  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
  };
  // A window's inside (the game's pixels, no frame), placed on the root.
  Geometry geometry(Window w) {
    XWindowAttributes a;
    Window child;
    Geometry g;
    if (!XGetWindowAttributes(display_, w, &a)) return g;
    XTranslateCoordinates(display_, w, root(), 0, 0, &g.x, &g.y, &child);
    g.width = a.width, g.height = a.height;
    return g;
  }
  // Whether the window manager set the window's _NET_WM_STATE_FULLSCREEN.
  bool fullscreenState(Window w) {
    Atom state = XInternAtom(display_, "_NET_WM_STATE", False);
    Atom full = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    bool on = false;
    if (XGetWindowProperty(display_, w, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
      auto* atoms = reinterpret_cast<Atom*>(data);
      for (unsigned long k = 0; k < count; ++k) on = on || atoms[k] == full;
    }
    if (data) XFree(data);
    return on;
  }
  // A window's property of 32-bit items (Xlib hands them as longs).
  std::vector<unsigned long> property(Window w, const char* name, Atom type) {
    Atom atom = XInternAtom(display_, name, False), got;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display_, w, atom, 0, 1 << 20, False, type, &got, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
      auto* longs = reinterpret_cast<unsigned long*>(data);
      items.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return items;
  }
  // Whether the window is on screen.
  bool viewable(Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable;
  }
  // Whether the window manager framed the window (it sets _NET_FRAME_EXTENTS then).
  bool framed(Window w) {
    Atom extents = XInternAtom(display_, "_NET_FRAME_EXTENTS", False);
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, w, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                       &after, &data);
    if (data) XFree(data);
    return count == 4;
  }

  // Waits until done() holds, doing pump() between looks; each look waits
  // for news from this server (at most a moment, so a pump's work is seen).
  // False after `seconds`: the state never came.
  bool until(const std::function<bool()>& done, const std::function<void()>& pump = {},
             double seconds = 30) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      if (pump) pump();
      XSync(display_, False);
      while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
      }
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      ::poll(&p, 1, 10);
    }
  }

 private:
  Window root() const { return DefaultRootWindow(display_); }

  bool managerAdvertised() {
    Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, root(), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                       &after, &data);
    if (data) XFree(data);
    return count == 1;
  }

  // Starts a program on this server (DISPLAY set when display >= 0), its
  // output thrown away.
  pid_t spawn(const char* const* argv, int display) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
    if (display >= 0) env.push_back("DISPLAY=" + name_);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &quiet, nullptr, const_cast<char* const*>(argv), envp.data()) !=
        0)
      pid = -1;
    posix_spawn_file_actions_destroy(&quiet);
    return pid;
  }

  static void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int k = 0; k < 500; ++k) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  pid_t server_ = -1, manager_ = -1;
  std::string name_;
  Display* display_ = nullptr;
  bool ready_ = false;
};

inline std::ostream& operator<<(std::ostream& os, const VirtualDesktop::Geometry& g) {
  return os << g.width << "x" << g.height << " at (" << g.x << ", " << g.y << ")";
}
