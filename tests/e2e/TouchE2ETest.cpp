// Touch as a phone's player uses it: SDL's finger events pushed onto SDL's
// own queue (the dummy video driver's), polled and handed to the
// application as a window's events are. One finger plays as the mouse does,
// a second one meanwhile is ignored, a touch the system took away cancels
// its press, the shop's lists follow the finger, and a touch hides the
// keyboard's focus ring. Also the program itself, by `touch` script lines.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/screens/GameScreen.h"
#include "game/screens/Screens.h"
#include "game/screens/SkinScreen.h"
#include "game/tilemap/GameMap.h"
#include "mavik/ui/MvkFocus.h"
#include "platform/scroll/TouchScroller.h"
#include "support/GameWorld.h"

namespace {

// The application's SDL event queue under the dummy driver.
class Fingers {
 public:
  explicit Fingers(GameWorld& world) : world_(world) {
    ok_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  ~Fingers() {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (ok_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
  bool ok() const { return ok_; }

  // A finger at a point of the stage, in pixels (SDL gives a fraction of the window).
  void down(SDL_FingerID id, Point p) { push(SDL_FINGERDOWN, id, p); }
  void move(SDL_FingerID id, Point p) { push(SDL_FINGERMOTION, id, p); }
  void up(SDL_FingerID id, Point p) { push(SDL_FINGERUP, id, p); }
  void window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
  }
  // What was pushed reaches the application, then one frame runs.
  void deliver() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) world_.headless.app->handleEvent(e);
    world_.headless.harness->frames(1);
  }
  // One finger from a to b over that many frames, lifted at b.
  void drag(SDL_FingerID id, Point a, Point b, int frames) {
    down(id, a);
    deliver();
    for (int k = 1; k <= frames; ++k) {
      double t = double(k) / frames;
      move(id, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
      deliver();
    }
    up(id, b);
    deliver();
  }

 private:
  void push(Uint32 type, SDL_FingerID id, Point p) {
    Stage& stage = world_.headless.stage();
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = float(p.x / stage.stageWidth());
    e.tfinger.y = float(p.y / stage.stageHeight());
    e.tfinger.pressure = type == SDL_FINGERUP ? 0.f : 1.f;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  GameWorld& world_;
  bool ok_ = false;
};

// Row 3 (4 x 5, objective 95) one move from a win: the 1 at 0_0 onto the 2 at 1_0.
struct Level {
  explicit Level(GameWorld& world) {
    screen = std::make_shared<GameScreen>(false, 3, world.row(3));
    MvkCore::switchToScreen(screen);
    world.headless.harness->wait(1.5);
    board = screen->gameMap().get();
    for (auto& t : board->tiles()) t->setValue(0);
    board->getTile(0, 0)->setValueWOScale(1);
    board->getTile(1, 0)->setValueWOScale(2);
    board->getTile(3, 4)->setValueWOScale(9);
    screen->setCurrentScore(94);
    world.headless.harness->frames(2);
  }
  // A cell's centre on the stage (480 x 800: reference points are pixels).
  Point cell(int i, int j) const { return {117.0 + 82 * i, 226.0 + 82 * j}; }
  int value(int i, int j) const { return board->getTile(i, j)->value(); }
  std::string selected() const {
    auto t = board->selectedTile();
    return t ? t->name : "none";
  }

  std::shared_ptr<GameScreen> screen;
  GameMap* board = nullptr;
};

struct Counts {
  explicit Counts(Stage& stage) {
    stage.on(EventType::Press, [this](Event&) { ++presses; });
    stage.on(EventType::Release, [this](Event&) { ++releases; });
  }
  int presses = 0, releases = 0;
};

// The level above, its fingers, and the stage's presses and releases counted.
class TouchOnALevel : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fingers.ok()) << SDL_GetError(); }

  GameWorld world;
  Fingers fingers{world};
  Level level{world};
  Counts counts{world.headless.stage()};
};

