#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/playtest/PlaytestGame.h"

// What a run plays: game k (from 0) is game k % games of group k / games,
// the groups running level by level and, within a level, bot by bot.
struct PlaytestPlan {
  std::vector<PlaytestLevel> levels;
  std::vector<std::string> bots;
  int games = 0;
  uint64_t seed = 1;

  uint64_t total() const { return uint64_t(levels.size()) * bots.size() * games; }
  size_t levelOf(uint64_t k) const { return k / games / bots.size(); }
  size_t botOf(uint64_t k) const { return k / games % bots.size(); }
  int gameOf(uint64_t k) const { return static_cast<int>(k % games); }
  uint64_t first(size_t level, size_t bot) const {
    return (uint64_t(level) * bots.size() + bot) * games;
  }
};

// Plays a plan in worker processes across the machine's cores. Why
// processes: the game's clock, its tweens, its random source and its
// current screen are process-wide, and the board's rules reach them; a
// worker process has its own of each, so the rules run unchanged, one game
// at a time, in every worker. The workers share one block of memory with
// the parent: a counter handing out games, a stop flag, one slot per game
// for its record and, when asked, room for the games' moves.
class PlaytestPool {
 public:
  // At most this many moves are kept over a run (16 MB of shared memory,
  // taken only as the games fill it).
  static constexpr uint64_t MAX_KEPT_MOVES = uint64_t(4) << 20;
  static constexpr int MAX_BOTS = 8;

  PlaytestPool(const PlaytestPlan& plan, bool keepMoves);
  ~PlaytestPool();
  PlaytestPool(const PlaytestPool&) = delete;
  PlaytestPool& operator=(const PlaytestPool&) = delete;

  // Plays every game with jobs workers (0: one a core this process may run
  // on), drawing a progress bar on err when it is a terminal. Ctrl+C or
  // SIGTERM stops the workers: the games played are kept. False when a
  // worker failed or none could start (error says why).
  bool play(int jobs, std::FILE* err, std::string& error);

  bool filled(uint64_t k) const;
  const GameRecord& record(uint64_t k) const;
  // The moves of game k; false when the room for moves was full before it.
  bool moves(uint64_t k, std::vector<Move>& out) const;
  // Every game of a level and bot played.
  bool complete(size_t level, size_t bot) const;

  int stoppedBy() const { return stoppedBy_; }  // 0, SIGINT or SIGTERM
  uint64_t played() const;
  double seconds() const { return seconds_; }
  size_t workers() const { return workers_; }

 private:
  struct Shared;
  [[noreturn]] void work(uint64_t chunk, int parent);
  double secondsLeft(double elapsed, size_t workers) const;

  const PlaytestPlan& plan_;
  bool keepMoves_;
  Shared* shared_ = nullptr;
  size_t bytes_ = 0;
  int stoppedBy_ = 0;
  double seconds_ = 0;
  size_t workers_ = 0;
};

// The exit status of a run stopped by a signal: 130 for Ctrl+C, 143 for SIGTERM.
int stoppedStatus(int signal);
