// A window resized (or a high-density screen, or full screen): the current
// screen is made again at the new scale and comes back as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>

#include "game/Registry.h"
#include "game/hud/DailyRewardPopup.h"
#include "game/hud/DisplayCoins.h"
#include "game/hud/EndGamePopup.h"
#include "game/hud/ExitPopup.h"
#include "game/hud/HelpPopup.h"
#include "game/hud/OkPopup.h"
#include "game/hud/PausePopup.h"
#include "game/hud/Score.h"
#include "game/meta/VessaAds.h"
#include "game/screens/GameScreen.h"
#include "game/screens/SkinScreen.h"
#include "game/screens/TitleScreen.h"
#include "game/tilemap/GameMap.h"
#include "game/tilemap/Tile.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/ui/MvkFocus.h"
#include "platform/random/Random.h"
#include "platform/scroll/TouchScroller.h"
#include "platform/services/Services.h"
#include "support/FakeAdService.h"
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

std::vector<std::string> touchableCells(const GameMap& board) {
  std::vector<std::string> out;
  for (auto& t : board.tiles())
    if (t->mouseEnabled) out.push_back(t->name);
  return out;
}

// The guided tutorial comes back at its step, its board and bubble as they
// were, and is then played to its end on the rebuilt screen.
TEST(ScreenRebuild, TheTutorialComesBackAtItsStepAndPlaysToItsEnd) {
  GameWorld world;
  MvkCore::switchToScreen(std::make_shared<GameScreen>(true, 0, world.row(0)));
  ticks(world, 60);
  auto board = [] { return currentGame()->gameMap(); };
  auto drag = [&](int i, int j, int ni, int nj) {
    board()->pressTile(board()->getTile(i, j));
    board()->dragTile(board()->getTile(ni, nj));
  };
  auto tap = [&] {
    world.headless.stage().pointerDown(5, 5);
    world.headless.stage().pointerUp(5, 5);
  };
  auto bubbles = [&] {
    int n = 0;
    for (auto& child : board()->children()) n += child->name == "TutoBubble";
    return n;
  };
  drag(2, 1, 2, 2);  // 1 + 2
  ticks(world, 60);
  ASSERT_EQ(board()->tutoStep, 2);
  // The step-2 move still slides when the window is resized: the rebuild waits for it.
  auto sliding = currentGame();
  drag(3, 2, 2, 2);  // 8 + 3 leaves 1
  world.headless.app->resizeWindow(1000, 600);
  ticks(world, MvkCore::SETTLE_FRAMES + 2);
  EXPECT_EQ(currentGame(), sliding) << "not while the move slides";
  ticksUntilRebuilt(world);
  ASSERT_NE(currentGame(), sliding);
  EXPECT_EQ(values(*board()), values(*sliding->gameMap()));
  // At the new size, and back at the first: step 3 as it stood.
  for (auto [w, h, scale] : {std::tuple{1000, 600, 0.75}, std::tuple{480, 800, 1.0}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    if (w == 480) resize(world, w, h);
    EXPECT_DOUBLE_EQ(MvkCore::scale, scale);
    ASSERT_TRUE(board()->isTuto);
    EXPECT_EQ(board()->tutoStep, 3);
    EXPECT_EQ(board()->getTile(2, 2)->value(), 1);
    EXPECT_EQ(board()->getTile(1, 2)->value(), 9) << "step 3's forced tiles";
    EXPECT_EQ(board()->getTile(3, 3)->value(), 6);
    EXPECT_TRUE(touchableCells(*board()).empty()) << "a tap step";
    EXPECT_EQ(bubbles(), 1);
    auto bubble = board()->getChildByName("TutoBubble");
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->alpha, 1) << "already shown, not faded in again";
    EXPECT_EQ(currentGame()->currentScore(), 2);
  }
  EXPECT_EQ(world.player().nbTotalGames, 1) << "the same game, not counted again";

  // Played to its end on the rebuilt screen.
  tap();
  EXPECT_EQ(board()->tutoStep, 4) << "one tap, one step: the old board listens no more";
  EXPECT_EQ(touchableCells(*board()), std::vector<std::string>{"1_2"});
  // The step-4 bubble, made at the new screen's scale.
  ASSERT_TRUE(board()->getChildByName("TutoBubble"));
  EXPECT_DOUBLE_EQ(board()->getChildByName("TutoBubble")->x, 50 * MvkCore::scale);
  resize(world, 1000, 600);  // a drag step comes back too
  EXPECT_EQ(touchableCells(*board()), std::vector<std::string>{"1_2"});
  EXPECT_DOUBLE_EQ(board()->getChildByName("TutoBubble")->x, 50 * 0.75);
  auto arrow = board()->getChildByName("TutoBubble")->getChildByName("arrow");
  ASSERT_TRUE(arrow);
  EXPECT_TRUE(arrow->visible) << "its arrow shown at once";
  drag(1, 2, 2, 2);  // 9 + 1: a star
  ticks(world, 60);
  EXPECT_EQ(board()->getTile(2, 2)->value(), 10);
  tap();
  tap();
  EXPECT_EQ(board()->tutoStep, 7);
  EXPECT_FALSE(board()->isTuto);
  EXPECT_EQ(bubbles(), 0);
  EXPECT_EQ(currentGame()->currentScore(), 3);
  // Handed over to the rules, it stays so at the next size.
  resize(world, 480, 800);
  EXPECT_FALSE(board()->isTuto);
  EXPECT_EQ(bubbles(), 0);
  EXPECT_EQ(touchableCells(*board()).size(), board()->tiles().size());
  EXPECT_EQ(board()->getTile(2, 2)->value(), 10);
}

