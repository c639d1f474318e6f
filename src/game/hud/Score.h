#pragma once

#include <memory>

#include "mavik/interfaces/IDisposable.h"
#include "platform/display/Node.h"

class MvkBar;
class MvkText;

// The game screen's score panel: "SCORE", the score against the level's
// objective ("37/120") over a bar that fills toward the objective. The rest
// of the game asks it whether the objective is reached.
class Score : public Node, public IDisposable {
 public:
  Score(bool withBar, int scoreObjective);

  int value() const { return value_; }
  void setValue(int v);
  int scoreObjective() const { return objective_; }
  bool isObjectiveReached() const { return value_ >= objective_; }

  const std::shared_ptr<MvkText>& scoreText() const { return txtScore_; }
  const std::shared_ptr<MvkBar>& bar() const { return bar_; }

  void dispose() override;

  std::string typeName() const override { return "Score"; }

 private:
  int value_ = 0;
  int objective_;
  std::shared_ptr<MvkText> caption_, txtScore_;
  std::shared_ptr<MvkBar> bar_;
};
