// The whole program, headless: the outside services it sets up from its
// command line, and only those.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/Mounts.h"
#include "support/Program.h"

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

// The analytics log is a new or a regular file, like every output: a
// folder, a device (/dev/full) or a FIFO (which would block the game for
// ever) is refused at start, in one line, with status 3. A log that fills
// its disk later is said once, and the run does not end as a success.
TEST(ServicesE2E, AnAnalyticsLogThatIsNoFileIsRefusedAtStartAndAFullOneIsSaid) {
  std::filesystem::path dir = std::filesystem::path(ONDRIX_TEST_TMP) / "e2e-services-refused";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    std::string log, why;
  };
  for (const Case& c : {Case{(dir / "folder").string(), "is a folder, not a file"},
                        Case{"/dev/full", "is a character device, not a file"},
                        Case{(dir / "pipe").string(), "is a FIFO, not a file"}}) {
    std::string out;
    Program::Ended r = Program::run({"--headless", "--save-dir", (dir / "save").string(),
                                     "--frames", "2", "--analytics-log", c.log},
                                    dir / "run.log", out, 60);
    EXPECT_FALSE(r.timedOut) << c.log << ": blocked";
    EXPECT_TRUE(r.exited && r.code == 3) << c.log << ": " << out;
    EXPECT_EQ(out, "ondrix: the analytics log " + c.log + " " + c.why + "\n");
  }

  TestMount disk = TestMount::tmpfs((dir / "disk").string(), sysconf(_SC_PAGESIZE));
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  std::ofstream(dir / "disk" / "filler") << std::string(sysconf(_SC_PAGESIZE), 'x');
  std::string out, log = (dir / "disk" / "events.jsonl").string();
  Program::Ended r = Program::run({"--headless", "--save-dir", (dir / "save").string(), "--frames",
                                   "2", "--analytics-log", log},
                                  dir / "run.log", out, 60);
  EXPECT_TRUE(r.exited && r.code == 3) << out;
  EXPECT_EQ(out, "ondrix: the analytics log " + log +
                     " can not be written (No space left on device); no more events are "
                     "recorded\n");
}
