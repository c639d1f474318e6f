// The whole game with a game controller alone: SDL's virtual controller,
// its events pumped into the application as the windowed loop does, under
// the dummy video driver. A level is won from the title, the controller is
// pulled out and plugged in again mid-game, B and Start are the back key's,
// and a stick at rest moves nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/tools/GameLaunch.h"
#include "mavik/core/MvkScreen.h"
#include "mavik/ui/MvkFocus.h"
#include "platform/app/Script.h"
#include "support/AppWorld.h"
#include "support/Shell.h"
#include "support/VirtualPad.h"

namespace {

namespace fs = std::filesystem;

// A player who accepted the terms, past the tutorial, on row 3 (shown as
// level 4), with the game started, its controllers heard and one plugged in.
struct PadGame {
  PadGame() : world(folder()) {
    MvkFocus::install(world.headless.stage());
    GameLaunch::addScriptFixtures();
    started = world.headless.app->pads().start();
    pad.attach();
    world.start();
    pump();
    wait(0.5);
  }
  ~PadGame() {
    pad.detach();
    Script::clearCommands();
    MvkFocus::uninstall();
  }

  static std::string folder() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::path dir = fs::path(ONDRIX_TEST_TMP) / "e2e-controller" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "Vessa.json")
        << R"({"player0":{"lastUnlockedLevel":3,"hasSeenTuto":true,"hasValidatedConsent":true}})";
    return dir.string();
  }

  // What the windowed loop does with SDL's events.
  void pump() {
    VirtualPad::pump([this](const SDL_Event& e) { world.headless.app->handleEvent(e); });
  }
  void wait(double seconds) { world.harness().wait(seconds); }
  // A button held for a frame, then let go.
  void press(SDL_GameControllerButton button, VirtualPad& on) {
    on.hold(button, true);
    pump();
    wait(1.0 / 60);
    on.hold(button, false);
    pump();
    wait(1.0 / 60);
  }
  void press(SDL_GameControllerButton button) { press(button, pad); }
  // The stick pushed, held a frame, and let go back to rest.
  void lean(int x, int y) {
    pad.stick(x, y);
    pump();
    wait(1.0 / 60);
    pad.stick(0, 0);
    pump();
    wait(1.0 / 60);
  }
  void script(const std::string& text) {
    std::string failure;
    ASSERT_EQ(Script::runText(world.harness(), text, "fixture", failure), 0) << failure;
  }
  std::string focused() { return MvkFocus::focusedName(); }
  std::string text(const std::string& name) {
    Node* node = world.harness().find(name);
    auto t = node ? node->text() : std::nullopt;
    return t ? *t : "<none>";
  }

  AppWorld world;
  VirtualPad pad{false};
  bool started = false;
};

// Row 3 is 4 x 5 with holes at 0_2 and 3_2: a win one move away, the 1 at
// 0_0 pushed right onto the 2 at 1_0.
const char* ONE_MOVE_FROM_A_WIN =
    "setboard \"1,2,0,0_0,0,0,0_0,10,10,0_0,0,0,0_0,0,0,0\"\n"
    "setscore 94\n"
    "frames 2\n";

TEST(ControllerE2E, ALevelIsWonFromTheTitleByTheControllerAlone) {
  PadGame g;
  ASSERT_TRUE(g.started) << SDL_GetError();
  ASSERT_EQ(g.world.headless.app->pads().connected(), 1) << SDL_GetError();
  ASSERT_EQ(g.world.screenName(), "titleScreen");
  EXPECT_EQ(g.focused(), "");
  // The first input shows the ring on the first button and does nothing else.
  g.press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(g.focused(), "btnPlay");
  EXPECT_TRUE(g.world.shown("focusRing"));
  g.press(SDL_CONTROLLER_BUTTON_A);
  g.wait(1.5);
  ASSERT_EQ(g.world.screenName(), "gameScreen");
  EXPECT_EQ(g.text("txtLevel"), "Level 4");
  EXPECT_EQ(g.focused(), "0_0");
  g.script(ONE_MOVE_FROM_A_WIN);

  // The D-pad and the stick move over the cells as the arrows do.
  g.press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(g.focused(), "0_1");
  g.lean(0, 30000);
  EXPECT_EQ(g.focused(), "0_3");  // over the hole
  g.lean(0, -30000);
  g.press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(g.focused(), "0_0");
  // A selects the tile; the stick toward its neighbour makes the move.
  g.press(SDL_CONTROLLER_BUTTON_A);
  g.lean(30000, 0);
  EXPECT_EQ(g.focused(), "1_0");
  g.wait(0.5);
  EXPECT_EQ(g.text("1_0"), "3");
  EXPECT_EQ(g.text("txtScore"), "95/95");
  g.wait(2);
  ASSERT_TRUE(g.world.shown("EndGamePopup"));
  EXPECT_EQ(g.focused(), "btnHome");
  g.lean(30000, 0);
  EXPECT_EQ(g.focused(), "btnShare");
  g.press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(g.focused(), "btnNext");
  g.press(SDL_CONTROLLER_BUTTON_A);
  g.wait(0.5);
  EXPECT_FALSE(g.world.shown("EndGamePopup"));
  EXPECT_EQ(g.text("txtLevel"), "Level 5");
  EXPECT_EQ(g.world.player().lastUnlockedLevel, 4);
}

