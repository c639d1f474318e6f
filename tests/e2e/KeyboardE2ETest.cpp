// The whole program by keyboard alone, headless: a level won from the
// title, the Tab order of every popup, the ring's show and hide rules, and
// the shop's lists scrolling to the focused item (tests/e2e/keys_*.txt).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& suffix = "") {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::path dir = fs::path(ONDRIX_TEST_TMP) / "e2e-keys" / (name + suffix);
  fs::remove_all(dir);
  fs::create_directories(dir / "save");
  // A player who accepted the terms, past the tutorial, on row 3 (shown as level 4).
  std::ofstream(dir / "save" / "Vessa.json")
      << R"({"player0":{"lastUnlockedLevel":3,"hasSeenTuto":true,"hasValidatedConsent":true}})";
  return dir;
}

std::string e2e(const std::string& file) {
  return (fs::path(ONDRIX_SOURCE_DATA_DIR).parent_path() / "tests" / "e2e" / file).string();
}

// Runs a script (from the title unless args say otherwise) inside dir (where it writes its files).
int play(const fs::path& dir, const std::string& script, const std::string& args,
         std::string& output) {
  std::string log = (dir / "run.log").string();
  std::string cmd = "cd " + dir.string() + " && " + std::string(ONDRIX_BINARY) +
                    " --headless --seed 5 --lang en-US --save-dir " + (dir / "save").string() +
                    " " + args + " --script " + e2e(script) + " >" + log + " 2>&1";
  int status = std::system(cmd.c_str());
  std::ifstream in(log);
  output.assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(KeyboardE2E, ALevelIsWonFromTheTitleByKeysAloneAtEverySize) {
  for (const char* size : {"480x800", "1080x1920"}) {
    SCOPED_TRACE(size);
    auto dir = scratch(std::string("_") + size);
    std::string out;
    ASSERT_EQ(play(dir, "keys_level.txt", std::string("--size ") + size, out), 0) << out;
    std::ifstream in(dir / "save" / "Vessa.json");
    auto record = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["player0"]["lastUnlockedLevel"], 4);
  }
}

TEST(KeyboardE2E, AResizedGameKeepsItsBoardInTheKeyboardsOrder) {
  auto dir = scratch();
  std::string out;
  EXPECT_EQ(play(dir, "keys_resized.txt", "--level 4", out), 0) << out;
}

TEST(KeyboardE2E, TheGuidedFirstGameGoesOnByKeys) {
  auto dir = scratch();
  std::string out;
  EXPECT_EQ(play(dir, "keys_tutorial.txt", "--tutorial", out), 0) << out;
}

TEST(KeyboardE2E, EveryPopupHasItsTabOrderAndThePointerHidesTheRing) {
  auto dir = scratch();
  std::string out;
  EXPECT_EQ(play(dir, "keys_popups.txt", "", out), 0) << out;
}

// The first node of that name in the dumped tree, depth first.
const nlohmann::json* findNode(const nlohmann::json& node, const std::string& name) {
  if (node.value("name", "") == name) return &node;
  for (auto& c : node["children"])
    if (auto hit = findNode(c, name)) return hit;
  return nullptr;
}

TEST(KeyboardE2E, TheShopListScrollsToTheFocusedItem) {
  auto dir = scratch();
  std::string out;
  ASSERT_EQ(play(dir, "keys_shop.txt", "", out), 0) << out;
  std::ifstream in(dir / "shop_end_of_row.json");
  auto tree = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(tree.is_object());
  // The first list's last item starts far right of the screen; focused, it is in view.
  auto item = findNode(tree, "item8");
  auto ring = findNode(tree, "focusRing");
  ASSERT_TRUE(item && ring);
  double x = (*item)["x"], w = (*item)["width"], y = (*item)["y"], h = (*item)["height"];
  EXPECT_GE(x, 0);
  EXPECT_LE(x + w, 480);
  // The ring stands round it.
  EXPECT_LE((*ring)["x"].get<double>(), x);
  EXPECT_LE((*ring)["y"].get<double>(), y);
  EXPECT_GE((*ring)["x"].get<double>() + (*ring)["width"].get<double>(), x + w);
  EXPECT_GE((*ring)["y"].get<double>() + (*ring)["height"].get<double>(), y + h);
}

}  // namespace

TEST(KeyboardE2E, EscapeClosesAPopupAndKeepsTheRingAsEnterOnItsCrossDoes) {
  auto dir = scratch();
  std::string out;
  EXPECT_EQ(play(dir, "keys_escape_ring.txt", "", out), 0) << out;
}
