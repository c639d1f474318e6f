/*
 * Supplies the frame loop with its clock, its pacing and its waits, from the real machine or from
 * a simulated display whose refresh periods are seeded and jittered. In virtual time the simulated
 * clock is just a number that present and waitForInput push forward; otherwise it follows SDL's
 * performance counter and really sleeps.
 */
#include "platform/app/DisplayTiming.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/random/Random.h"
#include "platform/render/Renderer.h"

namespace {

double steadySeconds() {
  static const double frequency = double(SDL_GetPerformanceFrequency());
  return double(SDL_GetPerformanceCounter()) / frequency;
}

// Sleeps up to seconds in SDL's event wait, which returns as soon as an
// event is queued (it stays queued for the loop).
void sleepForInput(double seconds) {
  // Without the event subsystem no queued event could end the sleep early, so the time is slept
  // whole.
  if (!SDL_WasInit(SDL_INIT_EVENTS)) {
    SDL_Delay(static_cast<Uint32>(std::ceil(seconds * 1000)));
    return;
  }
  // Rounded up, so 0.4 ms waits 1 ms instead of spinning; never negative, since SDL takes -1 as
  // waiting without end.
  double ms = std::ceil(std::max(seconds, 0.0) * 1000);
  SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min(ms, double(INT_MAX))));
}

class RealDisplay : public DisplayTiming {
 public:
  double now() override { return steadySeconds(); }
  void present(Renderer& renderer) override { renderer.present(); }
  void waitForInput(double seconds) override { sleepForInput(seconds); }
};

class SimulatedDisplay : public DisplayTiming {
 public:
  SimulatedDisplay(double hz, double jitter, uint64_t seed, bool virtualTime)
      : period_(1 / hz), jitter_(jitter), random_(seed), virtual_(virtualTime) {
    now_ = virtual_ ? 0 : steadySeconds();
    refresh_ = now_ + nextPeriod();
  }

  double now() override { return virtual_ ? now_ : steadySeconds(); }

  void present(Renderer& renderer) override {
    renderer.present();
    // Refreshes already missed are skipped: at 50 Hz without jitter, a refresh due at 20 ms and a
    // frame ready at 25 ms show at 40 ms, and the next is due at 60.
    double t = now();
    while (refresh_ <= t) refresh_ += nextPeriod();
    if (virtual_)
      now_ = refresh_;
    else
      SDL_Delay(static_cast<Uint32>(std::ceil((refresh_ - t) * 1000)));
    refresh_ += nextPeriod();
  }

  void waitForInput(double seconds) override {
    // In virtual time input comes only between turns (a script's steps):
    // the wait passes whole, at once.
    if (virtual_)
      now_ += std::max(seconds, 0.0);
    else
      sleepForInput(seconds);
  }

 private:
  // With a jitter of 0.2, a draw of 0.75 gives 1.1 periods.
  double nextPeriod() { return period_ * (1 + jitter_ * (2 * random_.next() - 1)); }

  double period_, jitter_;
  Random random_;
  bool virtual_;
  double now_ = 0, refresh_ = 0;
};

}  // namespace

std::unique_ptr<DisplayTiming> DisplayTiming::real() { return std::make_unique<RealDisplay>(); }

std::unique_ptr<DisplayTiming> DisplayTiming::simulated(double hz, double jitter, uint64_t seed,
                                                        bool virtualTime) {
  return std::make_unique<SimulatedDisplay>(hz, jitter, seed, virtualTime);
}
