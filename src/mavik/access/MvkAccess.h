#pragma once

#include <functional>
#include <string>

#include "platform/access/AccessItem.h"
#include "platform/display/Node.h"

class AtspiBridge;
class Stage;

// The accessible tree, as the keyboard's focus sees the game: one frame,
// then the topmost popup as a dialog holding its texts, or the screen; in
// it every focus stop, a button or a grid area (a table of its places).
// A screen reader names and presses what the focus can reach, and hears
// the focus move and what the game announces.
class MvkAccess {
 public:
  // The frame's name (the game's title).
  static inline std::string title;
  // The game's name for a stop ("Play level 6"); "" lets the stop's own
  // label (a button's text) name it.
  static inline std::function<std::string(const Node&)> namer;

  // Serves the stage through the bridge, telling what changed every frame.
  static void install(Stage& stage, AtspiBridge& bridge);
  static void uninstall();
  // A screen reader listens: only then is there something to describe.
  static bool active();
  // Said at once by the screen reader; nothing without one.
  static void announce(const std::string& text);

  // The tree now (also without a bus, for tests).
  static AccessSnapshot snapshot();
  static AccessSource& source();
};
