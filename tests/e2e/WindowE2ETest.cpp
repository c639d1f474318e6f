// The whole program, headless, in a window resized while a level or the
// guided first game is played (tests/e2e/window_game.txt, window_tutorial.txt).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace {

// Runs a script of tests/e2e, its SHOT replaced by a PNG path in a fresh
// folder; the program's output on failure.
testing::AssertionResult runScript(const std::string& name, const std::string& mode,
                                   std::filesystem::path& dir) {
  dir = std::filesystem::path(ONDRIX_TEST_TMP) / ("e2e-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "save");
  std::string source = (std::filesystem::path(ONDRIX_SOURCE_DATA_DIR).parent_path() / "tests" /
                        "e2e" / (name + ".txt"))
                           .string();
  std::ifstream in(source);
  std::string text(std::istreambuf_iterator<char>(in), {});
  auto at = text.find("SHOT");
  if (at != std::string::npos) text.replace(at, 4, (dir / "shot.png").string());
  std::ofstream(dir / "script.txt") << text;
  std::string log = (dir / "run.log").string();
  std::string cmd = std::string(ONDRIX_BINARY) + " --headless --seed 5 --save-dir " +
                    (dir / "save").string() + " " + mode + " --script " +
                    (dir / "script.txt").string() + " >" + log + " 2>&1";
  int status = std::system(cmd.c_str());
  std::ifstream out(log);
  std::string output(std::istreambuf_iterator<char>(out), {});
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << output;
}

// The width and height a PNG's header gives.
std::pair<int, int> pngSize(const std::filesystem::path& file) {
  std::ifstream png(file, std::ios::binary);
  unsigned char header[24] = {};
  if (!png.read(reinterpret_cast<char*>(header), 24)) return {0, 0};
  auto be32 = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  return {be32(16), be32(20)};
}

TEST(WindowE2E, ALevelPlaysOnThroughResizes) {
  std::filesystem::path dir;
  ASSERT_TRUE(runScript("window_game", "--level 1", dir));
  EXPECT_EQ(pngSize(dir / "shot.png"), std::make_pair(240, 400));
}

TEST(WindowE2E, TheGuidedFirstGamePlaysOnThroughResizes) {
  std::filesystem::path dir;
  ASSERT_TRUE(runScript("window_tutorial", "--tutorial", dir));
  EXPECT_EQ(pngSize(dir / "shot.png"), std::make_pair(1000, 600));
}

}  // namespace