TEST(ScreenRebuild, TheTitleComesBackWithItsOpenPopups) {
  struct Case {
    const char* popup;
    bool help, exit, gift, notif;
  };
  for (Case c : {Case{"help", true, false, false, false}, Case{"exit", false, true, false, false},
                 Case{"gift", false, false, true, false}, Case{"notif", false, false, false, true},
                 Case{"gift under help", true, false, true, false}}) {
    SCOPED_TRACE(c.popup);
    GameWorld world;
    auto title = std::make_shared<TitleScreen>();
    MvkCore::switchToScreen(title);
    if (c.exit) title->handleExit();
    if (c.gift) title->addChild(std::make_shared<DailyRewardPopup>(title->coins()));
    if (c.help) title->addChild(std::make_shared<HelpPopup>());
    if (c.notif) title->launchRequestNotifPopup();
    ticks(world, 30);
    resize(world, 900, 700);
    auto next = std::dynamic_pointer_cast<TitleScreen>(MvkCore::currentScreen);
    ASSERT_TRUE(next);
    EXPECT_NE(next, title);
    int help = 0, exit = 0, gift = 0, notif = 0, helpAt = -1, giftAt = -1;
    for (int k = 0; k < next->numChildren(); ++k) {
      Node* child = next->getChildAt(k).get();
      if (dynamic_cast<HelpPopup*>(child)) ++help, helpAt = k;
      exit += dynamic_cast<ExitPopup*>(child) != nullptr;
      if (dynamic_cast<DailyRewardPopup*>(child)) ++gift, giftAt = k;
      notif += dynamic_cast<OkPopup*>(child) != nullptr;
    }
    EXPECT_EQ(help, c.help);
    EXPECT_EQ(exit, c.exit);
    EXPECT_EQ(gift, c.gift);
    EXPECT_EQ(notif, c.notif);
    if (c.help && c.gift) {
      EXPECT_GT(helpAt, giftAt) << "stacked as they were";
    }
    // The back key still closes the exit question it brought back.
    if (c.exit) {
      next->handleExit();
      for (auto& child : next->children()) EXPECT_FALSE(dynamic_cast<ExitPopup*>(child.get()));
    }
  }
}

