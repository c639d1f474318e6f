#pragma once

#include <memory>
#include <string>

#include "game/hud/TextNotice.h"
#include "platform/services/Share.h"

// Where a shared picture went, as a player names the place ("Picture saved
// in" over "~/Pictures/ondrix-share-1.png"), or that it could not be saved.
class ShareNotice : public TextNotice {
 public:
  explicit ShareNotice(const ShareOutcome& outcome);

  // A path as a player knows it: the home folder written "~".
  static std::string playersName(const std::string& path, const std::string& home);

  std::string typeName() const override { return "ShareNotice"; }
};
