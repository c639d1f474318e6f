#pragma once

#include <memory>

#include "mavik/interfaces/IDisposable.h"
#include "platform/display/Node.h"

class MvkText;

// The level label of the game screen: "Level 4" on the score panel's plate.
class Progression : public Node, public IDisposable {
 public:
  explicit Progression(int levelNumber);

  int levelNumber() const { return levelNumber_; }
  // A number the caller may keep here; it is not shown.
  int value() const { return value_; }
  void setValue(int v);
  const std::shared_ptr<MvkText>& label() const { return label_; }

  void dispose() override;

  std::string typeName() const override { return "Progression"; }

 private:
  void draw();

  int levelNumber_;
  int value_ = 0;
  std::shared_ptr<MvkText> label_;
};
