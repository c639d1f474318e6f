// The whole program, headless: the outside services it sets up from its
// command line, and only those.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

std::filesystem::path scratch() {
  std::filesystem::path dir = std::filesystem::path(ONDRIX_TEST_TMP) / "e2e-services";
  std::filesystem::create_directories(dir);
  return dir;
}

int run(const std::string& args) {
  std::string log = (scratch() / "run.log").string();
  std::string cmd = std::string(ONDRIX_BINARY) + " --headless " + args + " >" + log + " 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(ServicesE2E, TheAnalyticsLogRecordsTheStartAndEachRunAppends) {
  std::filesystem::path dir = scratch();
  std::filesystem::path log = dir / "events.jsonl";
  std::filesystem::remove(log);
  std::string args = "--frames 2 --save-dir " + (dir / "save").string() + " --analytics-log " +
                     log.string() + " --ads simulated";
  ASSERT_EQ(run(args), 0);
  ASSERT_EQ(run(args), 0);
  std::ifstream in(log);
  int configures = 0;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    ASSERT_TRUE(j.contains("kind") && j.contains("fields") && j.contains("time")) << line;
    if (j["kind"] == "configure") {
      ++configures;
      EXPECT_EQ(j["fields"]["resourceCurrencies"], nlohmann::json::array({"coins"}));
    }
  }
  EXPECT_EQ(configures, 2);
}

TEST(ServicesE2E, AnUnknownAdServiceIsABadValue) { EXPECT_EQ(run("--ads admob --frames 1"), 2); }
