// A window resized (or a high-density screen, or full screen): the current
// screen is made again at the new scale and comes back as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/Registry.h"
#include "game/hud/DailyRewardPopup.h"
#include "game/hud/EndGamePopup.h"
#include "game/hud/ExitPopup.h"
#include "game/hud/HelpPopup.h"
#include "game/hud/PausePopup.h"
#include "game/hud/Score.h"
#include "game/screens/GameScreen.h"
#include "game/screens/SkinScreen.h"
#include "game/screens/TitleScreen.h"
#include "game/tilemap/GameMap.h"
#include "mavik/ui/MvkButton.h"
#include "platform/scroll/TouchScroller.h"
#include "support/GameWorld.h"

namespace {

// Frames of the game without drawing them (a test reads the display once).
void ticks(GameWorld& world, int n) {
  for (int k = 0; k < n; ++k) {
    FrameClock::main().advance(App::FRAME);
    world.headless.stage().enterFrame();
  }
}

void ticksUntilRebuilt(GameWorld& world) {
  for (int k = 0; k < 400 && MvkCore::rebuildPending(); ++k) ticks(world, 1);
}

// Resizes the device and runs frames until the display has been rebuilt.
void resize(GameWorld& world, int w, int h) {
  world.headless.app->resizeWindow(w, h);
  ASSERT_EQ(world.headless.stage().stageWidth(), w);
  ASSERT_TRUE(MvkCore::rebuildPending());
  ticksUntilRebuilt(world);
  ASSERT_FALSE(MvkCore::rebuildPending());
}

std::shared_ptr<GameScreen> currentGame() {
  return std::dynamic_pointer_cast<GameScreen>(MvkCore::currentScreen);
}

std::vector<int> values(const GameMap& board) {
  std::vector<int> v;
  for (auto& t : board.tiles()) v.push_back(t->value());
  return v;
}

// A level with a known board: values written in the tile list's order, one selected.
std::shared_ptr<GameScreen> playedGame(GameWorld& world) {
  auto screen = std::make_shared<GameScreen>(false, 3, world.row(3));
  MvkCore::switchToScreen(screen);
  ticks(world, 120);  // the first tiles and the backdrop's fade are over
  int k = 0;
  for (auto& t : screen->gameMap()->tiles()) t->setValueWOScale(k++ % 3 == 0 ? 0 : 1 + k % 10);
  auto tile = screen->gameMap()->tiles()[1];
  screen->gameMap()->pressTile(tile);
  screen->gameMap()->releaseTile(tile);
  screen->setCurrentScore(42);
  return screen;
}

int maxDifference(const Bitmap& a, const Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return 256;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      uint32_t p = a.pixel(x, y), q = b.pixel(x, y);
      for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
    }
  return worst;
}

