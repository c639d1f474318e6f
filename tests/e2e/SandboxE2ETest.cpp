// The whole program, headless: a QA script plays a level's board in the
// sandbox by drags and checks the values and the score on screen.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The folder of this run's files, made before anything is written there.
std::filesystem::path scratch() {
  std::filesystem::path dir = std::filesystem::path(ONDRIX_TEST_TMP) / "e2e";
  std::filesystem::create_directories(dir);
  return dir;
}

std::string e2e(const std::string& file) {
  return (std::filesystem::path(ONDRIX_SOURCE_DATA_DIR).parent_path() / "tests" / "e2e" / file)
      .string();
}

int run(const std::string& args, std::string& output) {
  std::filesystem::path dir = scratch();
  // One log a test: ctest runs the tests side by side.
  std::string log =
      (dir /
       (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".log"))
          .string();
  std::string cmd = std::string(ONDRIX_BINARY) + " --headless " + args + " >" + log + " 2>&1";
  int status = std::system(cmd.c_str());
  std::ifstream in(log);
  output.assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SandboxE2E, MovesAndAnExplosionPlayedByDrags) {
  std::string out;
  std::string shot = (scratch() / "sandbox.png").string();
  EXPECT_EQ(
      run("--seed 27011 --sandbox 3 --script " + e2e("sandbox_moves.txt") + " --screenshot " + shot,
          out),
      0)
      << out;
  EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST(SandboxE2E, EveryLevelOpensAndAFailingCheckNamesItsLine) {
  std::string out;
  for (int level : {0, 1, 12, 30, 31}) {
    std::string script = (scratch() / "open.txt").string();
    std::ofstream(script) << "wait 0.5\nexpect visible gameMap\nexpect visible txtSandboxScore\n";
    EXPECT_EQ(run("--sandbox " + std::to_string(level) + " --script " + script, out), 0)
        << level << ": " << out;
  }
  std::string script = (scratch() / "bad.txt").string();
  std::ofstream(script) << "wait 0.5\nexpect text txtSandboxScore \"99 / 95\"\n";
  EXPECT_EQ(run("--seed 3 --sandbox 3 --script " + script, out), 1);
  EXPECT_NE(out.find("bad.txt:2: txtSandboxScore with text \"99 / 95\", found \"0 / 95\""),
            std::string::npos)
      << out;
}

}  // namespace
