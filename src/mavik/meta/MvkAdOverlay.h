#pragma once

#include <functional>
#include <memory>
#include <string>

#include "mavik/interfaces/IDisposable.h"
#include "platform/display/Node.h"
#include "platform/services/SimulatedAdService.h"

class MvkText;

// The simulated advertisement: covers the whole stage, says plainly what
// it is, counts SECONDS down and offers a close cross. Closing it early
// reports an unwatched video; at the end of the countdown it closes itself
// and reports a watched one.
class MvkAdOverlay : public Node, public IDisposable {
 public:
  static constexpr int SECONDS = 5;
  static inline const std::string LABEL = "Advertisement (simulated)";

  MvkAdOverlay(double stageWidth, double stageHeight, std::string font,
               SimulatedAdService::Finished finished);
  ~MvkAdOverlay() override;

  // What the simulated service shows: an overlay on top of MvkCore's stage.
  static SimulatedAdService::Presenter presenter(std::string font);

  int secondsLeft() const { return left_; }
  // Closes now, unwatched (the close cross).
  void close();
  void dispose() override;

  std::string typeName() const override { return "MvkAdOverlay"; }

 private:
  void tick();
  void finish(bool watched);

  std::shared_ptr<MvkText> label_, countdown_;
  std::shared_ptr<BitmapNode> cross_;
  SimulatedAdService::Finished finished_;
  double stageW_;
  int left_ = SECONDS;
  bool done_ = false;
};
