#pragma once

#include <memory>
#include <string>

#include "game/hud/SmallMessage.h"
#include "platform/services/Share.h"

// Where a shared picture went, as a player names the place ("Picture saved
// in" over "~/Pictures/ondrix-share-1.png"), or that it could not be saved.
// Read whole at any length: the file wraps where the line ends and shrinks
// to stay within three lines, on the message plate drawn to the text's size.
// Passive: it takes no touches.
class ShareNotice : public SmallMessage {
 public:
  static constexpr double MAX_WIDTH = 440;  // points, the plate at its widest
  static constexpr double TITLE_SIZE = 16, MESSAGE_SIZE = 24, LEAST_SIZE = 14;
  static constexpr int MAX_LINES = 3;  // of the file, before it shrinks

  explicit ShareNotice(const ShareOutcome& outcome);

  // A path as a player knows it: the home folder written "~".
  static std::string playersName(const std::string& path, const std::string& home);

  std::string typeName() const override { return "ShareNotice"; }
};