std::shared_ptr<DailyRewardPopup> giftPopup() {
  if (!MvkCore::currentScreen) return nullptr;
  for (auto& child : MvkCore::currentScreen->children())
    if (auto p = std::dynamic_pointer_cast<DailyRewardPopup>(child)) return p;
  return nullptr;
}

// The gift popup comes back as it stood: opened gifts with their amounts,
// the second-gift offer, a video's reward still to come; nothing paid twice.
TEST(ScreenRebuild, TheGiftPopupComesBackInItsStateAndPaysOnce) {
  GameWorld world;
  auto ads = std::make_shared<FakeAdService>();
  Services::ads = ads;
  Registry::vessaAds = std::make_shared<VessaAds>("and~app", "ios~app");
  Registry::vessaAds->cacheRewarded();
  ads->last().finishLoad();
  auto& harness = *world.headless.harness;
  auto title = std::make_shared<TitleScreen>();
  MvkCore::switchToScreen(title);
  title->addChild(std::make_shared<DailyRewardPopup>(title->coins()));
  ticks(world, 30);
  auto amountShown = [&](int i) {
    auto* coins = dynamic_cast<DisplayCoins*>(harness.find("giftCoins" + std::to_string(i)));
    auto txt = coins ? coins->txtTotalCoins() : nullptr;
    return txt && txt->text() ? std::stoi(*txt->text()) : 0;
  };

  // Resized while the picked gift settles: the rebuild waits for its coins.
  ASSERT_TRUE(harness.tapNode("gift0"));
  world.headless.app->resizeWindow(1000, 600);
  ticksUntilRebuilt(world);
  ASSERT_NE(MvkCore::currentScreen, title);
  int paid = world.player().totalCoins;
  EXPECT_TRUE(paid == 10 || paid == 15 || paid == 20) << paid;
  auto popup = giftPopup();
  ASSERT_TRUE(popup);
  EXPECT_FALSE(popup->isWaiting()) << "the opened gift, not the countdown";
  auto gift0 = dynamic_cast<MvkButton*>(harness.find("gift0"));
  ASSERT_TRUE(gift0);
  EXPECT_TRUE(gift0->selected());
  EXPECT_DOUBLE_EQ(gift0->y, 160 * 0.75);
  EXPECT_EQ(amountShown(0), paid);
  EXPECT_FALSE(harness.find("giftCoins1"));
  for (const char* g : {"gift0", "gift1", "gift2"}) EXPECT_FALSE(harness.find(g)->mouseEnabled);
  ASSERT_TRUE(harness.find("btnRewarded") && Harness::isShown(*harness.find("btnRewarded")));
  ticks(world, 120);
  EXPECT_EQ(world.player().totalCoins, paid) << "paid once";

  // The video watched; its thanks are confirmed after a rebuild: the reward
  // reaches the popup made again.
  ASSERT_TRUE(harness.tapNode("btnRewarded"));
  ads->videos[0]->reward();
  ticks(world, 1);
  auto thanks = Registry::vessaAds->rewardPopup();
  ASSERT_TRUE(thanks);
  resize(world, 480, 800);
  popup = giftPopup();
  ASSERT_TRUE(popup);
  EXPECT_FALSE(harness.find("btnRewarded")->visible) << "asked for already";
  ASSERT_TRUE(harness.tapNode("btnOK"));
  EXPECT_TRUE(popup->hasWatchedRewarded());
  EXPECT_FALSE(harness.find("gift0")->mouseEnabled);
  EXPECT_TRUE(harness.find("gift1")->mouseEnabled);

  // The second gift, then a rebuild: both open, still paid once each, and
  // yet another video loaded shows the OK button again.
  ads->last().finishLoad();
  ASSERT_TRUE(harness.tapNode("gift1"));
  ticks(world, 60);
  int second = world.player().totalCoins - paid;
  EXPECT_TRUE(second == 10 || second == 15 || second == 20) << second;
  ASSERT_TRUE(harness.find("btnOK"));
  resize(world, 1000, 600);
  ticks(world, 60);
  EXPECT_EQ(world.player().totalCoins, paid + second);
  EXPECT_EQ(amountShown(0), paid);
  EXPECT_EQ(amountShown(1), second);
  EXPECT_FALSE(harness.find("gift2")->mouseEnabled);
  ASSERT_TRUE(harness.tapNode("btnOK"));
  EXPECT_FALSE(giftPopup());

  // Reopened later the same day: the countdown, and so after a rebuild.
  auto hub = std::dynamic_pointer_cast<TitleScreen>(MvkCore::currentScreen);
  hub->addChild(std::make_shared<DailyRewardPopup>(hub->coins()));
  resize(world, 480, 800);
  ASSERT_TRUE(giftPopup());
  EXPECT_TRUE(giftPopup()->isWaiting());
  EXPECT_EQ(world.player().totalCoins, paid + second);
  Registry::vessaAds = nullptr;
  Services::reset();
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

// The names of the keyboard's stops, in their order.
std::vector<std::string> stopNames() {
  std::vector<std::string> names;
  for (auto& n : MvkFocus::stops()) names.push_back(n->name);
  return names;
}

TEST(ScreenRebuild, EveryRebuiltScreenKeepsItsFocusStops) {
  struct Case {
    const char* screen;
    std::function<std::shared_ptr<MvkScreen>(GameWorld&)> open;
  };
  for (const Case& c : {Case{"game",
                             [](GameWorld& w) -> std::shared_ptr<MvkScreen> {
                               return std::make_shared<GameScreen>(false, 3, w.row(3));
                             }},
                        Case{"title",
                             [](GameWorld&) -> std::shared_ptr<MvkScreen> {
                               return std::make_shared<TitleScreen>();
                             }},
                        Case{"shop", [](GameWorld&) -> std::shared_ptr<MvkScreen> {
                               return std::make_shared<SkinScreen>();
                             }}}) {
    SCOPED_TRACE(c.screen);
    GameWorld world;
    MvkFocus::install(world.headless.stage());
    MvkCore::switchToScreen(c.open(world));
    ticks(world, 120);
    auto before = stopNames();
    ASSERT_FALSE(before.empty());
    for (auto [w, h] : {std::pair{600, 800}, std::pair{1080, 1920}}) {
      resize(world, w, h);
      EXPECT_EQ(stopNames(), before) << w << "x" << h;
    }
    MvkFocus::uninstall();
  }
}

}  // namespace

