// The game screen: counting games, its layout, the shuffle joker and its
// refusal, the end of the game and what the end-of-game popup leads to.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "game/Registry.h"
#include "game/hud/DisplayCoins.h"
#include "game/hud/EndGamePopup.h"
#include "game/hud/PausePopup.h"
#include "game/hud/PriceRefusal.h"
#include "game/hud/Progression.h"
#include "game/hud/Score.h"
#include "game/screens/GameScreen.h"
#include "game/tilemap/GameMap.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "platform/services/Services.h"
#include "platform/tween/Tweens.h"
#include "support/GameWorld.h"

namespace {

// Builds the screen from the level's table row and makes it the current one. The returned pointer
// is an owner beside MvkCore, so a test can still inspect a screen after another has replaced it.
std::shared_ptr<GameScreen> open(GameWorld& world, int level, bool tutorial = false) {
  auto screen = std::make_shared<GameScreen>(tutorial, level, world.row(level));
  MvkCore::switchToScreen(screen);
  return screen;
}

// The cast gives null when the screen on show is not a GameScreen, so callers assert the result
// before they follow it.
std::shared_ptr<GameScreen> current() {
  return std::dynamic_pointer_cast<GameScreen>(MvkCore::currentScreen);
}

// Writes every cell of the board: values in the tile list's order (column by column).
void setCells(GameMap& board, std::initializer_list<int> values) {
  // A list shorter than the board empties the remaining cells, and values beyond the last tile are
  // ignored.
  auto it = values.begin();
  for (auto& t : board.tiles()) {
    int v = it == values.end() ? 0 : *it++;
    if (v == 0)
      t->setValue(0);
    else
      t->setValueWOScale(v);
  }
}

// Counts tiles, not points: a star has the value 10 and adds one, as a 1 does.
int filled(GameMap& board) {
  int n = 0;
  for (auto& t : board.tiles()) n += t->value() > 0;
  return n;
}

TEST(GameScreen, EachScreenCountsOneGameAndSavesIt) {
  GameWorld world;
  // The player's total carries on from 11 while the run's own counter starts at 0, so a mix-up of
  // the two counters would show.
  world.player().nbTotalGames = 11;
  open(world, 3);
  EXPECT_EQ(world.player().nbTotalGames, 12);
  EXPECT_EQ(Registry::cumulatedGames, 1);
  open(world, 3);
  EXPECT_EQ(Registry::cumulatedGames, 2);
  // Reads the total back through a second player and a second save under the same names, so 13 (11
  // and two screens) must come from what was stored, not from the first player's memory.
  Player reread("player0");
  MvkSave other;
  other.bind("Vessa");
  // The player lives on the stack, so the shared pointer gets a deleter that does nothing. It is
  // declared before the save, which therefore goes first at the end of the test.
  other.registerProfile(std::shared_ptr<Player>(&reread, [](Player*) {}));
  other.registerItem("nbTotalGames");
  EXPECT_EQ(reread.nbTotalGames, 13);
}

TEST(GameScreen, LaysOutTheLevelInDisplayOrderWithTheBoardLast) {
  // Three proportions, not just three sizes: width over height is 0.6, 0.5625 and 0.75, so a
  // layout that fits only one shape fails.
  for (auto [w, h] : {std::pair{480, 800}, std::pair{1080, 1920}, std::pair{600, 800}}) {
    GameWorld world(w, h);
    world.player().totalCoins = 1234;
    auto screen = open(world, 3);
    double s = MvkCore::scale;
    EXPECT_EQ(screen->score()->scoreText()->text(), "0/95");
    // Rows count from 0 and the label from 1, so row 3 reads as level 4.
    EXPECT_EQ(screen->progression()->label()->text(), "Level 4");
    EXPECT_EQ(screen->coins()->txtTotalCoins()->text(), "1,234");
    // Bottom to top: shuffle, pause, score, level, coins, backdrop, panel, board.
    std::vector<Node*> order{screen->btnJokerShuffle().get(), screen->btnPause().get(),
                             screen->score().get(),           screen->progression().get(),
                             screen->coins().get(),           screen->backdrop().get(),
                             screen->panel().get(),           screen->gameMap().get()};
    // Each node need only lie above the one before it, so other children may stand between them
    // without breaking the test.
    for (size_t k = 1; k < order.size(); ++k)
      EXPECT_LT(screen->getChildIndex(order[k - 1]), screen->getChildIndex(order[k])) << k;
    // The shuffle button's bottom 80 points above the display's, centred on the device.
    Rect shuffle = screen->btnJokerShuffle()->boundsIn(nullptr);
    EXPECT_NEAR(shuffle.x + shuffle.width / 2, w / 2.0, 1);
    EXPECT_NEAR(shuffle.y + shuffle.height, h - 80 * s, 2);
    // The board centred in the reference width, midway between the two buttons.
    GameMap& board = *screen->gameMap();
    double cell = board.cellSize();
    Rect pause = screen->btnPause()->boundsIn(screen.get());
    // There is one gap of 2 scaled points fewer than there are rows: four rows make four cells and
    // three gaps, 6 points before scaling.
    double boardH = board.GRID_HEIGHT * cell + (board.GRID_HEIGHT - 1) * 2 * s;
    // The board's y is the middle of its top row, so the upper edge is half a cell higher. The
    // panel check below does the same with x.
    double top = board.y - cell / 2;
    EXPECT_NEAR(top + boardH / 2, (pause.y + pause.height + screen->btnJokerShuffle()->y) / 2, 1);
    // The panel reaches 28 points past the board; the backdrop lies under it, fading in.
    EXPECT_NEAR(screen->panel()->x, board.x - cell / 2 - 28 * s, 1e-6);
    EXPECT_DOUBLE_EQ(screen->panel()->alpha, 0.1);
    EXPECT_EQ(screen->backdrop()->x, screen->panel()->x);
    EXPECT_NEAR(screen->backdrop()->width(), screen->panel()->width(), 1);
    // Must be read before any time passes: the fade starts from 0 and has to be complete once the
    // wait below is over.
    EXPECT_EQ(screen->backdrop()->alpha, 0);
    world.wait(GameScreen::END_POPUP_DELAY);
    EXPECT_EQ(screen->backdrop()->alpha, 1);
    // Its rounded corners are clear; its middle is opaque.
    const Bitmap& bmp = *screen->backdrop()->bitmap;
    // The top byte of a pixel is its alpha, 0 for clear and 255 for opaque.
    EXPECT_EQ(bmp.pixel(0, 0) >> 24, 0u);
    EXPECT_EQ(bmp.pixel(bmp.width() / 2, bmp.height() / 2) >> 24, 255u);
    EXPECT_EQ(filled(board), 3 + 2) << "three spawns and the two preset stars";
  }
}

TEST(GameScreen, AFirstGameRunsTheTutorialOnRowZero) {
  GameWorld world;
  auto screen = open(world, 0, true);
  EXPECT_EQ(screen->score()->scoreText()->text(), "0/40");
  EXPECT_EQ(screen->progression()->label()->text(), "Level 1");
  EXPECT_TRUE(screen->gameMap()->isTuto);
  // Already set here although no time has passed: opening the screen is enough, and the player
  // need not finish the tutorial.
  EXPECT_TRUE(world.player().hasSeenTuto);
  EXPECT_TRUE(screen->gameMap()->getChildByName("TutoBubble"));
  // A replayed tutorial has no level row: objective 50.
  auto replay = std::make_shared<GameScreen>(true, 0, std::nullopt);
  MvkCore::switchToScreen(replay);
  EXPECT_EQ(replay->score()->scoreText()->text(), "0/50");
}

TEST(GameScreen, TheShuffleJokerCostsItsPriceAndComesBackAfterTheShuffle) {
  GameWorld world;
  // The lowest balance that still pays. The refusal test below takes one coin less, so together
  // they fix the comparison at its edge.
  world.player().totalCoins = Registry::PRICE_JOKER_SHUFFLE;
  auto screen = open(world, 1);
  GameMap& board = *screen->gameMap();
  world.wait(1);
  screen->onJokerShuffle();
  EXPECT_EQ(world.player().totalCoins, 0) << "exactly the price leaves nothing";
  EXPECT_EQ(screen->coins()->txtTotalCoins()->text(), "0");
  EXPECT_FALSE(screen->btnJokerShuffle()->enabled());
  EXPECT_EQ(filled(board), 0) << "the values are flying";
  world.wait(GameMap::SHUFFLE_BUTTON_TIME);
  EXPECT_TRUE(screen->btnJokerShuffle()->enabled());
  // As many values land as the row spawned at the start: the shuffle moves them and neither loses
  // nor adds one.
  EXPECT_EQ(filled(board), 3);
}

TEST(GameScreen, WithTooFewCoinsTheShuffleIsRefusedVisibly) {
  GameWorld world;
  world.player().totalCoins = Registry::PRICE_JOKER_SHUFFLE - 1;
  auto screen = open(world, 1);
  world.wait(1);
  // Keeps the values in tile order rather than their count, since a shuffle would leave the count
  // unchanged.
  std::vector<int> before;
  for (auto& t : screen->gameMap()->tiles()) before.push_back(t->value());
  auto prices = screen->priceImages();
  ASSERT_EQ(prices.size(), 3u);
  double restX = prices[0]->x;
  screen->onJokerShuffle();
  EXPECT_EQ(world.player().totalCoins, Registry::PRICE_JOKER_SHUFFLE - 1);
  EXPECT_TRUE(screen->btnJokerShuffle()->enabled());
  // Looks in just past the middle of the refusal, when the tint is strong. The full TIME waited
  // afterwards brings the clock to about one and a half TIMEs, well after its end, when colour and
  // position must be back.
  world.wait(PriceRefusal::TIME / 2 + 0.01);
  EXPECT_FALSE(prices[0]->colorTransform.isIdentity()) << "tinted red";
  EXPECT_LT(prices[0]->colorTransform.greenMultiplier, 0.5);
  world.wait(PriceRefusal::TIME);
  EXPECT_TRUE(prices[0]->colorTransform.isIdentity());
  EXPECT_DOUBLE_EQ(prices[0]->x, restX);
  std::vector<int> after;
  for (auto& t : screen->gameMap()->tiles()) {
    after.push_back(t->value());
    EXPECT_FALSE(t->isLocked);
  }
  EXPECT_EQ(after, before) << "nothing shuffled";
}

TEST(GameScreen, AWonGameRecordsTheBestScoreAndTheNextLevelThenOpensThePopup) {
  GameWorld world;
  // The level played is the last one unlocked, so winning it has to open the next: 4 becomes 5.
  world.player().lastUnlockedLevel = 4;
  world.player().highestScore = 60;
  world.player().totalCoins = 250;
  auto screen = open(world, 4);
  world.wait(1);
  screen->setCurrentScore(80);  // above the objective of 71
  screen->endGame();
  EXPECT_TRUE(screen->ended());
  EXPECT_FALSE(screen->gameMap()->mouseChildren);
  EXPECT_FALSE(screen->btnJokerShuffle()->enabled());
  // The records are checked before the clock moves: endGame writes them itself, without waiting
  // for the popup.
  EXPECT_EQ(world.player().highestScore, 80);
  EXPECT_EQ(world.player().lastUnlockedLevel, 5);
  // The two waits bracket the delay: 0.05 seconds before it there is no popup, 0.05 seconds after
  // it there is one.
  world.wait(GameScreen::END_POPUP_DELAY - 0.05);
  EXPECT_FALSE(screen->endGamePopup());
  world.wait(0.1);
  auto popup = screen->endGamePopup();
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->hasWon());
  EXPECT_EQ(world.player().totalCoins, 260) << "paid at once";
  // The counter and the score stand above the popup so the coins land in sight.
  EXPECT_GT(screen->getChildIndex(screen->coins().get()), screen->getChildIndex(popup.get()));
  EXPECT_GT(screen->getChildIndex(screen->score().get()), screen->getChildIndex(popup.get()));
  EXPECT_FALSE(popup->btnRewarded()) << "no ad service: no video";
  EXPECT_TRUE(popup->getChildByName("btnHome"));
  EXPECT_FALSE(popup->getChildByName("btnClose"));