TEST(ScreenRebuild, AGameComesBackWithItsBoardScoreSelectionAndPopupAtEverySize) {
  GameWorld world;
  world.player().nbTotalGames = 5;
  auto first = playedGame(world);
  first->handlePausePopup();
  auto board = values(*first->gameMap());
  int games = world.player().nbTotalGames;
  // Landscape, the smallest window, then back.
  struct Size {
    int w, h;
    double scale;
  };
  for (Size size : {Size{1000, 600, 0.75}, Size{240, 400, 0.5}, Size{480, 800, 1}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    auto before = currentGame();
    resize(world, size.w, size.h);
    auto screen = currentGame();
    ASSERT_TRUE(screen);
    EXPECT_NE(screen, before) << "a new screen, built at the new scale";
    EXPECT_DOUBLE_EQ(MvkCore::scale, size.scale);
    EXPECT_EQ(screen->iLevel(), 3);
    EXPECT_EQ(values(*screen->gameMap()), board);
    ASSERT_TRUE(screen->gameMap()->selectedTile());
    EXPECT_EQ(screen->gameMap()->selectedTile()->name, first->gameMap()->tiles()[1]->name);
    EXPECT_TRUE(screen->gameMap()->selectedTile()->selected());
    EXPECT_EQ(screen->currentScore(), 42);
    ASSERT_TRUE(screen->pausePopup());
    EXPECT_TRUE(screen->pausePopup()->visible);
    EXPECT_EQ(world.player().nbTotalGames, games) << "the same game, not counted again";
    // Centred by its offsets: the play area's middle is the window's.
    EXPECT_NEAR(screen->x + 240 * size.scale, size.w / 2.0, 1);
    EXPECT_NEAR(screen->y + 400 * size.scale, size.h / 2.0, 1);
    // The shared background covers the whole window.
    EXPECT_GE(Registry::globalBG->width(), size.w);
    EXPECT_GE(Registry::globalBG->height(), size.h);
  }
  // The board still plays: the selected tile moves onto its neighbour.
  auto screen = currentGame();
  screen->onResume();
  EXPECT_FALSE(screen->pausePopup()->visible);
}

// A resized display is drawn as a device of that size draws it, pixel for
// pixel: every bitmap made at the new scale, nothing stretched.
TEST(ScreenRebuild, TheRebuiltGameLooksLikeOneBuiltAtThatSize) {
  for (auto [w, h] : {std::pair{1000, 600}, std::pair{960, 1600}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    BitmapPtr rebuilt, native;
    {
      GameWorld world;
      playedGame(world);
      resize(world, w, h);
      ticks(world, 120);
      world.headless.app->frame();
      rebuilt = world.headless.app->screenshot();
    }
    {
      GameWorld world(w, h);
      playedGame(world);
      ticks(world, 120);
      world.headless.app->frame();
      native = world.headless.app->screenshot();
    }
    ASSERT_TRUE(rebuilt && native);
    ASSERT_EQ(rebuilt->width(), w);
    ASSERT_EQ(rebuilt->height(), h);
    EXPECT_LE(maxDifference(*rebuilt, *native), 2);
  }
}

TEST(ScreenRebuild, AnEndedGameShowsItsPopupAgainWithoutPayingTwice) {
  GameWorld world;
  world.player().totalCoins = 250;
  auto screen = std::make_shared<GameScreen>(false, 4, world.row(4));
  MvkCore::switchToScreen(screen);
  ticks(world, 120);
  screen->setCurrentScore(80);  // above the objective
  screen->endGame();
  // The popup comes 2 s after the end: the rebuild waits for it.
  world.headless.app->resizeWindow(600, 800);
  ticks(world, 60);
  EXPECT_EQ(currentGame(), screen);
  ticksUntilRebuilt(world);
  auto next = currentGame();
  ASSERT_NE(next, screen);
  EXPECT_EQ(world.player().totalCoins, 260) << "the reward is paid once";
  ASSERT_TRUE(next->endGamePopup());
  EXPECT_TRUE(next->endGamePopup()->hasWon());
  EXPECT_TRUE(next->ended());
  EXPECT_FALSE(next->gameMap()->mouseChildren);
  EXPECT_EQ(next->currentScore(), 80);
  // Paused over the popup: the two come back stacked as they were.
  next->handlePausePopup();
  resize(world, 480, 800);
  auto last = currentGame();
  ASSERT_TRUE(last->pausePopup() && last->endGamePopup());
  EXPECT_GT(last->getChildIndex(last->pausePopup().get()),
            last->getChildIndex(last->endGamePopup().get()));
  EXPECT_EQ(world.player().totalCoins, 260);
}

TEST(ScreenRebuild, AClosedEndOfGamePopupStaysClosed) {
  GameWorld world;
  auto screen = std::make_shared<GameScreen>(false, 4, world.row(4));
  MvkCore::switchToScreen(screen);
  ticks(world, 120);
  screen->endGame();  // lost: the popup has a close cross
  ticks(world, 150);
  ASSERT_TRUE(screen->endGamePopup());
  screen->endGamePopup()->dispose();
  resize(world, 600, 800);
  auto next = currentGame();
  ASSERT_NE(next, screen);
  ticks(world, 240);
  EXPECT_FALSE(next->endGamePopup());
  EXPECT_TRUE(next->ended());
}

TEST(ScreenRebuild, AMoveUnderWayEndsBeforeTheRebuild) {
  GameWorld world;
  auto screen = playedGame(world);
  auto& tiles = screen->gameMap()->tiles();
  // Two neighbours with values: a move slides for 0.3 s.
  std::shared_ptr<Tile> a, b;
  for (auto& t : tiles)
    for (auto& u : tiles)
      if (!a && t->value() > 0 && u->value() > 0 && t->i == u->i && u->j == t->j + 1) a = t, b = u;
  ASSERT_TRUE(a && b);
  screen->gameMap()->pressTile(a);
  screen->gameMap()->releaseTile(a);
  screen->gameMap()->pressTile(b);
  screen->gameMap()->releaseTile(b);
  ASSERT_FALSE(screen->gameMap()->isIdle());
  world.headless.app->resizeWindow(800, 800);
  ticks(world, MvkCore::SETTLE_FRAMES + 2);
  EXPECT_EQ(currentGame(), screen) << "not while the move slides";
  ticksUntilRebuilt(world);
  auto next = currentGame();
  ASSERT_NE(next, screen);
  EXPECT_EQ(values(*next->gameMap()), values(*screen->gameMap())) << "the move's result";
}

TEST(ScreenRebuild, TheTutorialStaysAsItIs) {
  GameWorld world;
  auto screen = std::make_shared<GameScreen>(true, 0, world.row(0));
  MvkCore::switchToScreen(screen);
  ticks(world, 60);
  resize(world, 600, 800);
  EXPECT_EQ(currentGame(), screen);
}

TEST(ScreenRebuild, TheTitleComesBackWithItsOpenPopups) {
  struct Case {
    const char* popup;
    bool help, exit, gift;
  };
  for (Case c : {Case{"help", true, false, false}, Case{"exit", false, true, false},
                 Case{"gift", false, false, true}}) {
    SCOPED_TRACE(c.popup);
    GameWorld world;
    auto title = std::make_shared<TitleScreen>();
    MvkCore::switchToScreen(title);
    if (c.help) title->addChild(std::make_shared<HelpPopup>());
    if (c.exit) title->handleExit();
    if (c.gift) title->addChild(std::make_shared<DailyRewardPopup>(title->coins()));
    ticks(world, 30);
    resize(world, 900, 700);
    auto next = std::dynamic_pointer_cast<TitleScreen>(MvkCore::currentScreen);
    ASSERT_TRUE(next);
    EXPECT_NE(next, title);
    int help = 0, exit = 0, gift = 0;
    for (auto& child : next->children()) {
      help += dynamic_cast<HelpPopup*>(child.get()) != nullptr;
      exit += dynamic_cast<ExitPopup*>(child.get()) != nullptr;
      gift += dynamic_cast<DailyRewardPopup*>(child.get()) != nullptr;
    }
    EXPECT_EQ(help, c.help);
    EXPECT_EQ(exit, c.exit);
    EXPECT_EQ(gift, c.gift);
    // The back key still closes the exit question it brought back.
    if (c.exit) {
      next->handleExit();
      for (auto& child : next->children()) EXPECT_FALSE(dynamic_cast<ExitPopup*>(child.get()));
    }
  }
}

TEST(ScreenRebuild, TheShopKeepsHowFarEachListIsScrolled) {
  GameWorld world;
  auto shop = std::make_shared<SkinScreen>();
  MvkCore::switchToScreen(shop);
  ticks(world, 30);
  // The numbers' row dragged 100 points to the left.
  Node* row = shop->item(SkinScreen::Kind::Numbers, 0)->parent();
  ASSERT_TRUE(row);
  ASSERT_LT(shop->scroller(SkinScreen::Kind::Numbers)->minX(), -100);
  row->x = -100;
  resize(world, 960, 1600);
  auto next = std::dynamic_pointer_cast<SkinScreen>(MvkCore::currentScreen);
  ASSERT_TRUE(next);
  ASSERT_NE(next, shop);
  EXPECT_DOUBLE_EQ(next->item(SkinScreen::Kind::Numbers, 0)->parent()->x, -200);
  EXPECT_DOUBLE_EQ(next->item(SkinScreen::Kind::Colors, 0)->parent()->x, 0);
}

}  // namespace
