#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/tilemap/BoardHost.h"
#include "mavik/core/MvkScreen.h"

class Bot;
class GameMap;
class MvkText;

// A plain screen that plays one level's board, for level design and
// play-testing: the board, its score against the objective, R to play the
// same game again, N a new one, S to shuffle. The board draws from its own
// random source seeded with seed, so a playtest's game comes again from its
// seed; with a bot named, the bot plays it, a move every BOT_PAUSE seconds
// once the board is at rest. It is a tool, not the game screen.
class SandboxScreen : public MvkScreen, public BoardHost {
 public:
  static constexpr double BOT_PAUSE = 0.45;

  // Without a seed the board draws from the game's one random source.
  explicit SandboxScreen(int level);
  SandboxScreen(int level, uint64_t seed, std::string bot = {});
  ~SandboxScreen() override;
  // A seed for a new game, from the game's random source.
  static uint64_t newSeed();
  // Another player for the board (a recorded game, in tests); null: the hands.
  void setPlayer(std::unique_ptr<Bot> player);

  int currentScore() const override { return score_; }
  void setCurrentScore(int score) override;
  int scoreObjective() const override { return objective_; }
  void endGame() override;
  void enableShuffleButton() override { shuffleReady_ = true; }

  void initialize() override;
  void update() override;
  void dispose() override;

  const std::shared_ptr<GameMap>& board() const { return board_; }
  bool ended() const { return ended_; }
  // The bot found no legal move (a player would need the paid shuffle).
  bool stuck() const { return stuck_; }

  std::string typeName() const override { return "SandboxScreen"; }

 private:
  void showScore();
  void onKey(int keyCode);
  void playBotMove();

  int level_;
  std::optional<uint64_t> seed_;
  std::string botName_;
  std::unique_ptr<Bot> player_;
  double restSince_ = -1;  // when the board came to rest for the bot; −1: not at rest
  int score_ = 0, objective_ = 0;
  bool ended_ = false, stuck_ = false, shuffleReady_ = true;
  std::shared_ptr<GameMap> board_;
  std::shared_ptr<MvkText> readout_, help_;
  std::shared_ptr<BitmapNode> background_;
  ListenerId keyListener_ = 0;
};