  // NEXT opens the next row and moves the background on.
  auto before = Registry::globalBG->bitmap;
  screen->onNext();
  auto next = current();
  ASSERT_TRUE(next);
  EXPECT_NE(next, screen);
  EXPECT_EQ(next->iLevel(), 5);
  EXPECT_FALSE(next->launchTuto());
  EXPECT_EQ(world.player().iBGLandscape, 2);
  EXPECT_NE(Registry::globalBG->bitmap, before);
  // Past the last background the frames start again at 1.
  world.player().iBGLandscape = Registry::nbBGFrames;
  next->onNext();
  EXPECT_EQ(world.player().iBGLandscape, 1);
}

// Keeps each event with its parameters in the order logged, so a test can tell the first from the
// second. The other calls do nothing.
struct RecordedSocial : SocialEvents {
  std::vector<std::pair<std::string, Parameters>> logged;
  void initialize() override {}
  void activateApp() override {}
  void logEvent(const std::string& name, const Parameters& p) override {
    logged.push_back({name, p});
  }
};

TEST(GameScreen, TheEndOfAGameIsLoggedTwiceToTheSocialEventsWhenThereAreAny) {
  GameWorld world;
  world.player().nbTotalGames = 6;
  auto social = std::make_shared<RecordedSocial>();
  Services::social = social;
  auto screen = open(world, 2);
  world.wait(1);
  screen->setCurrentScore(12);
  screen->endGame();
  world.wait(GameScreen::END_POPUP_DELAY);
  ASSERT_EQ(social->logged.size(), 2u);
  // Both events carry the same name, source, success and score; only nbGames tells them apart, and
  // it is checked after the loop.
  for (auto& [name, p] : social->logged) {
    EXPECT_EQ(name, "fb_mobile_level_achieved");
    EXPECT_EQ(std::get<std::string>(p.at("fb_mobile_launch_source")), "iOS");
    EXPECT_EQ(std::get<bool>(p.at("fb_success")), true) << "won or lost";
    EXPECT_EQ(std::get<int>(p.at("score")), 12);
  }
  EXPECT_EQ(std::get<int>(social->logged[0].second.at("nbGames")), 1) << "games of this run";
  EXPECT_EQ(std::get<int>(social->logged[1].second.at("nbGames")), 7) << "the player's total";
  // Services::social is global and would otherwise still hold this recorder after the test.
  Services::reset();
}

