// The whole program, headless, in a window resized while a level is played
// (tests/e2e/window_game.txt).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(WindowE2E, ALevelPlaysOnThroughResizes) {
  std::filesystem::path dir = std::filesystem::path(ONDRIX_TEST_TMP) / "e2e-window";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "save");
  std::string source = (std::filesystem::path(ONDRIX_SOURCE_DATA_DIR).parent_path() / "tests" /
                        "e2e" / "window_game.txt")
                           .string();
  // The script with its screenshot's path filled in.
  std::ifstream in(source);
  std::string text(std::istreambuf_iterator<char>(in), {});
  std::string shot = (dir / "small.png").string();
  text.replace(text.find("SHOT"), 4, shot);
  std::ofstream(dir / "script.txt") << text;
  std::string log = (dir / "run.log").string();
  std::string cmd = std::string(ONDRIX_BINARY) + " --headless --seed 5 --save-dir " +
                    (dir / "save").string() + " --level 1 --script " +
                    (dir / "script.txt").string() + " >" + log + " 2>&1";
  int status = std::system(cmd.c_str());
  std::ifstream out(log);
  std::string output(std::istreambuf_iterator<char>(out), {});
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  // The picture is the small window's size: its PNG header says so.
  std::ifstream png(shot, std::ios::binary);
  unsigned char header[24] = {};
  ASSERT_TRUE(png.read(reinterpret_cast<char*>(header), 24));
  auto be32 = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  EXPECT_EQ(be32(16), 240);
  EXPECT_EQ(be32(20), 400);
}

}  // namespace
