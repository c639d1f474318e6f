// The whole program, headless: the skin shop opened by itself (--skins) on
// a saved profile, driven by QA scripts; the saved record tells what was bought.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/Scratch.h"

namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) { return scratchFolder("e2e-shop", name); }

std::string e2e(const std::string& file) {
  return (fs::path(ONDRIX_SOURCE_DATA_DIR).parent_path() / "tests" / "e2e" / file).string();
}

// A profile with this many coins, saved where the program will read it.
void saveCoins(const fs::path& saveDir, int coins) {
  // The folder must already exist, as a stream creates none and would fail silently here. The
  // temporary stream closes at the end of this statement, so the record is complete on disk before
  // the program starts.
  std::ofstream(saveDir / "Vessa.json") << nlohmann::json{
      {"player0", {{"totalCoins", coins}, {"locale", 0}, {"hasValidatedConsent", true}}}};
}

nlohmann::json saved(const fs::path& saveDir) {
  std::ifstream in(saveDir / "Vessa.json");
  // Parsing does not throw, but a missing or broken file gives a discarded value, on which the
  // lookup throws and so fails the test.
  return nlohmann::json::parse(in, nullptr, false)["player0"];
}

// The log lives in the test's own folder, so tests running side by side do not overwrite each
// other's output.
int run(const fs::path& dir, const std::string& args, std::string& output) {
  std::string log = (dir / "run.log").string();
  std::string cmd = std::string(ONDRIX_BINARY) + " --headless --skins --save-dir " +
                    (dir / "save").string() + " " + args + " >" + log + " 2>&1";
  int status = std::system(cmd.c_str());
  std::ifstream in(log);
  output.assign(std::istreambuf_iterator<char>(in), {});
  // -1 matches no exit status, so an abnormal end can't pass for an expected code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SkinShopE2E, ExactlyThePriceBuysOneItemAndNothingMore) {
  fs::path dir = scratch("exact");
  fs::create_directories(dir / "save");
  saveCoins(dir / "save", 1000);
  std::string out;
  ASSERT_EQ(run(dir, "--script " + e2e("shop_exact_price.txt"), out), 0) << out;
  nlohmann::json p = saved(dir / "save");
  EXPECT_EQ(p["totalCoins"], 0);
  EXPECT_EQ(p["hasColor1"], true);
  EXPECT_EQ(p["skinColor"], 1);
  // The seeded record has no such field: a missing one would read as null and differ from false,
  // so the program must have written it.
  EXPECT_EQ(p["hasTile1"], false);
  EXPECT_EQ(p["skinTile"], 0);
}

TEST(SkinShopE2E, DragsAcrossTheListsNeverBuy) {
  fs::path dir = scratch("drags");
  fs::create_directories(dir / "save");
  saveCoins(dir / "save", 5000);
  std::string out;
  std::string shot = (dir / "shop.png").string();
  ASSERT_EQ(run(dir, "--script " + e2e("shop_drags.txt") + " --screenshot " + shot, out), 0) << out;
  nlohmann::json p = saved(dir / "save");
  // 5000 less a single price of 1000.
  EXPECT_EQ(p["totalCoins"], 4000);  // only the tap at the end bought
  EXPECT_EQ(p["hasTile3"], true);
  for (int i = 1; i < 9; ++i) EXPECT_EQ(p["hasNumber" + std::to_string(i)], false) << i;
  for (int i = 1; i < 6; ++i) EXPECT_EQ(p["hasColor" + std::to_string(i)], false) << i;
  EXPECT_TRUE(fs::exists(shot));
}

}  // namespace