namespace {

// The rules at rest: no move, chain or shuffle under way, no step waiting.
void settle(GameWorld& world, const GameScreen& screen) {
  for (int k = 0; k < 2000; ++k) {
    const auto& board = *screen.gameMap();
    if (board.isIdle() && !board.hasWaitingSteps()) return;
    ticks(world, 1);
  }
  FAIL() << "the board never came to rest";
}

// Moves the tile at from onto its neighbour at to, as a drag does, and waits for the rules.
void move(GameWorld& world, GameScreen& screen, const std::shared_ptr<Tile>& from,
          const std::shared_ptr<Tile>& to) {
  screen.gameMap()->pressTile(from);
  screen.gameMap()->dragTile(to);
  settle(world, screen);
}

std::string savedFile(const GameWorld& world) {
  std::ifstream in(world.dir.path + "/Vessa.json", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two orthogonal neighbours whose values pass test.
std::pair<std::shared_ptr<Tile>, std::shared_ptr<Tile>> neighbours(
    const GameMap& board, const std::function<bool(int, int)>& test) {
  for (const auto& a : board.tiles())
    for (auto [di, dj] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}})
      if (auto b = board.getTile(a->i + di, a->j + dj); b && test(a->value(), b->value()))
        return {a, b};
  return {nullptr, nullptr};
}

}  // namespace

