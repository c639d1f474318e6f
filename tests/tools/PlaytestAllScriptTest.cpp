// bench/playtest_all.sh runs on the cores it is given (ONDRIX_CORES), else
// on the first four this process may use, with one worker a core. A
// stand-in for the game says where it ran.
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/Scratch.h"
#include "support/Shell.h"

namespace fs = std::filesystem;

namespace {

std::vector<int> allowedCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cores;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cores;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cores.push_back(c);
  return cores;
}

std::string list(const std::vector<int>& cores) {
  std::string out;
  for (int c : cores) out += (out.empty() ? "" : ",") + std::to_string(c);
  return out;
}

struct Runs {
  std::set<std::string> cores, jobs;  // as each run of the stand-in saw them
};

// Runs the script with env before it; what the stand-in saw in each run.
int runScript(const fs::path& dir, const std::string& env, Runs& seen, std::string& out) {
  fs::path game = dir / "game", record = dir / "record";
  fs::remove(record);
  std::ofstream(game) << "#!/usr/bin/env bash\n"
                         "while [ $# -gt 0 ]; do [ \"$1\" = --jobs ] && jobs=$2; shift; done\n"
                         "cores=$(awk '/^Cpus_allowed_list/ {print $2}' /proc/self/status)\n"
                         "echo \"$cores $jobs\" >>"
                      << Shell::quote(record) << "\n";
  fs::permissions(game, fs::perms::owner_all);
  fs::path script = fs::path(ONDRIX_SOURCE_DATA_DIR).parent_path() / "bench" / "playtest_all.sh";
  int status = Shell::run(env + " bash " + Shell::quote(script) + " " + Shell::quote(game),
                          dir / "out.log", out);
  std::ifstream in(record);
  std::string cores, jobs;
  while (in >> cores >> jobs) {
    seen.cores.insert(cores);
    seen.jobs.insert(jobs);
  }
  return status;
}

TEST(PlaytestAllScript, RunsOnTheCoresItIsGivenElseOnTheFirstFourItMayUse) {
  if (!Shell::onPath("taskset") || !fs::exists("/usr/bin/time"))
    GTEST_SKIP() << "needs taskset and /usr/bin/time";
  std::vector<int> allowed = allowedCores();
  ASSERT_FALSE(allowed.empty());
  fs::path dir = scratchFolder("playtest-all", "cores");
  std::string out;

  // Given one core: every run there, one worker.
  Runs given;
  std::string core = std::to_string(allowed.back());
  ASSERT_EQ(runScript(dir, "ONDRIX_CORES=" + core, given, out), 0) << out;
  EXPECT_EQ(given.cores, std::set<std::string>{core}) << out;
  EXPECT_EQ(given.jobs, std::set<std::string>{"1"});
  EXPECT_NE(out.find("on cores " + core + ":"), std::string::npos) << out;

  // Given none: the first four of those this process may use.
  std::vector<int> first(allowed.begin(), allowed.begin() + std::min<size_t>(4, allowed.size()));
  Runs standard;
  ASSERT_EQ(runScript(dir, "", standard, out), 0) << out;
  ASSERT_EQ(standard.cores.size(), 1u) << out;
  // The kernel writes the list with ranges: read it back as cores.
  std::string seen = *standard.cores.begin();
  std::vector<int> seenCores;
  std::stringstream parts(seen);
  for (std::string part; std::getline(parts, part, ',');) {
    size_t dash = part.find('-');
    int from = std::stoi(part.substr(0, dash));
    int to = dash == std::string::npos ? from : std::stoi(part.substr(dash + 1));
    for (int c = from; c <= to; ++c) seenCores.push_back(c);
  }
  EXPECT_EQ(list(seenCores), list(first));
  EXPECT_EQ(standard.jobs, std::set<std::string>{std::to_string(first.size())});

  // Cores it may not have: said, and nothing runs.
  Runs refused;
  EXPECT_NE(runScript(dir, "ONDRIX_CORES=99999", refused, out), 0);
  EXPECT_TRUE(refused.cores.empty());
  EXPECT_NE(out.find("cannot run on cores"), std::string::npos) << out;
}

}  // namespace