TEST(ControllerE2E, PlayGoesOnAcrossAControllerPulledOutAndPluggedInAgain) {
  PadGame g;
  ASSERT_EQ(g.world.headless.app->pads().connected(), 1) << SDL_GetError();
  g.press(SDL_CONTROLLER_BUTTON_A);  // shows the ring on play
  g.press(SDL_CONTROLLER_BUTTON_A);
  g.wait(1.5);
  ASSERT_EQ(g.world.screenName(), "gameScreen");
  g.script(ONE_MOVE_FROM_A_WIN);
  ASSERT_EQ(g.focused(), "0_0");  // the ring, shown on the title, went to the board

  // A held down selects the tile; pulled out with A still down, nothing
  // more happens: a second press would deselect it.
  g.pad.hold(SDL_CONTROLLER_BUTTON_A, true);
  g.pump();
  g.wait(0.1);
  g.pad.detach();
  g.pump();
  g.wait(0.1);
  EXPECT_EQ(g.world.headless.app->pads().connected(), 0);
  // Plugged in again (another controller would do as well): the move it
  // makes shows the tile stayed selected, pressed once.
  g.pad.attach();
  g.pump();
  EXPECT_EQ(g.world.headless.app->pads().connected(), 1);
  g.press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(g.focused(), "1_0");
  g.wait(0.5);
  EXPECT_EQ(g.text("1_0"), "3");
  EXPECT_EQ(g.text("txtScore"), "95/95");
}

TEST(ControllerE2E, BIsTheBackKeyAndStartPausesAGame) {
  PadGame g;
  ASSERT_EQ(g.world.headless.app->pads().connected(), 1) << SDL_GetError();
  // On the title B asks whether to leave; Start does nothing there.
  g.press(SDL_CONTROLLER_BUTTON_START);
  EXPECT_FALSE(g.world.shown("ExitPopup"));
  g.press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_TRUE(g.world.shown("ExitPopup"));
  g.press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(g.world.shown("ExitPopup"));
  EXPECT_FALSE(g.world.headless.app->quitRequested());

  g.press(SDL_CONTROLLER_BUTTON_A);
  g.press(SDL_CONTROLLER_BUTTON_A);
  g.wait(1.5);
  ASSERT_EQ(g.world.screenName(), "gameScreen");
  // Start and B open and close the pause popup, by the back key's way.
  for (auto button : {SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_B}) {
    g.press(button);
    EXPECT_TRUE(g.world.shown("PausePopup")) << button;
    g.press(button);
    EXPECT_FALSE(g.world.shown("PausePopup")) << button;
  }
  g.press(SDL_CONTROLLER_BUTTON_START);
  EXPECT_TRUE(g.world.shown("PausePopup"));
  g.press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(g.world.shown("PausePopup"));
}

TEST(ControllerE2E, AStickAtRestAndAGameInTheBackgroundMoveNothing) {
  PadGame g;
  ASSERT_EQ(g.world.headless.app->pads().connected(), 1) << SDL_GetError();
  g.press(SDL_CONTROLLER_BUTTON_A);
  g.press(SDL_CONTROLLER_BUTTON_A);
  g.wait(1.5);
  ASSERT_EQ(g.world.screenName(), "gameScreen");
  ASSERT_EQ(g.focused(), "0_0");
  // A worn stick trembling round its centre, frame after frame.
  const int dead = GamePads::STICK_DEAD_ZONE;
  for (int k = 0; k < 120; ++k) {
    g.pad.stick((k * 7919) % (2 * dead + 1) - dead, (k * 104729) % (2 * dead + 1) - dead);
    g.pump();
    g.wait(1.0 / 60);
  }
  EXPECT_EQ(g.focused(), "0_0");
  g.pad.stick(0, 0);
  g.pump();

  // Away from the game, the controller does nothing; back, it plays again.
  g.world.harness().background();
  g.press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  g.press(SDL_CONTROLLER_BUTTON_START);
  g.world.harness().foreground();
  g.wait(0.1);
  EXPECT_EQ(g.focused(), "0_0");
  EXPECT_FALSE(g.world.shown("PausePopup"));
  g.press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(g.focused(), "1_0");
}

// The same buttons by the script's pad commands, in the program itself.
TEST(ControllerE2E, TheScriptsPadCommandsPlayTheProgramHeadless) {
  fs::path save = PadGame::folder();
  fs::path script = fs::path(ONDRIX_SOURCE_DATA_DIR).parent_path() / "tests/e2e/pad_level.txt";
  std::string out;
  EXPECT_EQ(
      Shell::run(Shell::quote(ONDRIX_BINARY) + " --headless --seed 5 --lang en-US --save-dir " +
                     Shell::quote(save) + " --script " + Shell::quote(script),
                 save.string() + ".log", out),
      0)
      << out;
}

}  // namespace
