/*
 * Plays out a rewarded video locally: load() starts a frame-clock timer, show() gives the
 * presenter a callback, and only a watched result reports the reward.
 */
#include "platform/services/SimulatedAdService.h"

#include "platform/time/FrameClock.h"

namespace {

class SimulatedVideo : public RewardedVideo, public std::enable_shared_from_this<SimulatedVideo> {
 public:
  explicit SimulatedVideo(SimulatedAdService::Presenter presenter)
      : presenter_(std::move(presenter)) {}

  void load() override {
    if (loading_ || loaded_) return;
    loading_ = true;
    // Weak, so a pending timer does not keep a dropped video alive.
    std::weak_ptr<SimulatedVideo> self = weak_from_this();
    FrameClock::main().later(
        SimulatedAdService::LOAD_SECONDS,
        [self] {
          auto v = self.lock();
          if (!v) return;
          v->loading_ = false;
          v->loaded_ = true;
          if (auto cb = v->onLoaded) cb();
        },
        nullptr, self);
  }
  bool isLoaded() const override { return loaded_; }
  void show() override {
    if (!loaded_) return;
    // Cleared before the presenter runs, so load() works again from inside it.
    loaded_ = false;  // a video is shown once
    std::weak_ptr<SimulatedVideo> self = weak_from_this();
    auto finished = [self](bool watched) {
      auto v = self.lock();
      if (!v || !watched) return;
      if (auto cb = v->onRewardEarned) cb("reward", 1);
    };
    if (presenter_)
      presenter_(finished);
    else
      finished(false);
  }

 private:
  SimulatedAdService::Presenter presenter_;
  bool loading_ = false, loaded_ = false;
};

}  // namespace

std::shared_ptr<RewardedVideo> SimulatedAdService::createRewarded(const std::string&) {
  // Shared ownership is required: without it weak_from_this() is empty, the timer's lock() fails
  // and loading_ stays true.
  return std::make_shared<SimulatedVideo>(presenter_);
}
