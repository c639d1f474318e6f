/*
 * Plays random games on real boards and holds the changes in their cells against the rules. Each
 * turn makes at most one random touch or shuffle, moves the clock by a random step, then compares
 * the board with the snapshot taken after the step before; moves are noted when they start, so
 * that their landing can be explained later. The order matters: the checks read the old snapshot,
 * and a new one replaces it afterwards. When a game is over the board is disposed and must stay
 * still, and the next seed starts another until the actions are used up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>
#include <sstream>

#include "game/tilemap/BoardFixture.h"

// Thousands of random touches, shuffles and waits on every level grid, the
// rules' invariants checked after every step.
namespace {

// A move noted when it starts, because the landing overwrites both cells and checkInvariants()
// needs the values they had.
struct Move {
  std::shared_ptr<Tile> source, destination;
  int a, b;  // their values when the move was made
  double landsAt;
};

struct Totals {
  int moves = 0, explosions = 0, shuffles = 0, ends = 0, continues = 0;
};

class RandomRun {
 public:
  RandomRun(const char* map, int objective, uint64_t seed, Totals& totals)
      : board_(map, BoardFixture::AsSpawned, false, seed), rng_(seed), totals_(totals) {
    host().objective = objective;
    host().onEndGame = [this] { checkEndIsDeserved(); };
    snapshot();
  }

  // Plays until the game is over for good or the actions run out; returns the actions used.
  int play(int actions) {
    int used = 0;
    while (used < actions) {
      if (!ended_) {
        act();
        ++used;
      }
      step(pickStep());
      // A failed ASSERT in a helper returns from that helper alone, so the failure has to be
      // looked for here; returning the full count also ends runGrid's loop.
      if (testing::Test::HasFailure()) return actions;
      if (ended_ && !settleAfterEnd()) break;
    }
    checkDisposeStopsEverything();
    return std::max(used, 1);
  }

 private:
  TestHost& host() { return board_.host(); }
  GameMap& map() { return board_.map(); }
  // The raw clock can be set against the fixture's cue times because an AsSpawned board leaves the
  // fixture's start time at 0.
  double now() const { return FrameClock::main().now(); }
  bool chance(double p) { return std::uniform_real_distribution<>(0, 1)(rng_) < p; }
  int below(int n) { return std::uniform_int_distribution<>(0, n - 1)(rng_); }
  std::shared_ptr<Tile> anyCell() { return map().tiles()[below(int(map().tiles().size()))]; }
  std::shared_ptr<Tile> aTile() {
    std::vector<std::shared_ptr<Tile>> full;
    for (auto& t : map().tiles())
      if (t->value() > 0) full.push_back(t);
    return full.empty() || chance(0.2) ? anyCell() : full[below(int(full.size()))];
  }
  // A neighbour of t, most often one holding a tile (as a finger aims).
  std::shared_ptr<Tile> neighbourOf(const std::shared_ptr<Tile>& t) {
    if (!t) return nullptr;
    std::vector<std::shared_ptr<Tile>> all, full;
    for (int d = 0; d < 4; ++d) {
      auto [di, dj] = BoardFixture::step(Dir(d));
      if (auto n = map().getTile(t->i + di, t->j + dj)) {
        all.push_back(n);
        if (n->value() > 0) full.push_back(n);
      }
    }
    auto& pool = full.empty() || chance(0.2) ? all : full;
    return pool.empty() ? nullptr : pool[below(int(pool.size()))];
  }

  void act() {
    double r = std::uniform_real_distribution<>(0, 1)(rng_);
    // Read before the touch, since a move that starts clears both the press and the selection.
    auto selected = map().selectedTile(), pressed = map().pressedTile();
    bool couldClick = map().canClick;
    std::shared_ptr<Tile> target, source;
    if (r < 0.35) {
      map().pressTile(aTile());
    } else if (r < 0.6) {
      target = neighbourOf(pressed);
      source = pressed;
      if (target) map().dragTile(target);
    } else if (r < 0.9) {
      double q = std::uniform_real_distribution<>(0, 1)(rng_);
      // Half the releases end on the pressed cell as a tap does, three in ten aim beside the
      // selection, where they can make a move, and the rest go anywhere.
      target = q < 0.5 ? pressed : q < 0.8 ? neighbourOf(selected) : anyCell();
      source = selected;
      if (target) map().releaseTile(target);
    } else if (r < 0.91 && buttonEnabled_) {
      buttonEnabled_ = false;
      enablesSeen_ = host().buttonEnables;
      map().shuffleAll();
      ++totals_.shuffles;
    }
    // The clock does not move during act(), so canClick going off here means this touch began a
    // move; a press or a shuffle that did it would leave source and target null and fail.
    if (couldClick && !map().canClick) {
      ASSERT_TRUE(source && target) << "a move started by nothing";
      ASSERT_GT(source->value(), 0) << "a move from an empty cell";
      moves_.push_back({source, target, source->value(), target->value(), now() + 0.3});
      ++totals_.moves;
    }
  }

  double pickStep() {
    static const double steps[] = {0, 1.0 / 60, 0.05, 0.1, 0.2, 0.35};
    return steps[below(6)];
  }

  void step(double seconds) {
    size_t cuesBefore = board_.cues.size();
    board_.wait(seconds);
    for (size_t k = cuesBefore; k < board_.cues.size(); ++k)
      if (board_.cues[k] == "sndExplosion") {
        explosionStarts_.push_back(board_.cueTimes[k]);
        ++totals_.explosions;
      }
    if (host().buttonEnables > enablesSeen_) buttonEnabled_ = true;
    if (host().endGames > endsSeen_) {
      endsSeen_ = host().endGames;
      ended_ = true;
      ++totals_.ends;
    }
    checkInvariants();
    snapshot();
  }

  void snapshot() {
    prevValues_ = board_.values();
    prevLocked_.clear();
    for (auto& t : map().tiles()) prevLocked_.push_back(t->isLocked);
    prevTime_ = now();
    prevScore_ = host().score;
  }

  // Open at the start and closed at the end, so something due exactly on a step's boundary belongs
  // to one step only, the earlier.
  bool inThisStep(double t) const { return t > prevTime_ && t <= now(); }

  void checkInvariants() {
    const auto& tiles = map().tiles();
    std::ostringstream where;
    where << " at " << now() << " s on " << board_.picture();

    ASSERT_GE(host().score, prevScore_) << "the score went down" << where.str();
    for (auto& t : tiles) {
      ASSERT_GE(t->value(), 0) << t->name << where.str();
      ASSERT_LE(t->value(), 10) << t->name << where.str();
      ASSERT_TRUE(!t->isLocked || t->value() == 0)
          << t->name << " holds a value while its shuffled one flies" << where.str();
    }

    // canClick comes back once the longest possible chain is over.
    if (map().canClick || ended_) {
      busySince_ = -1;
    } else if (busySince_ < 0) {
      busySince_ = prevTime_;
    } else {
      // Allows one slide, 0.9 s for each cell and one more, and half a second to spare: 0.3 + 0.9
      // × 17 + 0.5 = 16.1 s on sixteen cells.
      double longest = 0.3 + 0.9 * (double(tiles.size()) + 1) + 0.5;
      ASSERT_LT(now() - busySince_, longest) << "the board never became playable" << where.str();
    }

    // Every value that changed or vanished did so by a rule.
    bool shuffleStarted = false;
    for (size_t k = 0; k < tiles.size(); ++k)
      shuffleStarted |= tiles[k]->isLocked && !prevLocked_[k];
    // A shuffle moves values between cells freely, so cell by cell rules cannot explain this step.
    if (shuffleStarted) return;

    std::vector<const Tile*> explodedStars, excused;
    std::vector<std::pair<const Tile*, int>> mergedInto;
    for (auto it = moves_.begin(); it != moves_.end();) {
      if (!inThisStep(it->landsAt)) {
        ++it;
        continue;
      }
      excused.push_back(it->source.get());  // emptied, and may take a spawn at once
      if (it->a == 10 && it->b == 10) {
        explodedStars.push_back(it->destination.get());
      } else if (it->a != 10 && it->b != 10) {
        // Keeps ten as 10 where a plain remainder would give 0: 4 + 6 gives 9 % 10 + 1 = 10, and 8
        // + 3 gives 10 % 10 + 1 = 1.
        mergedInto.push_back({it->destination.get(), (it->a + it->b - 1) % 10 + 1});
      }
      it = moves_.erase(it);
    }
    bool reachThisStep = false;
    // An explosion empties its surroundings 0.2 s after its cue, which may fall in a later step
    // than the cue, so the starts are kept.
    for (double t : explosionStarts_) reachThisStep |= inThisStep(t + 0.2);
    for (size_t k = 0; k < tiles.size(); ++k)
      if (reachThisStep && prevValues_[k] == 10 && tiles[k]->value() == 0)
        explodedStars.push_back(tiles[k].get());

    for (size_t k = 0; k < tiles.size(); ++k) {
      const Tile* t = tiles[k].get();
      int before = prevValues_[k], after = t->value();
      if (before == after || before == 0) continue;  // unchanged, or a value that appeared
      if (std::find(excused.begin(), excused.end(), t) != excused.end()) continue;
      auto merged =
          std::find_if(mergedInto.begin(), mergedInto.end(), [t](auto& m) { return m.first == t; });
      if (merged != mergedInto.end() && after == merged->second) continue;
      if (after == 0 &&
          std::find(explodedStars.begin(), explodedStars.end(), t) != explodedStars.end())
        continue;
      // A numbered tile may vanish within one cell of an exploded star, diagonals included. Stars
      // are left out because one caught by an explosion keeps its value and explodes in its own
      // turn.
      bool blown = after == 0 && before < 10 &&
                   std::any_of(explodedStars.begin(), explodedStars.end(), [t](const Tile* s) {
                     return std::abs(s->i - t->i) <= 1 && std::abs(s->j - t->j) <= 1;
                   });
      if (blown) continue;
      ADD_FAILURE() << t->name << " went from " << before << " to " << after << " by no rule"
                    << where.str();
      return;
    }
  }

  void checkEndIsDeserved() {
    // A locked cell reads 0 from value() while its shuffled value is flying, which would make a
    // full board look unfinished; hence heldValue().
    bool full = std::all_of(map().tiles().begin(), map().tiles().end(),
                            [this](auto& t) { return map().heldValue(*t) > 0; });
    EXPECT_TRUE(full || host().score >= host().objective)
        << "the game ended on " << board_.picture() << " at " << host().score;
  }

  // After the end: let the board settle, then either continue a lost game
  // once (as the rewarded video does) or stop. Returns whether play goes on.
  bool settleAfterEnd() {
    for (int k = 0; k < 10; ++k) step(0.35);
    bool lost = host().score < host().objective;
    if (!lost || continued_) return false;
    continued_ = true;
    ++totals_.continues;
    // Holes and empty cells are drawn again, so the loop ends only if at least five cells hold
    // tiles; a lost game ends on a full board.
    for (int emptied = 0; emptied < 5;) {
      auto cell = map().getTile(below(map().GRID_WIDTH), below(map().GRID_HEIGHT));
      if (cell && cell->value() > 0) cell->setValue(0), ++emptied;
    }
    map().canClick = true;
    ended_ = false;
    // Without a fresh snapshot the five cells emptied by hand would count as changes made by no
    // rule.
    snapshot();
    return true;
  }

  void checkDisposeStopsEverything() {
    int calls = host().calls;
    auto values = board_.values();
    size_t cues = board_.cues.size();
    map().dispose();
    board_.wait(10);
    EXPECT_EQ(host().calls, calls) << "the board acted after dispose";
    EXPECT_EQ(board_.values(), values) << "a cell changed after dispose";
    EXPECT_EQ(board_.cues.size(), cues);
    EXPECT_EQ(FrameClock::main().pendingCalls(), 0);
  }

  BoardFixture board_;
  std::mt19937_64 rng_;
  Totals& totals_;
  std::vector<Move> moves_;
  std::vector<double> explosionStarts_;
  std::vector<int> prevValues_;
  std::vector<bool> prevLocked_;
  double prevTime_ = 0, busySince_ = -1;
  int prevScore_ = 0, endsSeen_ = 0, enablesSeen_ = 0;
  bool ended_ = false, continued_ = false, buttonEnabled_ = true;
};

void runGrid(const char* map, int objective, uint64_t seed, int actions, Totals& totals) {
  for (int used = 0; used < actions && !testing::Test::HasFailure(); ++seed) {
    RandomRun run(map, objective, seed, totals);
    used += run.play(actions - used);
  }
}

}  // namespace

TEST(BoardRandomRun, EveryLevelGridKeepsTheRules) {
  Totals totals;
  auto levels = levelGrids();
  ASSERT_EQ(levels.size(), 31u);
  for (const auto& level : levels) {
    SCOPED_TRACE("level " + std::to_string(level.level));
    // 31 grids at 5000 actions each make 155,000; the seed depends on the level number, so a
    // failing level can be played again alone.
    runGrid(level.map.c_str(), level.objective, 1000 + level.level, 5000, totals);
    if (HasFailure()) return;
  }
  std::cout << "moves " << totals.moves << ", explosions " << totals.explosions << ", shuffles "
            << totals.shuffles << ", ends " << totals.ends << ", continues " << totals.continues
            << "\n";
  // The run has been through every kind of step, not just idle presses.
  EXPECT_GT(totals.moves, 8000);
  EXPECT_GT(totals.explosions, 100);
  EXPECT_GT(totals.shuffles, 100);
  EXPECT_GT(totals.ends, 50);
  EXPECT_GT(totals.continues, 10);
}

// The tutorial flag stays off: these are the ordinary rules on the grid the tutorial uses, with an
// objective that five explosions can reach.
TEST(BoardRandomRun, TheTutorialGridKeepsTheRulesAfterTheTutorial) {
  Totals totals;
  std::string map;
  for (int j = 0; j < 4; ++j) map += j ? "_1,1,1,1" : "1,1,1,1";
  ASSERT_EQ(gridOf(map), GameMap::tutorialGrid());
  runGrid(map.c_str(), 50, 7, 8000, totals);
  EXPECT_GT(totals.moves, 500);
  EXPECT_GT(totals.ends, 5);
}
