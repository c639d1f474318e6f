// The game runs at the same speed on every display: one session
// (tests/e2e/refresh_session.txt) in a window, through the windowed loop
// paced by a simulated display of 30 to 240 refreshes a second, steady and
// with ±20 % jitter, leaves the same display trees at the same game times
// and the same save as the fixed 1/60 s frames of a headless run.
#include <gtest/gtest.h>

#include <string>

#include "support/Program.h"

namespace {

namespace fs = std::filesystem;

// The session at one display, in a window of SDL's dummy video driver
// (empty: headless, in fixed frames), into its own folder.
testing::AssertionResult session(const fs::path& dir, const std::string& display) {
  fs::create_directories(dir / "save");
  std::ofstream(dir / "save" / "Vessa.json")
      << R"({"player0":{"hasValidatedConsent":true,"hasSeenTuto":true,"lastUnlockedLevel":3,)"
         R"("playerID":"2026_3_7_10_0_0_0"}})";  // named already: the start-up's moment leaves no
                                                 // trace
  std::string text = Program::readAll(Program::e2e("refresh_session.txt"));
  for (size_t at = 0; (at = text.find("OUT/", at)) != std::string::npos; at += dir.string().size())
    text.replace(at, 3, dir.string());
  std::ofstream(dir / "script.txt") << text;
  // A small device: the trees are the same at any size, and it draws fast.
  int status =
      Program::runShell((display.empty() ? "--headless" : display) +
                            " --seed 5 --size 240x400 --lang en-US --save-dir " +
                            (dir / "save").string() + " --script " + (dir / "script.txt").string(),
                        dir / "run.log");
  if (status == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << display << ": " << Program::readAll(dir / "run.log");
}

class RefreshRateE2E : public testing::TestWithParam<int> {};

TEST_P(RefreshRateE2E, TheSessionIsTheSameAsInFixedFrames) {
  fs::path dir = Program::scratch("e2e-refresh");
  ASSERT_TRUE(session(dir / "fixed", ""));
  for (const char* jitter : {"0", "0.2"}) {
    std::string display =
        "--display-hz " + std::to_string(GetParam()) + " --display-jitter " + jitter;
    fs::path paced = dir / (std::string("jitter-") + jitter);
    ASSERT_TRUE(session(paced, display));
    for (const char* tree : {"title", "chain", "chain-later", "coins", "coins-later"}) {
      std::string file = std::string(tree) + ".json";
      EXPECT_TRUE(Program::sameJsonFiles(dir / "fixed" / file, paced / file)) << display;
    }
    EXPECT_EQ(Program::readAll(dir / "fixed" / "save" / "Vessa.json"),
              Program::readAll(paced / "save" / "Vessa.json"))
        << display;
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, RefreshRateE2E, testing::Values(30, 60, 75, 120, 144, 240),
                         [](const auto& info) { return std::to_string(info.param) + "Hz"; });

// What the trees hold is worth comparing: the sparkles, the chain's burst
// and the coins are there, and move between the two dumps of each.
TEST(RefreshRateE2E, TheSessionShowsTheEffectsItCompares) {
  fs::path dir = Program::scratch("e2e-refresh");
  ASSERT_TRUE(session(dir, "--display-hz 144 --display-jitter 0.2"));
  auto particles = [&](const std::string& tree, const std::string& emitter) {
    std::function<int(const nlohmann::json&)> count = [&](const nlohmann::json& n) -> int {
      if (n["name"] == emitter) return static_cast<int>(n["children"].size());
      for (auto& c : n["children"])
        if (int k = count(c)) return k;
      return 0;
    };
    return count(Program::readJson(dir / (tree + ".json")));
  };
  EXPECT_GT(particles("title", "giftSparkles"), 3);
  EXPECT_GT(particles("chain", "starBurst"), 20);
  EXPECT_GT(particles("coins", "coinBurst"), particles("coins-later", "coinBurst"));
  EXPECT_FALSE(Program::sameJsonFiles(dir / "coins.json", dir / "coins-later.json"));
}

}  // namespace
