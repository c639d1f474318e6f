#pragma once

#include <string>
#include <string_view>

#include "mavik/core/MvkAlign.h"
#include "mavik/interfaces/IDisposable.h"
#include "platform/display/Node.h"

// The base of every screen: centred on the device by its offsets, ticked
// while current, disposed and detached when the next screen comes.
class MvkScreen : public Node, public IDisposable, public MvkAlign {
 public:
  static constexpr std::string_view NONE = "none";

  double xOffset = 0, yOffset = 0;

  // Runs once, when the screen is first attached to the display root. A
  // screen that builds its content here calls the base first.
  virtual void initialize();
  // Places a child against the device screen's edges; margins in reference points.
  virtual void align(Node& node, std::string_view hAlign = CENTER, std::string_view vAlign = NONE,
                     double hMargin = 0, double vMargin = 0);
  // Advances the playing registered clips. An override calls the base first.
  virtual void update();
  virtual void unLoad();
  // Empties the clip registry. An override frees its own children first and calls the base last.
  void dispose() override;

  std::string typeName() const override { return "MvkScreen"; }

 protected:
  void onAddedToStage() override;

 private:
  bool initialized_ = false;
};
