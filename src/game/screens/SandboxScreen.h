#pragma once

#include <memory>

#include "game/tilemap/BoardHost.h"
#include "mavik/core/MvkScreen.h"

class GameMap;
class MvkText;

// A plain screen that plays one level's board, for level design and
// play-testing: the board, its score against the objective, R to start the
// level again, S to shuffle. It is a tool, not the game screen.
class SandboxScreen : public MvkScreen, public BoardHost {
 public:
  explicit SandboxScreen(int level);

  int currentScore() const override { return score_; }
  void setCurrentScore(int score) override;
  int scoreObjective() const override { return objective_; }
  void endGame() override;
  void enableShuffleButton() override { shuffleReady_ = true; }

  void initialize() override;
  void dispose() override;

  const std::shared_ptr<GameMap>& board() const { return board_; }
  bool ended() const { return ended_; }

  std::string typeName() const override { return "SandboxScreen"; }

 private:
  void showScore();
  void onKey(int keyCode);

  int level_;
  int score_ = 0, objective_ = 0;
  bool ended_ = false, shuffleReady_ = true;
  std::shared_ptr<GameMap> board_;
  std::shared_ptr<MvkText> readout_, help_;
  std::shared_ptr<BitmapNode> background_;
  ListenerId keyListener_ = 0;
};
