#pragma once

#include <memory>
#include <string>

#include "game/hud/SmallMessage.h"

// A title over a message on the message plate drawn to the texts' size:
// read whole at any length. The message wraps where the line ends and
// shrinks to stay within three lines. Passive: it takes no touches.
class TextNotice : public SmallMessage {
 public:
  static constexpr double MAX_WIDTH = 440;  // points, the plate at its widest
  static constexpr double TITLE_SIZE = 16, MESSAGE_SIZE = 24, LEAST_SIZE = 14;
  static constexpr int MAX_LINES = 3;  // of the message, before it shrinks

  // breakAnywhere: the message (a path) may break after any character,
  // never with a hyphen it does not have.
  TextNotice(const std::string& title, const std::string& message, bool breakAnywhere = false);

  // Shows a notice centred over everything on the stage (and over a screen
  // that opens meanwhile) for `seconds`, then takes it away; none without
  // a stage.
  static void showOnStage(const std::string& title, const std::string& message, double seconds,
                          bool breakAnywhere = false);
};
