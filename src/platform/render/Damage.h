#pragma once

#include <SDL.h>

#include <vector>

// The part of the output a frame must draw again: rectangles of output
// pixels, made disjoint (a quad drawn once in each rectangle it meets is
// drawn once at every pixel), and merged while they are few and close, so
// a frame pays for few clip changes.
class Damage {
 public:
  explicit Damage(SDL_Rect output = {}) : output_(output) {}

  void reset(SDL_Rect output);
  // Adds a rectangle (cut to the output; an empty one is nothing).
  void add(const SDL_Rect& r);
  void addWhole() { add(output_); }
  bool empty() const { return rects_.empty(); }
  // Disjoint rectangles within the output; past MAX_RECTS of them, or past
  // WHOLE_SHARE of the output, one rectangle holding them all.
  const std::vector<SDL_Rect>& rects() const { return rects_; }
  long long area() const;

  static constexpr size_t MAX_RECTS = 16;
  static constexpr double WHOLE_SHARE = 0.6;
  // Rectangles this close (pixels) are merged: a clip change costs more than the gap.
  static constexpr int NEAR = 16;

 private:
  void limit();

  SDL_Rect output_;
  std::vector<SDL_Rect> rects_;
};
