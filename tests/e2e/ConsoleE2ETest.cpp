// What the program says on standard error: one line where a machine has no
// sound (never the sound library's own reports), and with --verbose which
// renderer draws and when the first frame was shown.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Ran {
  int status = -1;
  std::vector<std::string> lines;  // of standard error
};

// The program run with env before it (shell assignments) and args after,
// in a folder of this test's own.
Ran run(const std::string& env, const std::string& args) {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::path dir = std::filesystem::path(ONDRIX_TEST_TMP) / "console" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "save");
  std::ofstream(dir / "save" / "Vessa.json") << R"({"player0":{"hasValidatedConsent":true}})";
  std::string err = (dir / "stderr.txt").string();
  std::string cmd = env + " " + ONDRIX_BINARY + " --save-dir " + (dir / "save").string() + " " +
                    args + " >/dev/null 2>" + err;
  Ran r;
  int status = std::system(cmd.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(err);
  for (std::string line; std::getline(in, line);) r.lines.push_back(line);
  return r;
}

TEST(Console, WithoutASoundDeviceOneLineSaysTheGamePlaysSilently) {
  // ALSA asked for a device no machine has: it can not open, and would say
  // so in eight lines of its own.
  Ran r = run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa AUDIODEV=ondrix-no-such-device",
              "--frames 3");
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 1u) << (r.lines.empty() ? "" : r.lines[0]);
  EXPECT_EQ(r.lines[0], "ondrix: no sound device, the game plays silently");
  // Headless there is nothing to hear: no device is tried, nothing is said.
  Ran headless =
      run("SDL_AUDIODRIVER=alsa AUDIODEV=ondrix-no-such-device", "--headless --frames 3");
  EXPECT_EQ(headless.status, 0);
  EXPECT_TRUE(headless.lines.empty()) << headless.lines[0];
}

TEST(Console, VerboseSaysWhichRendererDrawsAndWhenTheFirstFrameShowed) {
  struct Case {
    std::string env, args, renderer;
  };
  for (const Case& c : {Case{"", "--headless", "SDL's software renderer, off screen"},
                        Case{"SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ONDRIX_RENDERER=software",
                             "", "SDL's software renderer (ONDRIX_RENDERER=software)"},
                        Case{"SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ONDRIX_RENDERER=fast", "",
                             "ONDRIX_RENDERER=fast ignored (software or gpu)"}}) {
    Ran r = run(c.env, c.args + " --verbose --frames 2");
    EXPECT_EQ(r.status, 0) << c.env;
    ASSERT_EQ(r.lines.size(), 2u) << c.env;
    EXPECT_EQ(r.lines[0].rfind("ondrix: drawing with ", 0), 0u) << r.lines[0];
    EXPECT_NE(r.lines[0].find(c.renderer), std::string::npos) << r.lines[0];
    double at = 0, after = -1;
    char rest[8] = {};
    ASSERT_EQ(std::sscanf(r.lines[1].c_str(),
                          "ondrix: first frame shown at %lf s of the monotonic clock, %lf ms after "
                          "mai%1s",
                          &at, &after, rest),
              3)
        << r.lines[1];
    EXPECT_GT(at, 0);
    EXPECT_GT(after, 0);
    EXPECT_LT(after, 60000);
  }
  // Without it, nothing.
  EXPECT_TRUE(run("", "--headless --frames 2").lines.empty());
}

TEST(Console, HelpSaysHowTheRendererIsChosen) {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::path out = std::filesystem::path(ONDRIX_TEST_TMP) / "console" / (name + ".txt");
  std::filesystem::create_directories(out.parent_path());
  ASSERT_EQ(std::system((std::string(ONDRIX_BINARY) + " --help >" + out.string()).c_str()), 0);
  std::stringstream text;
  text << std::ifstream(out).rdbuf();
  for (const char* words :
       {"--verbose", "llvmpipe", "ONDRIX_RENDERER=software", "ONDRIX_RENDERER=gpu"})
    EXPECT_NE(text.str().find(words), std::string::npos) << words;
}

}  // namespace