TEST(GameScreen, ALostGameKeepsTheRecordsAndReplayOpensTheSameLevel) {
  GameWorld world;
  // Level 2 is the last unlocked and 300 is far above the 12 scored below, so a loss that wrote
  // either record would change a number.
  world.player().lastUnlockedLevel = 2;
  world.player().highestScore = 300;
  auto screen = open(world, 2);
  world.wait(1);
  screen->setCurrentScore(12);
  screen->endGame();
  EXPECT_EQ(world.player().highestScore, 300);
  EXPECT_EQ(world.player().lastUnlockedLevel, 2);
  world.wait(GameScreen::END_POPUP_DELAY);
  ASSERT_TRUE(screen->endGamePopup());
  EXPECT_FALSE(screen->endGamePopup()->hasWon());
  EXPECT_TRUE(screen->endGamePopup()->getChildByName("btnClose"));
  screen->onRestart();
  ASSERT_TRUE(current());
  EXPECT_EQ(current()->iLevel(), 2);
  current()->onHome();
  EXPECT_EQ(MvkCore::currentScreen->name, "titleScreen");
}

TEST(GameScreen, ARewardedContinueEmptiesFiveCellsAndGivesTheBoardBack) {
  GameWorld world;
  auto screen = open(world, 0);
  GameMap& board = *screen->gameMap();
  world.wait(1);
  // Fills all sixteen cells, so that each cell the continue empties was a filled one and the count
  // afterwards is exact. On a board with gaps, clearing an empty cell would go unnoticed.
  setCells(board, {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7});
  // The continue has to undo what the end of the game locked, so the game must really end first:
  // the checks below go through the board's flags, the button and each tile.
  screen->endGame();
  world.wait(GameScreen::END_POPUP_DELAY);
  ASSERT_TRUE(screen->endGamePopup());
  screen->onContinue();
  EXPECT_EQ(filled(board), 16 - GameScreen::CONTINUE_CLEARED);
  EXPECT_FALSE(screen->endGamePopup());
  EXPECT_TRUE(screen->hasSeenRewardedAd());
  EXPECT_TRUE(board.canClick);
  EXPECT_TRUE(board.mouseChildren);
  EXPECT_FALSE(board.gameEnded);
  EXPECT_TRUE(screen->btnJokerShuffle()->enabled());
  for (auto& t : board.tiles()) EXPECT_TRUE(t->mouseEnabled);
  // The next end opens the popup again, without a rewarded button.
  screen->endGame();
  world.wait(GameScreen::END_POPUP_DELAY);
  ASSERT_TRUE(screen->endGamePopup());
  EXPECT_FALSE(screen->endGamePopup()->btnRewarded());
}

