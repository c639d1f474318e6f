// SIGTERM, SIGINT and SIGHUP stop the real program promptly in every mode
// that runs for a while (a day of --frames, a script waiting a day, a
// window), cleanly: the profile is on disk as a normal exit leaves it, and
// the status is 128 + the signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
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

namespace {

// An X server of the test's own, on a display number it picks itself.
struct OwnXServer {
  pid_t pid = -1;
  std::string display;
  OwnXServer() {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24",
              "-nolisten", "tcp", nullptr);
      ::_exit(127);
    }
    ::close(fds[1]);
    char buf[32] = {};
    ssize_t n = ::read(fds[0], buf, sizeof buf - 1);  // the number, once it is ready
    ::close(fds[0]);
    if (n > 0) display = ":" + std::string(buf, std::strcspn(buf, "\n"));
  }
  ~OwnXServer() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// The processes whose parent is pid.
std::vector<pid_t> childrenOf(pid_t pid) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == pid)
      found.push_back(std::stoi(name));
  }
  return found;
}

bool gone(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  size_t close = stat.rfind(')');
  return stat.empty() || (close != std::string::npos && stat.size() > close + 2 &&
                          stat[close + 2] == 'Z');  // a zombie waits only for its reaping
}

// A second game in a window, refused: its message box shows (drawn by a
// process SDL forks) until the player closes it. A stop signal ends it at
// once, and neither a signal nor a SIGKILL of the game leaves the box's
// process behind.
TEST(StopSignalsE2E, ARefusedGamesMessageBoxEndsWithTheGame) {
  OwnXServer x;
  if (x.display.empty()) GTEST_SKIP() << "no Xvfb to show a message box on";
  fs::path dir = Program::scratch("e2e-stop-signals"), save = dir / "save";
  fs::create_directories(save);
  // The first game: this test, holding the folder's lock.
  int lock = ::open((save / "ondrix.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  ::setenv("DISPLAY", x.display.c_str(), 1);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(signal);
    fs::path log = dir / "refused.log";
    pid_t game = 0;
    std::vector<pid_t> box;
    bool shown = false;
    std::string whyNot;
    bool everyStartEnded = true;
    // A box the X server could not take (a loaded machine's server can refuse
    // a client) ends the game with no box to test: that start is tried again.
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
      game = Program::start({"--save-dir", save.string()}, log);
      ASSERT_GT(game, 0);
      bool ended = false;
      Program::waitUntil(
          [&] {
            box = childrenOf(game);
            shown = Program::readAll(log).find("another game is running") != std::string::npos &&
                    !box.empty();
            ended = !shown && gone(game);
            return shown || ended;
          },
          60);
      if (!shown) {
        whyNot += Program::readAll(log);
        everyStartEnded = everyStartEnded && ended;
        if (!ended) ::kill(game, SIGKILL);
        Program::wait(game, 30);
      }
    }
    // Three starts that each ended with no box on screen: the X server took
    // none (the game says why on standard error), and nothing is left to test.
    if (!shown && everyStartEnded)
      GTEST_SKIP() << "the X server took no message box in three starts: " << whyNot;
    ASSERT_TRUE(shown) << whyNot;
    ::kill(game, signal);
    Program::Ended ended = Program::wait(game, 30);
    EXPECT_FALSE(ended.timedOut) << "the box held the game";
    if (signal == SIGKILL)
      EXPECT_EQ(ended.signal, SIGKILL);
    else
      EXPECT_TRUE(ended.exited && ended.code == 128 + signal) << ended.code;
    for (pid_t child : box) {
      bool ends = Program::waitUntil([&] { return gone(child); }, 30);
      EXPECT_TRUE(ends) << "the box's process " << child << " outlived the game";
      if (!ends) ::kill(child, SIGKILL);
    }
  }
  ::close(lock);
}

}  // namespace
