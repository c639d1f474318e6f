#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/services/AdService.h"

// An honest local stand-in for an ad network (--ads simulated): a video is
// ready LOAD_SECONDS after it is asked for, and showing it hands the screen
// to the presenter, which reports whether the player watched it to the end.
// A watched video earns its reward through the video's reward report, the
// path a real network uses. Nothing is fetched or sent.
class SimulatedAdService : public AdService {
 public:
  static constexpr double LOAD_SECONDS = 1;
  static constexpr const char* NETWORK = "admob";

  using Finished = std::function<void(bool watched)>;
  // Shows the stand-in advertisement and calls finished once, when it closes.
  using Presenter = std::function<void(Finished finished)>;

  explicit SimulatedAdService(Presenter presenter) : presenter_(std::move(presenter)) {}

  bool supportsNetwork(const std::string& network) const override { return network == NETWORK; }
  bool runsOnAndroid() const override { return false; }
  bool initialize(const std::string& network, const std::string&) override {
    return supportsNetwork(network);
  }
  bool supportsRewarded() const override { return true; }
  std::shared_ptr<RewardedVideo> createRewarded(const std::string& adUnitId) override;

 private:
  Presenter presenter_;
};