TEST_F(TouchOnALevel, OneFingerWinsALevelAsTheMouseDoes) {
  // A tap selects, as a click does.
  fingers.down(3, level.cell(3, 4));
  fingers.deliver();
  fingers.up(3, level.cell(3, 4));
  fingers.deliver();
  EXPECT_EQ(level.selected(), "3_4");
  // A drag of one finger makes the move and wins the level.
  fingers.drag(3, level.cell(0, 0), level.cell(1, 0), 12);
  world.headless.harness->wait(0.5);
  EXPECT_EQ(level.value(1, 0), 3);
  EXPECT_EQ(level.value(0, 0), 0);
  EXPECT_EQ(level.screen->currentScore(), 95);
  world.headless.harness->wait(2.5);
  Node* popup = world.headless.harness->find("EndGamePopup", true);
  ASSERT_TRUE(popup);
  EXPECT_TRUE(Harness::isShown(*popup));
  EXPECT_EQ(world.player().lastUnlockedLevel, 4);
}

TEST_F(TouchOnALevel, ASecondFingerWhileOneIsDownIsIgnored) {
  fingers.down(1, level.cell(0, 0));
  fingers.deliver();
  // The second finger touches another tile and sweeps far to the right: had
  // the pointer jumped to it, the first press would read as a drag.
  fingers.down(2, level.cell(1, 0));
  fingers.deliver();
  for (int k = 1; k <= 6; ++k) {
    fingers.move(2, {level.cell(1, 0).x + 30 * k, level.cell(1, 0).y + 20 * k});
    fingers.deliver();
  }
  fingers.up(2, level.cell(3, 4));
  fingers.deliver();
  EXPECT_EQ(counts.presses, 1) << "no second press";
  EXPECT_EQ(counts.releases, 0) << "the second finger's lift releases nothing";
  EXPECT_EQ(level.value(0, 0), 1) << "no move";
  EXPECT_EQ(level.value(1, 0), 2);
  fingers.up(1, level.cell(0, 0));
  fingers.deliver();
  EXPECT_EQ(counts.releases, 1);
  EXPECT_EQ(level.selected(), "0_0") << "the first finger's tap";
}

TEST_F(TouchOnALevel, ATouchTheSystemCancelledSelectsAndPressesNothing) {
  // The system takes the touch (a gesture of the phone's shell): the window
  // loses the focus, then the finger lifts where it was, without moving.
  fingers.down(1, level.cell(0, 0));
  fingers.deliver();
  fingers.window(SDL_WINDOWEVENT_FOCUS_LOST);
  fingers.deliver();
  fingers.up(1, level.cell(0, 0));
  fingers.window(SDL_WINDOWEVENT_FOCUS_GAINED);
  fingers.deliver();
  EXPECT_EQ(level.selected(), "none");
  EXPECT_EQ(counts.releases, 1) << "the press is over";
  EXPECT_FALSE(world.headless.stage().pointerIsDown());
  // The same on a button: no click.
  Node* pause = world.headless.harness->find("btnPause", true);
  ASSERT_TRUE(pause);
  Rect b = pause->boundsIn(nullptr);
  Point centre{b.x + b.width / 2, b.y + b.height / 2};
  fingers.down(2, centre);
  fingers.deliver();
  fingers.window(SDL_WINDOWEVENT_MINIMIZED);
  fingers.up(2, centre);
  fingers.window(SDL_WINDOWEVENT_RESTORED);
  fingers.deliver();
  world.headless.harness->wait(0.5);
  EXPECT_EQ(world.headless.harness->find("PausePopup"), nullptr);
  // A finger that moved once the game was back is lifted as usual: a tap.
  fingers.down(3, level.cell(0, 0));
  fingers.deliver();
  fingers.window(SDL_WINDOWEVENT_FOCUS_LOST);
  fingers.window(SDL_WINDOWEVENT_FOCUS_GAINED);
  fingers.move(3, {level.cell(0, 0).x + 2, level.cell(0, 0).y});
  fingers.up(3, {level.cell(0, 0).x + 2, level.cell(0, 0).y});
  fingers.deliver();
  EXPECT_EQ(level.selected(), "0_0");
  // A taken finger whose lift never comes does not hold the pointer for
  // good: the next finger ends it and plays.
  fingers.down(4, level.cell(1, 0));
  fingers.deliver();
  fingers.window(SDL_WINDOWEVENT_FOCUS_LOST);
  fingers.window(SDL_WINDOWEVENT_FOCUS_GAINED);
  fingers.deliver();
  fingers.down(5, level.cell(3, 4));
  fingers.up(5, level.cell(3, 4));
  fingers.deliver();
  EXPECT_EQ(level.selected(), "3_4");
  EXPECT_EQ(level.value(0, 0), 1) << "no move came of any of it";
  EXPECT_EQ(level.value(1, 0), 2);
}

