#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "mavik/text/MvkText.h"
#include "platform/app/Options.h"
#include "platform/app/Script.h"
#include "platform/time/WallClock.h"
#include "support/Headless.h"

namespace {

// A small scene: a named button that counts its clicks, a hidden node.
struct ScriptScene : Headless {
  std::shared_ptr<BitmapNode> button = BitmapNode::create(solid(100, 50, 0xFFFFFFFF));
  std::shared_ptr<Node> hidden = Node::create();
  int clicks = 0;
  ScriptScene() {
    button->name = "btnPlay";
    button->x = 100, button->y = 200;
    button->on(EventType::Click, [this](Event&) { ++clicks; });
    hidden->name = "panel";
    hidden->visible = false;
    stage().addChild(button);
    stage().addChild(hidden);
  }
  int run(const std::string& text, std::string& failure) {
    return Script::runText(*harness, text, "t.txt", failure);
  }
};

TEST(Script, DrivesTouchesAndChecks) {
  ScriptScene s;
  std::string failure;
  int status = s.run(
      "# a comment\n"
      "tap 150 225\n"
      "tapnode btnPlay\n"
      "expect visible btnPlay\n"
      "expect hidden panel\n"
      "expect absent btnNothing\n"
      "wait 0.5\n"
      "frames 3\n",
      failure);
  EXPECT_EQ(status, 0) << failure;
  EXPECT_EQ(s.clicks, 2);
  EXPECT_NEAR(FrameClock::main().now(), (2 + 2 + 30 + 3) / 60.0, 1e-9);
}

TEST(Script, FailuresNameTheLineAndWhatWasFound) {
  struct Case {
    std::string text, failure;
  };
  for (auto c : {
           Case{"wait 1\nexpect visible panel\n", "t.txt:2: panel visible, found it hidden"},
           Case{"expect hidden btnPlay\n", "t.txt:1: btnPlay hidden, found it visible"},
           Case{"\n\nexpect absent btnPlay\n", "t.txt:3: btnPlay absent, found it visible"},
           Case{"expect visible nope\n", "t.txt:1: nope visible, found it absent"},
           Case{"expect text btnPlay \"Play\"\n",
                "t.txt:1: btnPlay with text \"Play\", found a node without text"},
           Case{"tapnode panel\n", "t.txt:1: a visible node named panel, found none"},
           Case{"jump 3\n", "t.txt:1: a command, found 'jump'"},
           Case{"tap 10\n", "t.txt:1: tap X Y, found 'tap 10'"},
           Case{"wait soon\n", "t.txt:1: wait SECONDS, found 'wait soon'"},
           Case{"clock 30\n",
                "t.txt:1: clock +SECONDS or clock YYYY-MM-DDTHH:MM:SSZ, found 'clock 30'"},
           Case{"clock 2026-13-01T10:00:00Z\n",
                "t.txt:1: clock +SECONDS or clock YYYY-MM-DDTHH:MM:SSZ, found "
                "'clock 2026-13-01T10:00:00Z'"},
           Case{"expect text a \"open\n", "t.txt:1: a closing quote, found the end of the line"},
       }) {
    ScriptScene s;
    std::string failure;
    EXPECT_EQ(s.run(c.text, failure), 1) << c.text;
    EXPECT_EQ(failure, c.failure);
  }
}

TEST(Script, ClockMovesTheCalendarTimeButNotTheFrameClock) {
  ScriptScene s;
  std::string failure;
  // 2026-03-07 10:00:00 UTC.
  const int64_t ten = 1772877600000;
  EXPECT_EQ(s.run("clock 2026-03-07T10:00:00Z\n", failure), 0) << failure;
  EXPECT_EQ(WallClock::nowMs(), ten);
  EXPECT_EQ(s.run("clock +86370\nclock -0.5\n", failure), 0) << failure;
  EXPECT_EQ(WallClock::nowMs(), ten + 86370000 - 500);
  EXPECT_EQ(FrameClock::main().now(), 0);
  // Following the system clock, a shift moves it just the same.
  WallClock::set(std::nullopt);
  int64_t before = WallClock::nowMs();
  EXPECT_EQ(s.run("clock +3600\n", failure), 0) << failure;
  EXPECT_GE(WallClock::nowMs() - before, 3600000);
  EXPECT_LT(WallClock::nowMs() - before, 3660000);
  WallClock::set(std::nullopt);
}

TEST(Script, QuotedTextsHoldLineBreaksQuotesAndBackslashes) {
  ScriptScene s;
  auto label = MvkText::create(0, 0, "Two lines\n\nthen \"a quote\" and \\", "_Heavitas", 20);
  label->name = "txtLabel";
  s.stage().addChild(label);
  std::string failure;
  EXPECT_EQ(
      s.run("expect text txtLabel \"Two lines\\n\\nthen \\\"a quote\\\" and \\\\\"\n", failure), 0)
      << failure;
  EXPECT_EQ(s.run("expect text txtLabel \"Two lines then\"\n", failure), 1);
}

TEST(Script, DragMovesThePointerAndQuitStops) {
  ScriptScene s;
  std::vector<Point> moves;
  s.stage().on(EventType::Move, [&](Event& e) {
    if (s.stage().pointerIsDown()) moves.push_back({e.stageX, e.stageY});
  });
  std::string failure;
  EXPECT_EQ(s.run("drag 0 0 60 30 0.1\nquit\nexpect visible nope\n", failure), 0) << failure;
  ASSERT_EQ(moves.size(), 6u);
  EXPECT_DOUBLE_EQ(moves.back().x, 60);
  EXPECT_DOUBLE_EQ(moves[2].x, 30);
  EXPECT_TRUE(s.app->quitRequested());
}

TEST(Script, TheWheelAndNamesInsideNamedNodes) {
  ScriptScene s;
  auto list = Node::create();
  list->name = "listColors";
  auto item = BitmapNode::create(solid(40, 40, 0xFFFFFFFF));
  item->name = "btnPlay";  // a second btnPlay, inside the list
  item->x = 300, item->y = 300;
  int inList = 0;
  item->on(EventType::Click, [&](Event&) { ++inList; });
  list->addChild(item);
  s.stage().addChild(list);
  std::vector<double> wheel;
  s.stage().on(EventType::Wheel, [&](Event& e) {
    wheel = {e.stageX, e.stageY, e.wheelX, e.wheelY};
  });
  std::string failure;
  EXPECT_EQ(s.run("tapnode listColors/btnPlay\nexpect visible listColors/btnPlay\n"
                  "wheel 10 20 0 -2\n",
                  failure),
            0)
      << failure;
  EXPECT_EQ(inList, 1);
  EXPECT_EQ(s.clicks, 0);
  EXPECT_EQ(wheel, (std::vector<double>{10, 20, 0, -2}));
  EXPECT_EQ(s.run("expect visible panel/btnPlay\n", failure), 1);
  EXPECT_EQ(failure, "t.txt:1: panel/btnPlay visible, found it absent");
  EXPECT_EQ(s.run("wheel 1 2 3\n", failure), 1);
}

TEST(Script, CoordinatesAreReferencePoints) {
  ScriptScene s;
  s.harness->refToStage = [](Point p) { return Point{p.x * 2, p.y * 2 + 10}; };
  std::string failure;
  EXPECT_EQ(s.run("tap 75 100\n", failure), 0);  // lands at (150, 210), on the button
  EXPECT_EQ(s.clicks, 1);
}

TEST(TreeDump, DescribesEveryNodeInStagePixels) {
  ScriptScene s;
  auto j = s.harness->tree();
  EXPECT_EQ(j["type"], "Stage");
  auto& kids = j["children"];
  ASSERT_EQ(kids.size(), 3u);  // the core, the button, the panel
  EXPECT_EQ(kids[1]["name"], "btnPlay");
  EXPECT_EQ(kids[1]["type"], "Bitmap");
  EXPECT_EQ(kids[1]["x"], 100.0);
  EXPECT_EQ(kids[1]["width"], 100.0);
  EXPECT_EQ(kids[2]["visible"], false);
  EXPECT_FALSE(kids[1].contains("text"));
}

TEST(Options, ParsesEveryOptionAndRejectsBadOnes) {
  Options o;
  std::string error;
  ASSERT_TRUE(
      Options::parse({"--size", "540x960", "--lang=fr-FR", "--seed", "7", "--headless", "--frames",
                      "10", "--screenshot", "a.png", "--dump-tree", "t.json", "--save-dir",
                      "/tmp/s", "--data-dir", "d", "--script", "s.txt", "--skins"},
                     o, error))
      << error;
  EXPECT_EQ(o.width, 540);
  EXPECT_EQ(o.height, 960);
  EXPECT_EQ(o.lang, "fr-FR");
  EXPECT_EQ(*o.seed, 7u);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(*o.frames, 10);
  EXPECT_TRUE(o.skins);
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  for (auto c : {Case{{"--size", "480"}, "bad value '480' for --size"},
                 Case{{"--size", "0x800"}, "bad value '0x800' for --size"},
                 Case{{"--frames", "-1"}, "bad value '-1' for --frames"},
                 Case{{"--seed"}, "--seed needs a value"},
                 Case{{"--fly"}, "unknown option '--fly' (try --help)"},
                 Case{{"--headless=yes"}, "--headless takes no value"},
                 Case{{"--skins=1"}, "--skins takes no value"}}) {
    Options bad;
    EXPECT_FALSE(Options::parse(c.args, bad, error));
    EXPECT_EQ(error, c.error);
  }
}

int runProgram(const std::string& args) {
  std::string cmd = std::string(ONDRIX_BINARY) + " " + args + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, HeadlessRunsWriteScreenshotsAndFailExpectations) {
  std::filesystem::path dir = std::filesystem::path(ONDRIX_TEST_TMP) / "program";
  std::filesystem::create_directories(dir);
  std::string shot = (dir / "f.png").string();
  std::filesystem::remove(shot);
  EXPECT_EQ(runProgram("--headless --frames 10 --screenshot " + shot), 0);
  std::ifstream png(shot, std::ios::binary);
  char header[24] = {};
  png.read(header, 24);
  ASSERT_TRUE(png) << "no screenshot";
  auto be32 = [&](int at) {
    return (uint8_t(header[at]) << 24) | (uint8_t(header[at + 1]) << 16) |
           (uint8_t(header[at + 2]) << 8) | uint8_t(header[at + 3]);
  };
  EXPECT_EQ(be32(16), 480u);
  EXPECT_EQ(be32(20), 800u);

  std::string script = (dir / "fail.txt").string();
  std::ofstream(script) << "wait 0.1\nexpect visible btnNowhere\n";
  EXPECT_EQ(runProgram("--headless --script " + script), 1);
  EXPECT_EQ(runProgram("--size nope"), 2);
  EXPECT_EQ(runProgram("--help"), 0);
}

}  // namespace
