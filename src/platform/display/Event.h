#pragma once

#include <cstdint>
#include <functional>

class Node;

enum class EventType {
  Press,    // a finger or the mouse button goes down on a node
  Release,  // goes up
  Move,     // moves (reported to the node under it, and on up to the stage)
  Click,    // press and release on the same node
  Wheel,    // the mouse wheel turns over a node (bubbles like a press)
  Over,     // the pointer enters a node
  Out,      // leaves it
  AddedToStage,
  RemovedFromStage,
  KeyDown,
  KeyUp,
  EnterFrame,  // once per frame, on the stage
  Activate,    // the application returns to the foreground (stage)
  Deactivate,  // leaves it (stage)
  Focus,       // the keyboard's focus moves onto a node (bubbles like a press)
  Resize,      // the device screen changed size (stage)
  Cancel,      // the system took the pointer back (the stage's input tap only:
               // listeners hear a Release outside the stage)
};

// The back key: the phone's back button.
inline constexpr int KEY_BACK = 16777238;
// Escape, and a controller's B: the popup on top closes; with none, the back key's path.
inline constexpr int KEY_ESCAPE = 27;
// The keys that drive the game without a pointer: SDL's key codes.
inline constexpr int KEY_TAB = 9;
inline constexpr int KEY_ENTER = 13;
inline constexpr int KEY_SPACE = 32;
inline constexpr int KEY_RIGHT = 0x4000004F;
inline constexpr int KEY_LEFT = 0x40000050;
inline constexpr int KEY_DOWN = 0x40000051;
inline constexpr int KEY_UP = 0x40000052;
// The pause key: a controller's Start, the keyboard's Pause.
inline constexpr int KEY_PAUSE = 0x40000048;
// The help key: F1 opens how to play.
inline constexpr int KEY_HELP = 0x4000003A;

struct Event {
  EventType type;
  Node* target = nullptr;         // the node the event happened on
  Node* currentTarget = nullptr;  // the node whose listeners run now
  double stageX = 0, stageY = 0;  // pointer in stage pixels
  double localX = 0, localY = 0;  // pointer in currentTarget's coordinates
  int keyCode = 0;
  bool shiftKey = false;          // a key pressed with Shift held
  double wheelX = 0, wheelY = 0;  // notches: x > 0 to the right, y > 0 away from the user

  void stopPropagation() { propagationStopped = true; }
  void stopImmediatePropagation() { propagationStopped = immediateStopped = true; }
  void preventDefault() { defaultPrevented = true; }

  bool propagationStopped = false;
  bool immediateStopped = false;
  bool defaultPrevented = false;
};

using Listener = std::function<void(Event&)>;
using ListenerId = uint64_t;
