#pragma once

#include <functional>
#include <memory>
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
  // For a display rebuilt at a new size: a new screen of the same kind that
  // comes back as this one is (its popups open, its values kept). Asked
  // while the old scale holds; the new screen builds at the new one when
  // attached. Null: this screen stays as it is.
  virtual std::shared_ptr<MvkScreen> rebuilt() { return nullptr; }
  // Nothing under way that a rebuild would cut short (a rule step waiting
  // on an animation); the rebuild waits for it however long it takes.
  virtual bool settled() const { return true; }
  // Empties the clip registry. An override frees its own children first and calls the base last.
  void dispose() override;

  std::string typeName() const override { return "MvkScreen"; }

 protected:
  void onAddedToStage() override;
  // Set by rebuilt(): brings the new screen back to the old one's state,
  // once, right after it is built.
  std::function<void()> restoreAfterBuild;

 private:
  bool initialized_ = false;
};