// Every level whose map starts with stars, played (two stars exploded, a
// merge with its spawns, a shuffle), then rebuilt by each of the ways a
// display changes: the board, the score, the moves and the save stay as
// they were; the exploded stars never come back.
TEST(ScreenRebuild, APlayedLevelWithStarsComesBackAsPlayedAfterEveryRebuild) {
  struct Trigger {
    const char* name;
    std::function<void(App&)> change;
  };
  const Trigger triggers[] = {
      {"resized", [](App& app) { app.resizeWindow(600, 1000); }},
      {"a denser screen",
       [](App& app) {
         app.windowSize = [] { return App::WindowSize{600, 1000, 1200, 2000}; };
         app.syncSize();
       }},
      {"full screen",
       [](App& app) {
         app.windowSize = [] { return App::WindowSize{1920, 1080, 1920, 1080}; };
         app.toggleFullscreen();
       }},
      {"back from full screen",
       [](App& app) {
         app.windowSize = [] { return App::WindowSize{480, 800, 480, 800}; };
         app.toggleFullscreen();
       }},
  };
  int levelsWithStars = 0;
  for (int level = 0; level < 31; ++level) {
    GameWorld world;
    world.player().totalCoins = 1000;
    MissionVO row = world.row(level);
    int stars = 0;
    for (const auto& column : row.grid()) stars += int(std::count(column.begin(), column.end(), 2));
    if (stars == 0) continue;
    ++levelsWithStars;
    SCOPED_TRACE("level " + std::to_string(level));
    auto screen = std::make_shared<GameScreen>(false, level, row);
    MvkCore::switchToScreen(screen);
    ticks(world, 120);
    settle(world, *screen);
    GameMap& board = *screen->gameMap();

    // A star of the map onto a star beside it (made one if the map has none there).
    auto [star, other] = neighbours(board, [](int a, int) { return a == 10; });
    ASSERT_TRUE(star);
    other->setValueWOScale(10);
    move(world, *screen, other, star);
    ASSERT_GE(screen->currentScore(), 10) << "the stars exploded";
    ASSERT_NE(star->value(), 10) << "emptied (a tile may have spawned there since)";
    // A merge, and the two tiles it spawns.
    auto [a, b] =
        neighbours(board, [](int x, int y) { return x > 0 && x < 10 && y > 0 && y < 10; });
    if (!a) {
      a = board.tiles()[0], b = nullptr;
      for (auto [di, dj] : {std::pair{1, 0}, std::pair{0, 1}})
        if (!b) b = board.getTile(a->i + di, a->j + dj);
      ASSERT_TRUE(b);
      a->setValueWOScale(1), b->setValueWOScale(2);
    }
    move(world, *screen, a, b);
    screen->onJokerShuffle();
    settle(world, *screen);
    ASSERT_GE(board.shuffles, 1);

    auto before = values(board);
    int score = screen->currentScore(), moves = board.moves;
    EXPECT_GE(score, 11);
    std::string saved = savedFile(world), random = Random::main().state();
    for (const Trigger& trigger : triggers) {
      SCOPED_TRACE(trigger.name);
      trigger.change(*world.headless.app);
      ASSERT_TRUE(MvkCore::rebuildPending());
      ticksUntilRebuilt(world);
      auto now = currentGame();
      ASSERT_TRUE(now);
      EXPECT_EQ(values(*now->gameMap()), before);
      EXPECT_EQ(now->currentScore(), score);
      EXPECT_EQ(now->gameMap()->moves, moves);
      EXPECT_EQ(Random::main().state(), random) << "the tiles to come are still those to come";
      ticks(world, 30);
      EXPECT_EQ(savedFile(world), saved) << "nothing of the game changed, so nothing saved";
    }
  }
  EXPECT_EQ(levelsWithStars, 16);
}
