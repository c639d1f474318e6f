// Seeded, bounded fuzzing of the QA script reader: scripts built from its
// own commands, damaged and mixed with random bytes. It passes when nothing
// crashes, the sanitizers stay quiet, every run ends with status 0 or 1,
// and every failure is one short printable line naming the script's line.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/app/Script.h"
#include "support/Headless.h"
#include "support/Mutate.h"

namespace {

const std::vector<std::string> COMMANDS = {
    "wait 0.5",
    "wait 1e9",
    "wait nan",
    "frames 20",
    "frames 1e10",
    "tap 10 20",
    "press 5 5",
    "move 70 80",
    "release 1 1",
    "drag 0 0 30 30 0.3",
    "tapnode btnPlay",
    "tapnode \"\"",
    "tapnode \"a b\"",
    "key back",
    "pad a",
    "pad start",
    "background",
    "foreground",
    "expect visible btnPlay",
    "expect hidden panel",
    "expect absent nothing",
    "expect text btnPlay \"x\"",
    "expect text panel \"open",
    "# comment",
    "quit",
    "",
};

// A script's punctuation, which edits draw from half the time (NUL and
// quotes come with any byte).
const std::string PUNCTUATION = " \t\"\\#.-+0123456789e\r\n";

std::string randomScript(std::mt19937& rng) {
  std::uniform_int_distribution<int> lines(1, 8), which(0, int(COMMANDS.size()) - 1), dice(0, 19);
  std::string text = dice(rng) == 0 ? "\xEF\xBB\xBF" : "";
  for (int k = lines(rng); k > 0; --k) {
    int roll = dice(rng);
    if (roll == 0) {
      text +=
          std::string(std::uniform_int_distribution<size_t>(100, 3000)(rng), char(dice(rng) + 1));
    } else {
      std::string line = COMMANDS[which(rng)];
      text += roll < 8 ? mutate(line, rng, 0, 3, PUNCTUATION) : line;
    }
    text += dice(rng) == 0 ? "\r\n" : "\n";
  }
  return text;
}

}  // namespace

TEST(Fuzz, ScriptReader) {
  std::mt19937 rng(5);
  constexpr int FRAME_BUDGET = 120;  // a script runs at most this many frames, then quits
  int passed = 0, failed = 0, framesRun = 0;
  for (int k = 0; k < 1000; ++k) {
    Headless h(120, 200, false);
    auto button = BitmapNode::create(solid(50, 40, 0xFFFFFFFF));
    button->name = "btnPlay";
    button->x = 5, button->y = 10;
    auto panel = Node::create();
    panel->name = "panel";
    panel->visible = false;
    h.stage().addChild(button);
    h.stage().addChild(panel);
    int frames = 0;
    h.stage().on(EventType::EnterFrame, [&](Event&) {
      if (++frames >= FRAME_BUDGET) h.app->quit();
    });

    std::string text = randomScript(rng), failure;
    int status = Script::runText(*h.harness, text, "f.txt", failure);
    ASSERT_TRUE(status == 0 || status == 1) << text;
    EXPECT_LE(frames, FRAME_BUDGET) << text;
    framesRun += frames;
    (status == 0 ? passed : failed) += 1;
    if (status == 1) {
      EXPECT_EQ(failure.rfind("f.txt:", 0), 0u) << failure;
      EXPECT_LE(failure.size(), 300u) << failure;
      for (char c : failure) ASSERT_FALSE(static_cast<unsigned char>(c) < 0x20) << failure;
    }
  }
  // The mix reaches both outcomes and really runs time.
  EXPECT_GT(passed, 100);
  EXPECT_GT(failed, 100);
  EXPECT_GT(framesRun, 2000);
}
