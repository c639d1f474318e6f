#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/tilemap/BoardHost.h"
#include "game/tilemap/GameMap.h"
#include "game/tilemap/LevelGrids.h"
#include "mavik/core/MvkCore.h"
#include "mavik/core/MvkScreen.h"
#include "platform/display/Stage.h"
#include "platform/random/Random.h"
#include "platform/time/FrameClock.h"

// A stand-in for the game screen: it keeps the score, the objective and
// counts what the board asks of it. Like the game screen, it disposes its
// board when it is unloaded.
class TestHost : public MvkScreen, public BoardHost {
 public:
  int currentScore() const override { return score; }
  void setCurrentScore(int v) override {
    ++calls;
    score = v;
  }
  int scoreObjective() const override { return objective; }
  void endGame() override {
    ++calls;
    ++endGames;
    if (onEndGame) onEndGame();
  }
  void enableShuffleButton() override {
    ++calls;
    ++buttonEnables;
  }
  void dispose() override {
    if (board) board->dispose();
    MvkScreen::dispose();
  }

  int score = 0;
  int objective = 1000;
  int endGames = 0;
  int buttonEnables = 0;
  int calls = 0;  // every call that acts on the screen
  std::function<void()> onEndGame;
  std::shared_ptr<GameMap> board;
};

enum Dir { Right, Left, Down, Up };

// A board on a host screen, driven like the game: set cells, press, drag,
// release, wait. Pictures write rows top to bottom separated by "/", one
// character a cell: "#" a hole, "." empty, "1"–"9", "*" a star.
class BoardFixture {
 public:
  enum Start { Cleared, AsSpawned };

  explicit BoardFixture(std::string_view map = "1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1",
                        Start start = Cleared, bool tutorial = false, uint64_t seed = 1) {
    FrameClock::main().reset();
    MvkCore::resetForTests();
    Random::main().seed(seed);
    stage_ = Stage::create();
    core_ = std::make_shared<MvkCore>(480, 800);
    stage_->addChild(core_);
    host_ = std::make_shared<TestHost>();
    MvkCore::switchToScreen(host_);
    board_ = std::make_shared<GameMap>(tutorial, gridOf(std::string(map)));
    board_->hooks.playSound = [this](const std::string& cue) {
      cues.push_back(cue);
      cueTimes.push_back(now());
    };
    board_->hooks.showDeadlockMessage = [this] { ++messages; };
    board_->hooks.displayTuto = [this] { tutoSteps.push_back(board_->tutoStep); };
    host_->board = board_;
    host_->addChild(board_);
    if (start == Cleared) {
      // Lets whatever the start set off (a shuffle, a deadlock message) finish first.
      for (int k = 0; k < 100 && FrameClock::main().pendingCalls() > 0; ++k) wait(0.5);
      for (auto& t : board_->tiles()) t->setValue(0);
      cues.clear();
      cueTimes.clear();
      messages = 0;
      host_->score = host_->endGames = host_->buttonEnables = host_->calls = 0;
      start_ = FrameClock::main().now();
    }
  }
  ~BoardFixture() {
    board_->dispose();
    MvkCore::resetForTests();
    FrameClock::main().reset();
  }
  BoardFixture(const BoardFixture&) = delete;
  BoardFixture& operator=(const BoardFixture&) = delete;

  GameMap& map() { return *board_; }
  TestHost& host() { return *host_; }
  std::shared_ptr<Tile> tile(int i, int j) { return board_->getTile(i, j); }
  static std::pair<int, int> step(Dir d) {
    switch (d) {
      case Right:
        return {1, 0};
      case Left:
        return {-1, 0};
      case Down:
        return {0, 1};
      default:
        return {0, -1};
    }
  }

  BoardFixture& set(int i, int j, int v) {
    tile(i, j)->setValue(v);
    return *this;
  }
  int value(int i, int j) { return tile(i, j)->value(); }

  BoardFixture& fill(std::string_view picture) {
    int i = 0, j = 0;
    for (char c : picture) {
      if (c == '/') {
        ++j, i = 0;
        continue;
      }
      if (auto t = tile(i, j)) t->setValue(c == '.' ? 0 : c == '*' ? 10 : c - '0');
      ++i;
    }
    return *this;
  }
  std::string picture() {
    std::string out;
    for (int j = 0; j < board_->GRID_HEIGHT; ++j) {
      if (j) out += '/';
      for (int i = 0; i < board_->GRID_WIDTH; ++i) {
        auto t = tile(i, j);
        int v = t ? t->value() : -1;
        out += v < 0 ? '#' : v == 0 ? '.' : v == 10 ? '*' : char('0' + v);
      }
    }
    return out;
  }
  int nonEmpty() {
    int n = 0;
    for (auto& t : board_->tiles()) n += t->value() > 0;
    return n;
  }
  std::vector<int> values() {
    std::vector<int> out;
    for (auto& t : board_->tiles()) out.push_back(t->value());
    return out;
  }

  BoardFixture& press(int i, int j) {
    board_->pressTile(tile(i, j));
    return *this;
  }
  BoardFixture& release(int i, int j) {
    board_->releaseTile(tile(i, j));
    return *this;
  }
  BoardFixture& tap(int i, int j) { return press(i, j).release(i, j); }
  // Presses (i, j) and drags it toward its neighbour in direction d.
  BoardFixture& drag(int i, int j, Dir d) {
    auto [di, dj] = step(d);
    press(i, j);
    board_->dragTile(tile(i + di, j + dj));
    return *this;
  }
  // Taps (i, j), then its neighbour in direction d.
  BoardFixture& move(int i, int j, Dir d) {
    auto [di, dj] = step(d);
    return tap(i, j).tap(i + di, j + dj);
  }
  BoardFixture& wait(double seconds) {
    FrameClock::main().advance(seconds);
    return *this;
  }
  // Moves the clock to t seconds after the board was set up.
  BoardFixture& at(double t) { return wait(start_ + t - FrameClock::main().now()); }
  double now() const { return FrameClock::main().now() - start_; }

  int score() const { return host_->score; }
  int endGames() const { return host_->endGames; }
  int buttonEnables() const { return host_->buttonEnables; }

  std::vector<std::string> cues;
  std::vector<double> cueTimes;
  int messages = 0;
  std::vector<int> tutoSteps;

 private:
  std::shared_ptr<Stage> stage_;
  std::shared_ptr<MvkCore> core_;
  std::shared_ptr<TestHost> host_;
  std::shared_ptr<GameMap> board_;
  double start_ = 0;
};
