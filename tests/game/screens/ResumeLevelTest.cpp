// A level in progress kept in the profile whenever its board settles, and
// resumed from the title's play button exactly as it stood; cleared when the
// level ends, restarts or goes home; an old save starts as before and a
// damaged entry is set aside.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/Registry.h"
#include "game/hud/Score.h"
#include "game/meta/LevelInProgress.h"
#include "game/screens/GameScreen.h"
#include "game/screens/Screens.h"
#include "game/tilemap/GameMap.h"
#include "game/tilemap/Tile.h"
#include "mavik/core/MvkCore.h"
#include "platform/random/Random.h"
#include "support/GameWorld.h"

namespace {

// Plays a level headless, stops it at chosen points, and checks what the player's profile holds
// and what a resume makes of it. The helpers share the current screen of MvkCore: a row is opened,
// two tiles are merged, then frames run until the board rests, since the entry is only compared on
// a settled board. One test compares a resumed game with an uninterrupted one from the same seed,
// the next ends a level in four ways, and the last spoils one part of a valid entry at a time.
// Each case builds its own GameWorld, so no profile carries over.
void ticks(GameWorld& world, int n) {
  for (int k = 0; k < n; ++k) {
    FrameClock::main().advance(App::FRAME);
    world.headless.stage().enterFrame();
  }
}

// Null when another screen, such as the title, is current. The helpers below dereference it
// unchecked, so a game must be open when they run.
std::shared_ptr<GameScreen> current() {
  return std::dynamic_pointer_cast<GameScreen>(MvkCore::currentScreen);
}

void settle(GameWorld& world) {
  // Bounded so that a board stuck in a loop fails instead of hanging. The test comes before the
  // tick, so a board already at rest costs no frame.
  for (int k = 0; k < 2000; ++k) {
    auto board = current()->gameMap();
    // Idle is not enough: a step may still be waiting between two animations.
    if (board->isIdle() && !board->hasWaitingSteps()) return;
    ticks(world, 1);
  }
  FAIL() << "the board never came to rest";
}

std::vector<int> values(const GameMap& board) {
  std::vector<int> v;
  for (auto& t : board.tiles()) v.push_back(t->value());
  return v;
}

// Row 3 (4 × 5) opened as the title does, its board set: 1 and 2 side by side, 3 beside them.
void openRow3(GameWorld& world) {
  world.player().hasSeenTuto = true;
  // Makes level 3 the one that openCurrentLevel opens.
  world.player().lastUnlockedLevel = 3;
  Screens::openCurrentLevel(false);
  // The opening tiles must have landed first, or they would mix with the values set below.
  ticks(world, 120);
  auto& board = *current()->gameMap();
  for (auto& t : board.tiles()) t->setValue(0);
  board.getTile(0, 0)->setValueWOScale(1);
  board.getTile(1, 0)->setValueWOScale(2);
  board.getTile(2, 0)->setValueWOScale(3);
}

void moveOnto(GameWorld& world, int i, int j, int toI, int toJ) {
  auto& board = *current()->gameMap();
  // Press then drag onto the neighbour makes the move; no release is needed.
  board.pressTile(board.getTile(i, j));
  board.dragTile(board.getTile(toI, toJ));
  settle(world);
}

TEST(ResumeLevel, TheNextStartResumesTheBoardScoreMovesAndTheTilesToCome) {
  // The uninterrupted game: two moves in a row.
  std::vector<int> afterFirst, afterNext;
  std::string randomAfterFirst;
  int scoreAfterNext = 0;
  {
    GameWorld world;
    // Seeded before the level opens, so that the second run below draws the same tiles from the
    // start.
    Random::main().seed(7);
    openRow3(world);
    EXPECT_FALSE(world.player().currentGrid) << "a board no move has changed is not kept";
    moveOnto(world, 0, 0, 1, 0);
    afterFirst = values(*current()->gameMap());
    ASSERT_TRUE(world.player().currentGrid);
    // Copied now, because the next move saves a later state over it.
    randomAfterFirst = *world.player().currentRandom;
    moveOnto(world, 2, 0, 1, 0);
    afterNext = values(*current()->gameMap());
    scoreAfterNext = current()->currentScore();
    EXPECT_EQ(world.player().currentMoves, 2);
  }
  // The same game stopped after the first move, resumed in a new run whose
  // source has drawn otherwise since.
  GameWorld world;
  Random::main().seed(7);
  openRow3(world);
  moveOnto(world, 0, 0, 1, 0);
  // A copy taken before the shutdown, put back afterwards as a new run would load it.
  Player saved = world.player();
  MvkCore::shutdown();
  // A different seed on purpose: the next spawns can only match if the resume restores the saved
  // random state.
  Random::main().seed(99);
  world.player() = saved;
  int games = world.player().nbTotalGames;
  ASSERT_TRUE(Screens::resumeLevel());
  ticks(world, 120);
  auto screen = current();
  EXPECT_EQ(screen->iLevel(), 3);
  EXPECT_EQ(values(*screen->gameMap()), afterFirst);
  // One merge, 1 + 2, has earned one point.
  EXPECT_EQ(screen->currentScore(), 1);
  EXPECT_EQ(screen->gameMap()->moves, 1);
  EXPECT_EQ(world.player().nbTotalGames, games) << "the same game, not counted again";
  EXPECT_EQ(*world.player().currentRandom, randomAfterFirst);
  moveOnto(world, 2, 0, 1, 0);
  EXPECT_EQ(values(*screen->gameMap()), afterNext) << "the tiles that would have come";
  EXPECT_EQ(screen->currentScore(), scoreAfterNext);
}

TEST(ResumeLevel, AnEndedRestartedOrLeftLevelIsNotKept) {
  struct Case {
    const char* what;
    std::function<void(GameWorld&)> act;
  };
  const Case cases[] = {
      {"won",
       [](GameWorld& world) {
         // One point short of row 3's objective of 95; merging the two 3s, at (2, 0) and (1, 0),
         // reaches it.
         current()->setCurrentScore(94);
         moveOnto(world, 2, 0, 1, 0);
         ASSERT_TRUE(current()->ended());
       }},
      {"lost",
       [](GameWorld& world) {
         auto& board = *current()->gameMap();
         for (auto& t : board.tiles()) t->setValueWOScale(4);
         board.getTile(1, 0)->setValueWOScale(2);
         board.getTile(0, 1)->setValue(0);
         // 4 + 2 leaves 6 and the spawn fills the one empty cell: the board is full.
         board.getTile(0, 0)->setValueWOScale(4);
         moveOnto(world, 0, 0, 1, 0);
         ASSERT_TRUE(current()->ended());
       }},
      {"restarted", [](GameWorld&) { current()->onRestart(); }},
      {"left for home", [](GameWorld&) { current()->onHome(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameWorld world;
    openRow3(world);
    moveOnto(world, 0, 0, 1, 0);
    // Proves there was an entry to clear; without this the checks below could pass on a level
    // never kept.
    ASSERT_TRUE(world.player().currentGrid);
    c.act(world);
    ticks(world, 200);
    EXPECT_FALSE(world.player().currentGrid);
    // -1 stands for no level in progress.
    EXPECT_EQ(world.player().currentLevel, -1);
    EXPECT_FALSE(Screens::resumeLevel()) << "the play button opens the level afresh";
  }
}

TEST(ResumeLevel, AnOldSaveStartsAsBeforeAndADamagedEntryIsSetAside) {
  // What a valid entry of row 3 holds, and one fault made to it at a time.
  auto valid = [](Player& p) {
    LevelInProgress level;
    level.level = 3;
    // Columns first: values[i][j] with 4 columns of 5 cells, where 0 is an empty cell.
    level.values.assign(4, std::vector<int>(5, 0));
    level.values[0][0] = 3, level.values[1][0] = 10;
    level.score = 12, level.moves = 4;
    level.random = Random(3).state();
    level.keep(p);
  };
  using Fault = std::function<void(Player&)>;
  const std::pair<const char*, Fault> faults[] = {
      {"no level", [](Player& p) { p.currentLevel = -1; }},
      {"a level past the end", [](Player& p) { p.currentLevel = Player::MAX_LEVEL + 1; }},
      {"a negative score", [](Player& p) { p.currentScore = -1; }},
      {"the objective reached", [](Player& p) { p.currentScore = 95; }},
      {"no random state", [](Player& p) { p.currentRandom = std::nullopt; }},
      {"a cut random state", [](Player& p) { p.currentRandom->resize(40); }},
      {"a narrower board", [](Player& p) { p.currentGrid->pop_back(); }},
      {"a shorter column",
       [](Player& p) { (*p.currentGrid)[1].erase((*p.currentGrid)[1].begin()); }},
      {"a column that is no list", [](Player& p) { (*p.currentGrid)[1] = "x"; }},
      {"a value past a star", [](Player& p) { (*p.currentGrid)[0][0] = 11; }},
      {"a text for a value", [](Player& p) { (*p.currentGrid)[0][0] = "3"; }},
      {"a tile on a hole", [](Player& p) { (*p.currentGrid)[0][2] = 4; }},
      {"a full board",
       [](Player& p) {
         // Each 5 is valid by itself; the entry is refused because no empty cell is left.
         for (auto& column : *p.currentGrid)
           for (auto& v : column) v = 5;
         (*p.currentGrid)[0][2] = (*p.currentGrid)[3][2] = 0;  // the holes
       }},
  };
  {
    // The control case: the unspoiled entry reads well, so each refusal below comes from its fault
    // alone.
    GameWorld world;
    valid(world.player());
    auto level = LevelInProgress::read(world.player(), *Registry::csvLevels);
    ASSERT_TRUE(level) << "the valid entry is read";
    EXPECT_EQ(level->values[1][0], 10);
    EXPECT_EQ(level->score, 12);
    EXPECT_EQ(level->moves, 4);
  }
  for (const auto& [what, fault] : faults) {
    SCOPED_TRACE(what);
    GameWorld world;
    valid(world.player());
    fault(world.player());
    // Copied before the resume, which empties currentGrid. The faults alter the grid but never
    // remove it, so it can be dereferenced here.
    nlohmann::json damaged = *world.player().currentGrid;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Screens::resumeLevel());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("set aside"), std::string::npos) << said;
    EXPECT_FALSE(world.player().currentGrid);
    ASSERT_TRUE(world.player().setAsideGame);
    // The grid is the first element of what is set aside, kept with its fault and not repaired.
    EXPECT_EQ((*world.player().setAsideGame)[0], damaged) << "kept as it was";
    // The level then starts afresh, as the play button does.
    Screens::openCurrentLevel(false);
    ticks(world, 60);
    EXPECT_TRUE(current());
  }
  // An old save: no field at all, or null.
  GameWorld world;
  // Having no entry is not damage: the resume declines without a message and sets nothing aside.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Screens::resumeLevel());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(world.player().setAsideGame);
}

}  // namespace
