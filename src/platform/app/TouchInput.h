#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/display/Stage.h"

// Fingers on a touch screen as the game's one pointer. The first finger down
// plays as the mouse does (it comes over the point, presses, drags, lifts);
// any other finger while it is down is ignored from its touch to its lift.
// A finger the system took away is cancelled: when the game has left the
// foreground while it was down and it then lifts without having moved (what
// SDL reports of a touch a system gesture ended), its press ends as a
// release outside the stage does, on no node and with no click. Places in
// stage pixels.
class TouchInput {
 public:
  explicit TouchInput(Stage& stage);
  ~TouchInput();
  TouchInput(const TouchInput&) = delete;
  TouchInput& operator=(const TouchInput&) = delete;

  void down(int64_t finger, double px, double py);
  void move(int64_t finger, double px, double py);
  void up(int64_t finger, double px, double py);

 private:
  Stage* stage() const;

  std::weak_ptr<Node> stage_;
  ListenerId deactivate_ = 0;
  std::optional<int64_t> finger_;
  double lastX_ = 0, lastY_ = 0;
  bool interrupted_ = false;  // the game left the foreground since the finger last moved
};
