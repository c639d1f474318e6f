// A level left in progress, by a kill in the middle of an animation or by a
// closed window, comes back on the next start from the title's play button
// exactly as it was: the same board and score, and the same tiles to come,
// as in a run that never stopped. Row 3 (4 x 5): cell (i, j) has its centre
// at (117 + 82 i, 226 + 82 j).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/Program.h"

namespace {

namespace fs = std::filesystem;

// The level opened from the title, a known board, and its first move (3 at 1_0).
const char* FIRST_MOVE =
    "tapnode btnPlay\n"
    "wait 1.5\n"
    "setboard \"1,2,3,0_4,5,0,0_0,0,0,0_0,0,0,0_0,0,0,0\"\n"
    "drag 117 226 199 226 0.2\n"
    "wait 1\n";
// The next move: the 3 at 2_0 onto the 3 at 1_0, and the two tiles it spawns.
const char* NEXT_MOVE =
    "drag 281 226 199 226 0.2\n"
    "wait 1\n";

fs::path folder(const fs::path& dir, const std::string& run) { return dir / run; }

// A save of a player past the tutorial, at row 3.
void seed(const fs::path& save) {
  fs::create_directories(save);
  std::ofstream(save / "Vessa.json")
      << R"({"player0":{"hasValidatedConsent":true,"hasSeenTuto":true,"lastUnlockedLevel":3}})";
}

std::vector<std::string> args(const fs::path& save, const fs::path& script) {
  return {"--headless", "--seed",      "1",        "--lang",       "en-US",
          "--save-dir", save.string(), "--script", script.string()};
}

fs::path script(const fs::path& dir, const std::string& name, const std::string& text) {
  fs::path p = dir / name;
  std::ofstream(p) << text;
  return p;
}

nlohmann::json profile(const fs::path& save) {
  return nlohmann::json::parse(Program::readAll(save / "Vessa.json"), nullptr, false)["player0"];
}

void runToEnd(const fs::path& save, const fs::path& path, const fs::path& log) {
  std::string out;
  Program::Ended r = Program::run(args(save, path), log, out);
  ASSERT_TRUE(r.exited && r.code == 0) << out;
}

// What a resumed level must equal: the board, the score, the moves, the draws to come.
struct Level {
  nlohmann::json grid, level, score, moves, random;
  bool operator==(const Level&) const = default;
};
Level levelOf(const nlohmann::json& p) {
  return {p["currentGrid"], p["currentLevel"], p["currentScore"], p["currentMoves"],
          p["currentRandom"]};
}

// The two moves in one run, never stopped: the level as it stands after each.
struct Uninterrupted {
  Level afterFirst, afterNext;
};
Uninterrupted uninterrupted(const fs::path& dir) {
  Uninterrupted u;
  fs::path save = folder(dir, "uninterrupted");
  seed(save);
  runToEnd(save, script(dir, "first.txt", std::string(FIRST_MOVE) + "quit\n"), dir / "u1.log");
  u.afterFirst = levelOf(profile(save));
  fs::remove_all(save);
  seed(save);
  runToEnd(save, script(dir, "both.txt", std::string(FIRST_MOVE) + NEXT_MOVE + "quit\n"),
           dir / "u2.log");
  u.afterNext = levelOf(profile(save));
  return u;
}

// The next start: the title's play button resumes the level, then the next move.
void resumeAndCompare(const fs::path& dir, const fs::path& save, const Uninterrupted& u) {
  EXPECT_EQ(levelOf(profile(save)), u.afterFirst) << "the level as the first move left it";
  std::string text =
      "expect text txtPlay \"Level 4\"\ntapnode btnPlay\nwait 1.5\n"
      "expect text txtScore \"1/95\"\nexpect text 1_0 \"3\"\n"
      "expect text 2_0 \"3\"\n";
  runToEnd(save, script(dir, "resume.txt", text + NEXT_MOVE + "quit\n"), dir / "resume.log");
  EXPECT_EQ(levelOf(profile(save)), u.afterNext) << "the same tiles came as without the stop";
}

TEST(ResumeE2E, AKillInTheMiddleOfTheNextMoveResumesTheLevelAsItWas) {
  fs::path dir = Program::scratch("e2e-resume");
  Uninterrupted u = uninterrupted(dir);
  ASSERT_TRUE(u.afterFirst.grid.is_array());
  ASSERT_NE(u.afterFirst, u.afterNext);

  fs::path save = folder(dir, "killed");
  seed(save);
  // The next move under way (its tile sliding), then the program stops
  // itself there and is killed while it stands.
  fs::path path = script(dir, "killed.txt",
                         std::string(FIRST_MOVE) + "drag 281 226 199 226 0.2\nframes 3\nsuspend\n");
  pid_t pid = Program::start(args(save, path), dir / "killed.log");
  ASSERT_GT(pid, 0);
  int status = 0;
  bool reported =
      Program::waitUntil([&] { return waitpid(pid, &status, WNOHANG | WUNTRACED) == pid; }, 120);
  bool stopped = reported && WIFSTOPPED(status);
  if (!reported || stopped) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(stopped) << Program::readAll(dir / "killed.log");
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  resumeAndCompare(dir, save, u);
}

TEST(ResumeE2E, AClosedWindowResumesTheLevelAsItWas) {
  fs::path dir = Program::scratch("e2e-resume");
  Uninterrupted u = uninterrupted(dir);
  fs::path save = folder(dir, "closed");
  seed(save);
  runToEnd(save, script(dir, "closed.txt", std::string(FIRST_MOVE) + "quit\n"), dir / "c.log");
  resumeAndCompare(dir, save, u);
}

}  // namespace
