// The whole program, headless: levels played to their end on the game
// screen and the guided first game, by QA scripts (tests/e2e/*.txt). The
// scripts put the board in a chosen state with setboard and setscore, so a
// win or a loss comes in one move.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

// This test's own folder, emptied first: its save, its pictures, its logs.
std::filesystem::path scratch() {
  // The folder is named after the running test, so each call within one test gives the same path
  // and empties it again. Whatever an earlier run left there must be read before the next call.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::path dir = std::filesystem::path(ONDRIX_TEST_TMP) / "e2e-game" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string e2e(const std::string& file) {
  // The scripts lie beside the data folder in the source tree: with data in /src/data,
  // game_win.txt becomes /src/tests/e2e/game_win.txt.
  return (std::filesystem::path(ONDRIX_SOURCE_DATA_DIR).parent_path() / "tests" / "e2e" / file)
      .string();
}

// Runs a script; the output is kept for the failure message.
int play(const std::filesystem::path& dir, const std::string& args, const std::string& script,
         std::string& output) {
  std::string log = (dir / "run.log").string();
  // XDG_PICTURES_DIR sends shared pictures into the test's own folder. The redirection to the log
  // stands before 2>&1, so standard error lands in the same file.
  std::string cmd = "XDG_PICTURES_DIR=" + (dir / "pictures").string() + " " +
                    std::string(ONDRIX_BINARY) + " --headless --seed 5 --save-dir " +
                    (dir / "save").string() + " " + args + " --script " + e2e(script) + " >" + log +
                    " 2>&1";
  int status = std::system(cmd.c_str());
  std::ifstream in(log);
  output.assign(std::istreambuf_iterator<char>(in), {});
  // WEXITSTATUS has a meaning only after a normal exit. Exit statuses run from 0 to 255, so -1 can
  // not be mistaken for one.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A player who has reached lastUnlockedLevel, as a save of an earlier run.
void reached(const std::filesystem::path& dir, int lastUnlockedLevel) {
  // An ofstream creates no folders, so the save folder must exist first. Call this between
  // scratch(), which would delete the save, and play(), which reads it.
  std::filesystem::create_directories(dir / "save");
  nlohmann::json record;
  record["player0"]["lastUnlockedLevel"] = lastUnlockedLevel;
  record["player0"]["hasSeenTuto"] = true;
  std::ofstream(dir / "save" / "Vessa.json") << record.dump();
}

nlohmann::json savedProfile(const std::filesystem::path& dir) {
  std::ifstream in(dir / "save" / "Vessa.json");
  // Without exceptions, a missing or malformed save parses to a discarded value, which is not an
  // object, so the caller gets a null. Looking up a key in that null gives null again, and the
  // comparison fails instead of throwing.
  nlohmann::json record = nlohmann::json::parse(in, nullptr, false);
  return record.is_object() && record.contains("player0") ? record["player0"] : nlohmann::json{};
}

std::vector<nlohmann::json> events(const std::filesystem::path& log) {
  std::vector<nlohmann::json> out;
  std::ifstream in(log);
  // Each line is a JSON document of its own; a blank or malformed one throws and so fails the
  // test.
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

bool hasEvent(const std::vector<nlohmann::json>& all, const std::string& text) {
  // The search runs over the serialized event, keys and values alike, so "nbGame1" would also be
  // found within "nbGame10".
  for (auto& e : all)
    if (e.dump().find(text) != std::string::npos) return true;
  return false;
}

TEST(GameE2E, AWonLevelPaysAtOnceDoublesOnlyAfterTheRewardAndNextMovesOn) {
  auto dir = scratch();
  std::string out;
  std::string args = "--level 3 --ads simulated --analytics-log " + (dir / "events.jsonl").string();
  ASSERT_EQ(play(dir, args, "game_win.txt", out), 0) << out;
  auto profile = savedProfile(dir);
  EXPECT_EQ(profile["totalCoins"], 20);
  EXPECT_EQ(profile["lastUnlockedLevel"], 4);
  EXPECT_EQ(profile["highestScore"], 95);
  EXPECT_EQ(profile["iBGLandscape"], 2) << "the background moved on";
  EXPECT_EQ(profile["nbTotalGames"], 2);
  auto all = events(dir / "events.jsonl");
  EXPECT_TRUE(hasEvent(all, "nbGame1"));
  EXPECT_TRUE(hasEvent(all, "nbGame2"));
  EXPECT_TRUE(hasEvent(all, "FreeEndGameCoins"));
  EXPECT_TRUE(hasEvent(all, "DoubleCoinsRV"));
}

TEST(GameE2E, ALostLevelShowsTheMissingPointsReplaysAndGoesHome) {
  auto dir = scratch();
  std::string out;
  reached(dir, 3);
  ASSERT_EQ(play(dir, "--level 3 --lang en-US", "game_loss.txt", out), 0) << out;
  auto profile = savedProfile(dir);
  EXPECT_EQ(profile["lastUnlockedLevel"], 3);
  EXPECT_EQ(profile["totalCoins"], 0) << "a lost level pays nothing";
  // This is the same path as dir, emptied again: the French run starts without the save made
  // above. The profile already read is a copy in memory and is not affected.
  auto fr = scratch();
  ASSERT_EQ(play(fr, "--level 3 --lang fr-FR", "game_loss_fr.txt", out), 0) << out;
}

TEST(GameE2E, ARewardedContinueComesOnceAGameAndSharingLeavesThePlay) {
  auto dir = scratch();
  std::string out;
  ASSERT_EQ(play(dir, "--level 3 --ads simulated", "game_continue.txt", out), 0) << out;
  // The share wrote one picture where the desktop keeps pictures.
  int pictures = 0;
  // A missing pictures folder makes the iterator throw, which also fails the test. Each file adds
  // 1 if it is a PNG and 0 otherwise.
  for (auto& f : std::filesystem::directory_iterator(dir / "pictures"))
    pictures += f.path().extension() == ".png";
  EXPECT_EQ(pictures, 1);
}

TEST(GameE2E, TheShuffleIsRefusedWithoutCoinsAndPauseTogglesTheSamePopup) {
  auto dir = scratch();
  std::string out;
  ASSERT_EQ(play(dir, "--level 1", "game_pause_shuffle.txt", out), 0) << out;
  auto profile = savedProfile(dir);
  EXPECT_EQ(profile["totalCoins"], 0);
  EXPECT_EQ(profile["isSoundOff"], true) << "the pause popup's sound switch is saved";
}

TEST(GameE2E, LeavingMidChainLeavesNothingRunning) {
  auto dir = scratch();
  std::string out;
  reached(dir, 3);
  ASSERT_EQ(play(dir, "--level 3", "game_midchain.txt", out), 0) << out;
  EXPECT_EQ(out.find("AddressSanitizer"), std::string::npos) << out;
}

TEST(GameE2E, TheTutorialRunsItsSevenStepsEitherWayOfStepFour) {
  for (const char* script : {"tutorial_right.txt", "tutorial_down.txt"}) {
    // Emptying the folder for each script matters: a hasSeenTuto saved by the first run would
    // otherwise satisfy the check after the second.
    auto dir = scratch();
    std::string out;
    ASSERT_EQ(play(dir, "--tutorial", script, out), 0) << script << ": " << out;
    EXPECT_EQ(savedProfile(dir)["hasSeenTuto"], true) << script;
  }
}

TEST(GameE2E, ABadFixtureLineNamesWhatItExpected) {
  auto dir = scratch();
  std::filesystem::path script = dir / "bad.txt";
  std::ofstream(script) << "wait 0.5\nsetboard \"1,2\"\n";
  std::string cmd = std::string(ONDRIX_BINARY) + " --headless --save-dir " +
                    (dir / "save").string() + " --level 3 --script " + script.string() + " >" +
                    (dir / "run.log").string() + " 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream in(dir / "run.log");
  std::string out((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(out.find("bad.txt:2: setboard"), std::string::npos) << out;
}

}  // namespace