TEST(GameScreen, PausingTwiceHidesTheSamePopup) {
  GameWorld world;
  auto screen = open(world, 1);
  // One call serves as a switch: the first makes the popup and shows it, the next hides it, the
  // third shows the same one again. onResume only hides it.
  screen->handlePausePopup();
  auto popup = screen->pausePopup();
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->visible);
  screen->handlePausePopup();
  EXPECT_EQ(screen->pausePopup(), popup);
  EXPECT_FALSE(popup->visible);
  screen->handlePausePopup();
  EXPECT_TRUE(popup->visible);
  screen->onResume();
  EXPECT_FALSE(popup->visible);
}

TEST(GameScreen, SharingPutsTheBoardBackWhereItWas) {
  GameWorld world(1080, 1920);
  auto screen = open(world, 3);
  world.wait(1);
  screen->setCurrentScore(1234);
  GameMap& board = *screen->gameMap();
  // Position, parent and child index are noted before the picture is made, because drawing the
  // card borrows the live board and must return it exactly.
  double bx = board.x, by = board.y;
  int index = screen->getChildIndex(&board);
  auto picture = screen->makeSharePicture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 560);
  EXPECT_EQ(picture->height(), 700);
  EXPECT_EQ(picture->straightPixel(0, 0), 0xFFFFFFFFu) << "white where the card draws nothing";
  EXPECT_EQ(board.parent(), screen.get());
  EXPECT_EQ(screen->getChildIndex(&board), index);
  EXPECT_EQ(board.x, bx);
  EXPECT_EQ(board.y, by);
  EXPECT_EQ(board.scaleX, 1);
  screen->onShare();  // no share service: nothing else happens
  EXPECT_EQ(board.parent(), screen.get());
}