TEST_F(TouchOnALevel, ATouchHidesTheFocusRingAsAPressDoes) {
  MvkFocus::install(world.headless.stage());
  world.headless.harness->key(KEY_TAB);
  EXPECT_TRUE(MvkFocus::ringShown());
  fingers.down(1, level.cell(3, 4));
  fingers.deliver();
  EXPECT_FALSE(MvkFocus::ringShown());
  fingers.up(1, level.cell(3, 4));
  fingers.deliver();
  world.headless.harness->key(KEY_TAB);
  EXPECT_TRUE(MvkFocus::ringShown()) << "the next key shows it again";
  MvkFocus::uninstall();
}

TEST(TouchE2E, TheShopListFollowsTheFingerAndCoastsOnAfterAFlick) {
  GameWorld world;
  Fingers fingers(world);
  ASSERT_TRUE(fingers.ok()) << SDL_GetError();
  Screens::openSkins();
  auto shop = std::dynamic_pointer_cast<SkinScreen>(MvkCore::currentScreen);
  ASSERT_TRUE(shop);
  world.headless.harness->frames(1);
  TouchScroller* scroller = shop->scroller(SkinScreen::Kind::Numbers);
  Node* row = world.headless.harness->find("listNumbers/row");
  ASSERT_TRUE(scroller && row);
  double start = row->x;
  Point a{400, 100 + 65}, b{160, 100 + 65};
  fingers.down(1, a);
  fingers.deliver();
  for (int k = 1; k <= 8; ++k) {
    fingers.move(1, {a.x + (b.x - a.x) * k / 8, a.y});
    fingers.deliver();
    EXPECT_TRUE(scroller->isDragging()) << "30 pixels a step: past the threshold at once";
  }
  // From the first step past the 10-pixel threshold the row follows the
  // finger without a jump: 210 of its 240 pixels.
  EXPECT_NEAR(row->x, start - 210, 0.5);
  fingers.up(1, b);
  fingers.deliver();
  double lifted = row->x;
  EXPECT_FALSE(scroller->isTap()) << "a drag buys nothing";
  EXPECT_LT(scroller->velocity(), 0) << "the flick's speed goes on";
  world.headless.harness->frames(10);
  EXPECT_LT(row->x, lifted - 20) << "the row coasts on after the finger lifted";
  EXPECT_EQ(world.player().totalCoins, 0);
}

// The program itself, headless, by `touch` lines of a script.
TEST(TouchE2E, TheProgramPlaysFromTheTitleByTouchScriptLines) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(ONDRIX_TEST_TMP) / "e2e-touch" / "script";
  fs::remove_all(dir);
  fs::create_directories(dir / "save");
  std::ofstream(dir / "save" / "Vessa.json")
      << R"({"player0":{"lastUnlockedLevel":3,"hasSeenTuto":true,"hasValidatedConsent":true}})";
  fs::path script = fs::path(ONDRIX_SOURCE_DATA_DIR).parent_path() / "tests/e2e/touch_level.txt";
  std::string log = (dir / "run.log").string();
  std::string cmd = std::string(ONDRIX_BINARY) + " --headless --seed 5 --lang en-US --save-dir " +
                    (dir / "save").string() + " --script " + script.string() + " >" + log + " 2>&1";
  int status = std::system(cmd.c_str());
  std::ifstream in(log);
  std::string output(std::istreambuf_iterator<char>(in), {});
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << output;
  std::ifstream saved(dir / "save" / "Vessa.json");
  auto record = nlohmann::json::parse(saved, nullptr, false);
  ASSERT_TRUE(record.is_object());
  EXPECT_EQ(record["player0"]["lastUnlockedLevel"], 4);
}

}  // namespace
