// The real program, headless, killed with SIGKILL at random moments of a
// scripted session (a game started and left, over and over, each start
// saving the count of games) and started again: what was on disk before
// the kill is always there afterwards, and the program always starts.
//
// Bounded by the wall clock: ONDRIX_KILLS kills in all (default 208), each
// between 0.05 s and ONDRIX_KILL_WINDOW seconds (default 0.6) after the
// start. A slower machine (an emulated one) needs a longer window, so
// that the program reaches its game before it is killed, and fewer kills.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Env.h"
#include "support/Program.h"

namespace {

namespace fs = std::filesystem;

fs::path scratch() { return fs::path(ONDRIX_TEST_TMP) / "e2e-kill"; }

// Program::start spawns (posix_spawn): the lanes are threads, and a forked
// child of a threaded process may run nothing but exec.
using Program::readAll;

// The profile as the store reads it back: the main file, else the backup.
std::optional<nlohmann::json> savedProfile(const fs::path& dir) {
  for (const char* name : {"Vessa.json", "Vessa.json.bak"}) {
    auto record = nlohmann::json::parse(readAll(dir / name), nullptr, false);
    if (!record.is_discarded() && record.is_object() && record.contains("player0") &&
        record["player0"].is_object())
      return record["player0"];
  }
  return std::nullopt;
}

struct Progress {
  int games = 0;
  bool consent = false;
  std::string id;
};

Progress progressOf(const nlohmann::json& p) {
  Progress r;
  r.games = p.value("nbTotalGames", 0);
  r.consent = p.value("hasValidatedConsent", false);
  if (p.contains("playerID") && p["playerID"].is_string()) r.id = p["playerID"];
  return r;
}

// One lane: its own save folder, killed `kills` times, each within `window`
// microseconds of the start; failures as text.
std::string lane(int index, int kills, uint64_t window, uint64_t seed, const fs::path& session) {
  fs::path dir = scratch() / ("lane" + std::to_string(index));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path log = dir.parent_path() / ("lane" + std::to_string(index) + ".log");
  std::mt19937_64 rng(seed);
  std::vector<std::string> base = {"--headless", "--save-dir", dir.string(), "--lang", "en-US"};

  // The first run accepts the terms; every later one starts on the title.
  fs::path first = dir.parent_path() / ("first" + std::to_string(index) + ".txt");
  std::ofstream(first) << "tapnode btnAccept\nwait 0.2\n";
  auto firstArgs = base;
  firstArgs.insert(firstArgs.end(), {"--script", first.string()});
  int status = 0;
  waitpid(Program::start(firstArgs, log), &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "the first run failed: " + readAll(log);

  auto sessionArgs = base;
  sessionArgs.insert(sessionArgs.end(), {"--script", session.string()});
  Progress last;
  for (int k = 0; k < kills; ++k) {
    pid_t pid = Program::start(sessionArgs, log);
    if (pid < 0) return "the program could not be started";
    std::this_thread::sleep_for(std::chrono::microseconds(50000 + rng() % (window - 50000)));
    auto before = savedProfile(dir);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
      return "kill " + std::to_string(k) + ": the program failed before it: " + readAll(log);
    if (!before) return "kill " + std::to_string(k) + ": no save on disk before it";
    Progress seen = progressOf(*before);
    auto after = savedProfile(dir);
    if (!after) return "kill " + std::to_string(k) + ": the save does not load after it";
    Progress kept = progressOf(*after);
    if (kept.games < seen.games || !kept.consent || kept.id != seen.id || seen.games < last.games ||
        seen.id.empty())
      return "kill " + std::to_string(k) + ": games " + std::to_string(seen.games) + " -> " +
             std::to_string(kept.games) + ", consent " + std::to_string(kept.consent) + ", id '" +
             seen.id + "' -> '" + kept.id + "'";
    last = kept;
    // Now and then the program itself reads it back: it starts, and saves what it loaded.
    if (k % 10 == 9) {
      auto checkArgs = base;
      checkArgs.insert(checkArgs.end(), {"--frames", "2"});
      waitpid(Program::start(checkArgs, log), &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "kill " + std::to_string(k) + ": the program did not start again: " + readAll(log);
      auto loaded = savedProfile(dir);
      if (!loaded || progressOf(*loaded).games < kept.games || progressOf(*loaded).id != kept.id)
        return "kill " + std::to_string(k) + ": the restarted program lost progress";
    }
  }
  return last.games > 0 ? "" : "no game was ever counted: the session did not run";
}

TEST(Kill, SigkillAtRandomMomentsNeverLosesSavedProgressAndTheProgramAlwaysStarts) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  fs::create_directories(scratch());
  fs::path session = scratch() / "session.txt";
  {
    std::ofstream out(session);
    for (int i = 0; i < 200; ++i)
      out << "tapnode btnPlay\nwait 0.3\nkey back\ntapnode btnHome\nwait 0.2\n";
  }
  uint64_t seed = std::random_device{}();
  std::printf("kill: seed %llu\n", static_cast<unsigned long long>(seed));
  constexpr int LANES = 4;
  int kills = std::max(LANES, int(envNumber("ONDRIX_KILLS", 208))) / LANES;
  uint64_t window = uint64_t(std::clamp(envNumber("ONDRIX_KILL_WINDOW", 0.6), 0.1, 600.0) * 1e6);
  std::printf("kill: %d kills, each within %.2f s of the start\n", kills * LANES, window / 1e6);
  std::vector<std::string> failures(LANES);
  std::vector<std::thread> lanes;
  for (int i = 0; i < LANES; ++i)
    lanes.emplace_back([&, i] { failures[i] = lane(i, kills, window, seed + i, session); });
  for (auto& t : lanes) t.join();
  for (int i = 0; i < LANES; ++i) EXPECT_EQ(failures[i], "") << "lane " << i << ", seed " << seed;
}

}  // namespace
