// The guided first game on the game screen: its steps, what takes touches
// at each, and the hand-over to the normal rules.
#include <gtest/gtest.h>

#include "game/Registry.h"
#include "game/hud/PausePopup.h"
#include "game/hud/TutoBubble.h"
#include "game/screens/GameScreen.h"
#include "game/tilemap/GameMap.h"
#include "game/tilemap/Tutorial.h"
#include "platform/display/Stage.h"
#include "support/GameWorld.h"

namespace {

// Puts the game screen up in tutorial mode on a fresh world, so each test starts at the first
// step. The helpers read the board by column and row and act through the same press and drag calls
// on the map.
struct Tuto : GameWorld {
  std::shared_ptr<GameScreen> screen;
  Tuto() {
    screen = std::make_shared<GameScreen>(true, 0, row(0));
    MvkCore::switchToScreen(screen);
  }
  GameMap& board() { return *screen->gameMap(); }
  int value(int i, int j) { return board().getTile(i, j)->value(); }
  int filled() {
    int n = 0;
    for (auto& t : board().tiles()) n += t->value() > 0;
    return n;
  }
  // Moves the tile at (i, j) onto (ni, nj), then waits a little past the move time, so that values
  // read afterwards are those of the finished merge.
  void drag(int i, int j, int ni, int nj) {
    board().pressTile(board().getTile(i, j));
    board().dragTile(board().getTile(ni, nj));
    wait(GameMap::MOVE_TIME + 0.05);
  }
  void tapAnywhere() {
    headless.stage().pointerDown(5, 5);
    headless.stage().pointerUp(5, 5);
  }
  // Names are column_row, so "2_1" is column 2, row 1. An empty list means that no tile takes
  // touches.
  std::vector<std::string> touchable() {
    std::vector<std::string> out;
    for (auto& t : board().tiles())
      if (t->mouseEnabled) out.push_back(t->name);
    return out;
  }
};

TEST(Tutorial, EachStepForcesItsTilesAndLetsOnlyItsCellBeTouched) {
  Tuto t;
  EXPECT_EQ(t.touchable(), std::vector<std::string>{"2_1"});
  EXPECT_EQ(t.filled(), 3);
  auto bubble = t.board().getChildByName("TutoBubble");
  ASSERT_TRUE(bubble);
  EXPECT_EQ(bubble->alpha, 0);
  t.wait(1.01);
  EXPECT_EQ(bubble->alpha, 1) << "fades in after half a second, over half a second";

  t.drag(2, 1, 2, 2);
  EXPECT_EQ(t.board().tutoStep, 2);
  EXPECT_EQ(t.value(2, 2), 3);
  EXPECT_EQ(t.touchable(), std::vector<std::string>{"3_2"});
  t.drag(3, 2, 2, 2);
  EXPECT_EQ(t.value(2, 2), 1);
  EXPECT_EQ(t.board().tutoStep, 3);
  EXPECT_TRUE(t.touchable().empty()) << "a tap step";
  t.tapAnywhere();
  EXPECT_EQ(t.board().tutoStep, 4);
  EXPECT_EQ(t.touchable(), std::vector<std::string>{"1_2"});
  t.drag(1, 2, 2, 2);  // 9 + 1: a star
  EXPECT_EQ(t.value(2, 2), 10);
  EXPECT_EQ(t.value(2, 3), 4);
  EXPECT_EQ(t.value(1, 3), 6);
  EXPECT_EQ(t.value(3, 3), 6);
  EXPECT_EQ(t.filled(), 4);
  // The drag and these two taps make the three advances from step 4 to step 7.
  t.tapAnywhere();
  t.tapAnywhere();
  EXPECT_EQ(t.board().tutoStep, 7);
  EXPECT_FALSE(t.board().isTuto);
  EXPECT_FALSE(t.board().getChildByName("TutoBubble"));
  EXPECT_EQ(t.filled(), 4) << "no tile spawned at step 7";
  EXPECT_EQ(t.touchable().size(), t.board().tiles().size());
  EXPECT_EQ(t.screen->currentScore(), 3);

  // The first merge after it follows the normal rules: two spawns.
  t.drag(1, 3, 2, 3);
  // 6 dropped on 4 makes 10. Of the four filled tiles three remain, and the two spawns bring the
  // count to five.
  EXPECT_EQ(t.value(2, 3), 10);
  EXPECT_EQ(t.filled(), 3 + 2);
}

TEST(Tutorial, TheShuffleAndThePauseWorkDuringTheTutorial) {
  Tuto t;
  // Exactly the price of one shuffle, so a balance of 0 shows that it was charged once.
  t.player().totalCoins = Registry::PRICE_JOKER_SHUFFLE;
  t.screen->onJokerShuffle();
  EXPECT_EQ(t.player().totalCoins, 0);
  t.wait(GameMap::SHUFFLE_BUTTON_TIME);
  EXPECT_EQ(t.filled(), 3);
  t.screen->handlePausePopup();
  ASSERT_TRUE(t.screen->pausePopup());
  EXPECT_TRUE(t.screen->pausePopup()->visible);
  // Leaving mid-tutorial ends it for good: it was marked seen at step 1.
  EXPECT_TRUE(t.player().hasSeenTuto);
  // Switches away with the popup still up, then runs two more seconds so that anything left over
  // from the old screen gets its chance to fire.
  MvkCore::switchToScreen(std::make_shared<MvkScreen>());
  t.wait(2);
}

}  // namespace
