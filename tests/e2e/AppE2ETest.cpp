// The program a player meets, headless, with no mode option: the first
// run's terms in English and French and never again, the remote prices in
// the next game and the shop, the back key on each screen, a restart that
// keeps everything, and a level table the game can not use.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// Gives a folder named after the running test, so tests do not share a save. Whatever was there is
// deleted first, which also holds for a second call in the same test: the loops below rely on it
// to begin each case afresh.
fs::path scratch() {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::path dir = fs::path(ONDRIX_TEST_TMP) / "e2e-app" / name;
  fs::remove_all(dir);
  fs::create_directories(dir / "save");
  return dir;
}

// The scripts are found from the parent of the source data folder.
std::string e2e(const std::string& file) {
  return (fs::path(ONDRIX_SOURCE_DATA_DIR).parent_path() / "tests" / "e2e" / file).string();
}

// Runs the program on this test's save folder; the output (both streams) in output.
int run(const fs::path& dir, const std::string& args, std::string& output) {
  std::string log = (dir / "run.log").string();
  std::string cmd = std::string(ONDRIX_BINARY) + " --headless --seed 5 --save-dir " +
                    (dir / "save").string() + " " + args + " >" + log + " 2>&1";
  int status = std::system(cmd.c_str());
  std::ifstream in(log);
  output.assign(std::istreambuf_iterator<char>(in), {});
  // std::system returns a wait status, not the exit code, so the code has to be taken out of it.
  // Anything but a normal exit becomes -1, which no test here expects.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the file again on each call, so it shows what the latest run left. If there is no file,
// parse throws and the test fails.
nlohmann::json profile(const fs::path& dir) {
  std::ifstream in(dir / "save" / "Vessa.json");
  return nlohmann::json::parse(in)["player0"];
}

// player0 must be the text of a JSON object; it is put in as it stands. The stream is a temporary,
// closed at the end of the statement, so the file is complete before a run reads it.
void save(const fs::path& dir, const std::string& player0) {
  std::ofstream(dir / "save" / "Vessa.json") << R"({"player0":)" << player0 << "}";
}

TEST(AppE2E, TheFirstRunShowsOnlyTheTermsThenTheTitleAndNeverAgain) {
  for (auto [lang, script, locale] : {std::tuple{"en-US", "app_first_run_en.txt", 0},
                                      std::tuple{"fr-FR", "app_first_run_fr.txt", 1}}) {
    fs::path dir = scratch();
    std::string out;
    EXPECT_EQ(run(dir, std::string("--lang ") + lang + " --script " + e2e(script), out), 0) << out;
    EXPECT_EQ(out, "");
    EXPECT_EQ(profile(dir)["hasValidatedConsent"], true);
    EXPECT_EQ(profile(dir)["locale"], locale);
    // A second run, whatever the device's language now: the title at once.
    EXPECT_EQ(run(dir, "--lang de-DE --script " + e2e("app_second_run.txt"), out), 0) << out;
    EXPECT_EQ(profile(dir)["locale"], locale);
  }
}

TEST(AppE2E, RemotePricesReachTheNextGameAndTheShop) {
  fs::path dir = scratch();
  save(dir, R"({"hasValidatedConsent":true,"hasSeenTuto":true,"totalCoins":1000})");
  // Lies beside the save, and no option in the command names it.
  std::ofstream(dir / "save" / "remote-config.json")
      << R"({"COST_SHUFFLE": "150", "COST_SKIN": "250"})";
  std::string out;
  EXPECT_EQ(run(dir, "--lang en-US --script " + e2e("app_remote_prices.txt"), out), 0) << out;
  // 1000 coins less one shuffle at 150 and one skin at 250 leaves 600.
  EXPECT_EQ(profile(dir)["totalCoins"], 600);
  EXPECT_EQ(profile(dir)["hasColor1"], true);
}

TEST(AppE2E, TheBackKeyActsOnTheTitleAndTheGameOnly) {
  fs::path dir = scratch();
  save(dir, R"({"hasValidatedConsent":true,"hasSeenTuto":true})");
  std::string out;
  // The steps and what they expect are in the script; here the exit code tells whether they held,
  // and the output is shown if not.
  EXPECT_EQ(run(dir, "--lang en-US --script " + e2e("app_back_keys.txt"), out), 0) << out;
}

TEST(AppE2E, EscapeClosesThePopupOnTopAndOnlyThenTakesTheBackKeysPath) {
  const char* played = R"({"hasValidatedConsent":true,"hasSeenTuto":true,"lastUnlockedLevel":3})";
  // The first two scripts begin with a player who has accepted the terms; "{}" is one who has not,
  // so the terms come up.
  for (auto [script, player0] :
       {std::pair{"app_escape_keys.txt", played}, std::pair{"app_escape_won.txt", played},
        std::pair{"app_escape_terms.txt", "{}"}}) {
    SCOPED_TRACE(script);
    fs::path dir = scratch();
    save(dir, player0);
    std::string out;
    EXPECT_EQ(run(dir, std::string("--lang en-US --ads simulated --script ") + e2e(script), out), 0)
        << out;
  }
}

TEST(AppE2E, ARestartKeepsEverything) {
  fs::path dir = scratch();
  save(dir, R"({"hasValidatedConsent":true,"hasSeenTuto":true})");
  std::string out;
  EXPECT_EQ(run(dir, "--lang en-US --script " + e2e("app_progress.txt"), out), 0) << out;
  // The whole profile is kept, so the comparison at the end also covers the fields that no check
  // names.
  nlohmann::json before = profile(dir);
  EXPECT_EQ(before["lastUnlockedLevel"], 1);
  EXPECT_EQ(before["totalCoins"], 10);
  EXPECT_EQ(before["nbTotalGames"], 2);
  // The next start loads it all and writes back exactly what it loaded.
  std::string script = (dir / "level2.txt").string();
  // The stored level 1 is shown as "Level 2", one more than the number saved.
  std::ofstream(script)
      << "frames 1\nexpect visible titleScreen\nexpect text txtPlay \"Level 2\"\n";
  EXPECT_EQ(run(dir, "--lang fr-FR --script " + script, out), 0)
      << "the saved English choice outlives the device's language: " << out;
  EXPECT_EQ(profile(dir), before);
}

TEST(AppE2E, ALevelTableTheGameCanNotUseStopsTheStartInOneLine) {
  fs::path dir = scratch();
  fs::path data = dir / "data";
  fs::create_directories(data);
  // All but the level table is linked to the real data, so only the table can stop the start.
  for (const char* entry : {"art", "fonts", "sounds", "config.json"})
    fs::create_symlink(fs::path(ONDRIX_SOURCE_DATA_DIR) / entry, data / entry);
  std::ifstream in(fs::path(ONDRIX_SOURCE_DATA_DIR) / "levels.tsv");
  std::string header;
  std::getline(in, header);
  std::ofstream(data / "levels.tsv") << header << "\n0\tnot a map\n";
  std::string out, shot = (dir / "shot.png").string();
  EXPECT_EQ(run(dir, "--data-dir " + data.string() + " --screenshot " + shot, out), 3);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  // Searching backwards from position 0 can only match at the very start, so this checks the
  // prefix.
  EXPECT_EQ(out.rfind("ondrix: ", 0), 0u) << out;
  EXPECT_NE(out.find("levels.tsv"), std::string::npos) << out;
  EXPECT_NE(out.find("line 2"), std::string::npos) << out;  // the row
  EXPECT_FALSE(fs::exists(shot)) << "no picture of a half-built screen";
}

}  // namespace
