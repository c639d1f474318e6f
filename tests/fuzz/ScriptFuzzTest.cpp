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

// A few random edits: flips, cuts, insertions (NUL and quotes included), deletions.
std::string mutate(std::string s, std::mt19937& rng) {
  static const std::string meaningful = " \t\"\\#.-+0123456789e\r\n";
  std::uniform_int_distribution<int> edits(0, 3), kind(0, 3), byte(0, 255), pick(0, 1);
  std::uniform_int_distribution<size_t> symbol(0, meaningful.size() - 1);
  for (int k = edits(rng); k > 0 && !s.empty(); --k) {
    size_t at = std::uniform_int_distribution<size_t>(0, s.size() - 1)(rng);
    char c = pick(rng) ? meaningful[symbol(rng)] : char(byte(rng));
    switch (kind(rng)) {
      case 0:
        s[at] = c;
        break;
      case 1:
        s.resize(at);
        break;
      case 2:
        s.insert(at, 1, c);
        break;
      default:
        s.erase(at, 1);
        break;
    }
  }
  return s;
}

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
      text += roll < 8 ? mutate(line, rng) : line;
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
