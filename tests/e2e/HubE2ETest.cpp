// The whole program, headless, from the title screen: the play label, the
// back key's exit question, the language switch with help open, and the
// daily gift across a day.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

// This test's folder: its saves, scripts and log. Emptied first.
std::filesystem::path scratch() {
  // current_test_info() is null outside a running test, so call this only from a test body or its
  // helpers. Calls within one test return the same folder, and files already there stay.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::path dir = std::filesystem::path(ONDRIX_TEST_TMP) / "e2e-hub" / name;
  std::filesystem::create_directories(dir);
  return dir;
}

// A player past the first run's terms, nothing else saved.
std::filesystem::path freshSaves() {
  std::filesystem::path dir = scratch() / "save";
  // Removes a profile left by an earlier run, which would otherwise carry its progress into this
  // one.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the profile is on disk before the
  // program starts.
  std::ofstream(dir / "Vessa.json") << R"({"player0":{"hasValidatedConsent":true}})";
  return dir;
}

std::string e2e(const std::string& file) {
  return (std::filesystem::path(ONDRIX_SOURCE_DATA_DIR).parent_path() / "tests" / "e2e" / file)
      .string();
}

// Returns the exit code and puts stdout and stderr together in output. The shell splits args at
// spaces, so one string can carry several options.
int run(const std::filesystem::path& saves, const std::string& args, std::string& output) {
  std::string log = (scratch() / "run.log").string();
  std::string cmd = std::string(ONDRIX_BINARY) + " --headless --seed 5 --save-dir " +
                    saves.string() + " " + args + " >" + log + " 2>&1";
  int status = std::system(cmd.c_str());
  std::ifstream in(log);
  output.assign(std::istreambuf_iterator<char>(in), {});
  // system() gives a wait status, not an exit code: an exit with 3 is unpacked to 3, and a shell
  // ended by a signal gives -1, which no expected code matches.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Call it after run() has returned, to see what the program saved. A missing or malformed file
// makes parse throw, which fails the test.
nlohmann::json profile(const std::filesystem::path& saves) {
  std::ifstream in(saves / "Vessa.json");
  return nlohmann::json::parse(in)["player0"];
}

TEST(HubE2E, ThePlayLabelShowsTheLevelToPlay) {
  struct Case {
    std::string lang, saved, label, size = "480x800";
  };
  // The saved level counts from zero and the label from one: a stored 4 reads "Level 5". An empty
  // saved text keeps the profile from freshSaves().
  for (auto c :
       {Case{"en-US", "", "Level 1"}, Case{"fr-FR", "", "Niveau 1", "1080x1920"},
        Case{"en-US",
             R"({"player0":{"lastUnlockedLevel":4,"locale":0,"hasValidatedConsent":true}})",
             "Level 5"}}) {
    auto saves = freshSaves();
    if (!c.saved.empty()) std::ofstream(saves / "Vessa.json") << c.saved;
    std::string script = (scratch() / "label.txt").string();
    std::ofstream(script) << "wait 0.2\nexpect visible titleScreen\nexpect text txtPlay \""
                          << c.label << "\"\n";
    std::string out;
    EXPECT_EQ(run(saves, "--size " + c.size + " --lang " + c.lang + " --script " + script, out), 0)
        << c.label << out;
  }
}

TEST(HubE2E, TheBackKeyTogglesTheExitQuestionAndYesEndsTheProgram) {
  auto saves = freshSaves();
  std::string out;
  // The script's last line would fail if "Yes" had not ended the program.
  EXPECT_EQ(run(saves, "--lang en-US --script " + e2e("hub_back_key.txt"), out), 0) << out;
  // Since run() merges stderr into the output, a single warning fails this too.
  EXPECT_EQ(out, "");
}

TEST(HubE2E, TheLanguageSwitchRebuildsTheTitleWithHelpOpen) {
  auto saves = freshSaves();
  std::string out;
  EXPECT_EQ(run(saves, "--lang en-US --script " + e2e("hub_language.txt"), out), 0) << out;
  EXPECT_EQ(profile(saves)["locale"], 0);  // chosen twice, saved each time
}

TEST(HubE2E, TheDailyGiftAcrossADay) {
  auto saves = freshSaves();
  std::string out;
  std::string shot = (scratch() / "choice.png").string();
  EXPECT_EQ(
      run(saves, "--lang en-US --script " + e2e("hub_gift.txt") + " --screenshot " + shot, out), 0)
      << out;
  auto p = profile(saves);
  EXPECT_EQ(p["hasRetrievedDailyReward"], true);
  // Milliseconds since the epoch, small enough for a double to hold exactly, so plain equality
  // works.
  EXPECT_EQ(p["latestUpdateOnDailyReward"], 1772877600000.0);  // 2026-03-07 10:00:00 UTC
  int coins = p["totalCoins"];
  EXPECT_TRUE(coins == 10 || coins == 15 || coins == 20) << coins;
  EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST(HubE2E, PlayFromTheTitleRunsTheTutorialOnceAndHelpReplaysIt) {
  auto saves = freshSaves();
  std::string out;
  EXPECT_EQ(run(saves, "--lang en-US --script " + e2e("hub_play.txt"), out), 0) << out;
  // freshSaves() writes no such field, so a true here was saved during the run.
  EXPECT_EQ(profile(saves)["hasSeenTuto"], true);
}

TEST(HubE2E, TheThemesButtonLeadsToTheShopAndBack) {
  auto saves = freshSaves();
  std::string out;
  EXPECT_EQ(run(saves, "--lang en-US --script " + e2e("hub_shop.txt"), out), 0) << out;
}

}  // namespace
