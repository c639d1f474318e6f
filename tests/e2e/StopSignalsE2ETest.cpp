// SIGTERM, SIGINT and SIGHUP stop the real program promptly in every mode
// that runs for a while (a day of --frames, a script waiting a day, a
// window), cleanly: the profile is on disk as a normal exit leaves it, and
// the status is 128 + the signal.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Program.h"

namespace {

namespace fs = std::filesystem;

TEST(StopSignalsE2E, EveryModeStopsCleanlyWithStatus128PlusTheSignal) {
  fs::path root = fs::path(ONDRIX_TEST_TMP) / "e2e-stop-signals";
  fs::remove_all(root);
  fs::create_directories(root);
  fs::path aDay = root / "a-day.txt";
  std::ofstream(aDay) << "wait 0.3\ntapnode btnAccept\nwait 0.2\nwait 86400\n";
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int signal;
    bool consent;  // what the run did before the signal, found on disk
    int games;
  };
  const std::vector<Case> cases = {
      {"frames", {"--headless", "--frames", "5184000"}, SIGTERM, false, 0},
      {"script", {"--headless", "--script", aDay.string()}, SIGINT, true, 0},
      {"level", {"--headless", "--level", "3", "--frames", "5184000"}, SIGHUP, false, 1},
      // A window (on SDL's dummy display, which the tests ask for).
      {"window", {"--level", "2"}, SIGTERM, false, 1},
  };
  for (const Case& c : cases) {
    fs::path save = root / c.name;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--save-dir", save.string(), "--lang", "en-US"});
    pid_t pid = Program::start(args, root / (c.name + ".log"));
    ASSERT_GT(pid, 0);
    // Running: its start-up has saved.
    bool started = Program::waitUntil([&] { return fs::exists(save / "Vessa.json"); }, 60);
    ASSERT_TRUE(started) << c.name << ": " << Program::readAll(root / (c.name + ".log"));
    if (c.consent) {
      bool accepted = Program::waitUntil(
          [&] {
            auto r = nlohmann::json::parse(Program::readAll(save / "Vessa.json"), nullptr, false);
            return !r.is_discarded() && r["player0"].value("hasValidatedConsent", false);
          },
          60);
      ASSERT_TRUE(accepted) << c.name;
    }
    kill(pid, c.signal);
    Program::Ended end = Program::wait(pid, 30);
    std::string log = Program::readAll(root / (c.name + ".log"));
    EXPECT_FALSE(end.timedOut) << c.name << ": the signal was not heeded";
    EXPECT_TRUE(end.exited) << c.name << ": killed by signal " << end.signal;
    EXPECT_EQ(end.code, 128 + c.signal) << c.name << ": " << log;
    EXPECT_EQ(log, "") << c.name;
    auto record = nlohmann::json::parse(Program::readAll(save / "Vessa.json"), nullptr, false);
    ASSERT_FALSE(record.is_discarded()) << c.name;
    EXPECT_EQ(record["player0"]["hasValidatedConsent"], c.consent) << c.name;
    EXPECT_EQ(record["player0"]["nbTotalGames"], c.games) << c.name;
    EXPECT_FALSE(fs::exists(save / "Vessa.json.tmp")) << c.name;
  }
}

}  // namespace