// Where the board lies in the share picture: the pixels that change when it
// is left out, as {left, top, right, bottom}.
std::array<int, 4> boardInSharePicture(GameScreen& screen) {
  // Both pictures come from the same resting screen with no time passing between them, so the
  // board is the only thing that can differ.
  auto with = screen.makeSharePicture();
  GameMap& board = *screen.gameMap();
  board.visible = false;
  auto without = screen.makeSharePicture();
  board.visible = true;
  // Starts inside out so that the first differing pixel sets all four edges: from {560, 700, -1,
  // -1}, a difference at (30, 200) gives {30, 200, 30, 200}. Later ones only widen the box.
  std::array<int, 4> box{with->width(), with->height(), -1, -1};
  for (int y = 0; y < with->height(); ++y)
    for (int x = 0; x < with->width(); ++x)
      if (with->straightPixel(x, y) != without->straightPixel(x, y)) {
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
      }
  return box;
}

TEST(GameScreen, TheSharePictureIsTheSameAtEveryWindowSize) {
  std::array<int, 4> first{};
  for (auto [w, h] : {std::pair{480, 800}, {1080, 1920}, {1400, 2100}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    GameWorld world(w, h);
    auto screen = open(world, 3);
    world.wait(1);
    auto picture = screen->makeSharePicture();
    std::array<int, 4> box = boardInSharePicture(*screen);
    // Whole: clear of the picture's edges on every side.
    EXPECT_GT(box[0], 0);
    EXPECT_GT(box[1], 0);
    // The box's right and bottom are the last changed pixels themselves. In a picture 560 wide the
    // last column is 559, so the board may reach 558 at most.
    EXPECT_LT(box[2], picture->width() - 1);
    EXPECT_LT(box[3], picture->height() - 1) << "the bottom row is cut off";
    // The 480 wide window must stay first in the list: its box is the measure for the sizes after
    // it.
    if (w == 480) first = box;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(box[k], first[k], 1) << "edge " << k;
  }
}

TEST(GameScreen, LeavingMidChainLeavesNothingRunning) {
  GameWorld world;
  auto screen = open(world, 0);
  GameMap& board = *screen->gameMap();
  world.wait(1);
  // Two stars and a chain waiting beside them.
  setCells(board, {10, 0, 0, 0, 10, 10, 0, 0, 0, 10, 3, 0, 0, 0, 0, 0});
  // A move made by two taps: press and release on the star to move, then on its neighbour.
  board.pressTile(board.getTile(0, 0));
  board.releaseTile(board.getTile(0, 0));
  board.pressTile(board.getTile(1, 0));
  board.releaseTile(board.getTile(1, 0));
  // Long enough for the star to arrive and the explosion to begin, too short for the chain to
  // finish. The assertion makes sure the screen is left while the board is still busy.
  world.wait(GameMap::MOVE_TIME + 0.3);
  ASSERT_FALSE(board.isIdle());
  screen->handlePausePopup();
  std::weak_ptr<GameScreen> gone = screen;
  // The test's own pointer has to go, or the screen could never expire. The board reference
  // belongs to that screen and must not be used from here on.
  screen.reset();
  MvkCore::switchToScreen(std::make_shared<MvkScreen>());
  // Gives calls already scheduled the time to run out, so whatever is still counted below would be
  // something that keeps itself going.
  world.wait(5);
  EXPECT_TRUE(gone.expired()) << "nothing keeps the screen alive";
  EXPECT_EQ(FrameClock::main().pendingCalls(), 0);
  EXPECT_EQ(Tweens::count(), 0);
}

}  // namespace
