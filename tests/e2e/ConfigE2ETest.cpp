// The whole program and its configuration files: a remote configuration
// that can not be used costs one line on standard error and never the
// start; a build configuration the game can not use stops it, naming why.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/Scratch.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch(const std::string& leaf) { return scratchFolder("config-e2e", leaf); }

// Runs the program headless; out gets what it wrote to standard error.
int run(const fs::path& dir, const std::string& args, std::string& err) {
  std::string cmd = std::string(ONDRIX_BINARY) + " --headless --save-dir '" +
                    (dir / "save").string() + "' " + args + " >/dev/null 2>'" +
                    (dir / "err.txt").string() + "'";
  int status = std::system(cmd.c_str());
  std::ifstream in(dir / "err.txt");
  err.assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

long lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST(ConfigE2E, ARemoteConfigurationThatCanNotBeUsedIsOneLineAndTheGameStarts) {
  fs::path dir = scratch("remote");
  std::string err;
  EXPECT_EQ(run(dir, "--sandbox 3 --frames 2", err), 0) << err;
  EXPECT_EQ(err, "");  // none in the save folder: nothing to say

  write(dir / "save/remote-config.json", "{\"COST_SHUFFLE\": \"150\",");
  EXPECT_EQ(run(dir, "--sandbox 3 --frames 2", err), 0) << err;
  EXPECT_EQ(lines(err), 1) << err;
  EXPECT_NE(err.find("remote-config.json: not JSON (remote configuration ignored)"),
            std::string::npos)
      << err;

  std::string named = (dir / "elsewhere.json").string();
  EXPECT_EQ(run(dir, "--remote-config '" + named + "' --sandbox 3 --frames 2", err), 0) << err;
  EXPECT_EQ(err, "ondrix: " + named + ": no such file (remote configuration ignored)\n");
  write(named, "{\"COST_SKIN\": \"500\"}");  // a good file named on the command line wins
  EXPECT_EQ(run(dir, "--remote-config '" + named + "' --sandbox 3 --frames 2", err), 0) << err;
  EXPECT_EQ(err, "");
}

TEST(ConfigE2E, ABuildConfigurationTheGameCanNotUseStopsTheStart) {
  fs::path dir = scratch("build");
  fs::path data = dir / "data";
  fs::create_directories(data);
  for (const char* entry : {"levels.tsv", "art", "fonts", "sounds"})
    fs::create_symlink(fs::path(ONDRIX_SOURCE_DATA_DIR) / entry, data / entry);
  std::string err, args = "--data-dir '" + data.string() + "' --sandbox 3 --frames 2";
  EXPECT_EQ(run(dir, args, err), 0) << err;  // no file: every feature absent
  EXPECT_EQ(err, "");
  write(data / "config.json", R"({"musicCredit": "Us", "termsOfServiceUrl": 7})");
  EXPECT_EQ(run(dir, args, err), 3);
  EXPECT_EQ(err, "ondrix: " + (data / "config.json").string() +
                     ": \"termsOfServiceUrl\" is a number, not a text\n");
}

}  // namespace
