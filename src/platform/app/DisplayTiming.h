#pragma once

#include <cstdint>
#include <memory>

class Renderer;

// Where the windowed loop takes its "now" and its waits from: the real
// display (SDL's clock, the renderer's vsync, the event queue), or a
// simulated display of a given refresh rate, for tests and QA.
class DisplayTiming {
 public:
  virtual ~DisplayTiming() = default;

  // Seconds on a steady clock.
  virtual double now() = 0;
  // Shows the frame just drawn; a display that paces returns at its next refresh.
  virtual void present(Renderer& renderer) = 0;
  // Waits up to seconds, back at once when input waits in SDL's queue.
  virtual void waitForInput(double seconds) = 0;

  static std::unique_ptr<DisplayTiming> real();
  // A display refreshing hz times a second, each period off by up to
  // ±jitter of itself (0 to 0.5), drawn from seed. In virtual time its clock
  // moves only as the loop waits, at once, with no input coming meanwhile
  // (a script's steps come between turns): a test runs as fast as it can.
  // Otherwise it keeps real time and sleeps to each refresh.
  static std::unique_ptr<DisplayTiming> simulated(double hz, double jitter, uint64_t seed,
                                                  bool virtualTime);
};
