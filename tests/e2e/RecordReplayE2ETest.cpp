// A session in a window is recorded and replays headless to the same game:
// SDL events pushed into the real event path of a window (SDL's dummy
// video driver) at jittered real times, through the real windowed loop and
// the real calendar, recorded with --record's recorder; then the program
// replays the recording headless on a copy of the save as it was at the
// start. And a recording cut off by SIGKILL replays up to its last whole line.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <sstream>
#include <thread>

#include "mavik/core/MvkCore.h"
#include "mavik/ui/MvkFocus.h"
#include "platform/app/App.h"
#include "platform/app/Harness.h"
#include "platform/app/SessionRecorder.h"
#include "platform/random/Random.h"
#include "platform/store/KeyValueStore.h"
#include "platform/time/FrameClock.h"
#include "platform/time/WallClock.h"
#include "support/AppWorld.h"
#include "support/Program.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* START_SAVE =
    R"({"player0":{"hasValidatedConsent":true,"hasSeenTuto":true,"lastUnlockedLevel":3}})";

// The program as main() builds it for a window, in this process: the game
// on a window of SDL's dummy video driver, recorded from before its start-up.
struct WindowedSession {
  WindowedSession(const fs::path& save, const fs::path& recording, uint64_t seed) {
    FrameClock::main().reset();
    MvkCore::resetForTests();
    KeyValueStore::setFolder(save.string());
    WallClock::set(std::nullopt);  // the real calendar, read as it goes
    Random::main().seed(seed);
    AppConfig config;
    config.device.languageCode = "en-US";
    app = std::make_unique<App>(config);
    harness = std::make_unique<Harness>(*app);
    MvkFocus::install(app->stage());
    std::string error;
    recorder = SessionRecorder::start(*app, recording.string(), seed, "--lang en-US", error);
    EXPECT_TRUE(recorder) << error;
    main = std::make_shared<Main>();
    app->stage().addChild(main);
  }
  ~WindowedSession() {
    recorder.reset();
    endApplication(main);
    MvkFocus::uninstall();
    harness.reset();
    app.reset();
    FrameClock::main().reset();
    MvkCore::resetForTests();
  }

  std::unique_ptr<App> app;
  std::unique_ptr<Harness> harness;
  std::unique_ptr<SessionRecorder> recorder;
  std::shared_ptr<Main> main;
};

// Pushes SDL events as a player's mouse and window manager would send
// them, each step at its (jittered) real time; a step waiting for a node
// to show waits on.
class Desktop {
 public:
  Desktop(WindowedSession& s, uint64_t seed) : s_(s), random_(seed) {}

  // The plan: after about `after` seconds (±40 %) from the step before,
  // run step; it returns false to be tried again at the next turn.
  void then(double after, std::function<bool()> step) {
    plan_ += after * jitter();
    at(plan_, std::move(step));
  }
  // From within a step: about `after` seconds from now.
  void soon(double after, std::function<bool()> step) {
    at(now_ + after * jitter(), std::move(step));
  }

  // The centre of a visible node, in window points; false when none shows.
  bool centre(const std::string& name, int& x, int& y) {
    Node* node = s_.harness->find(name, true);
    if (!node || !Harness::isShown(*node)) return false;
    Rect b = node->boundsIn(nullptr);
    x = static_cast<int>(b.x + b.width / 2), y = static_cast<int>(b.y + b.height / 2);
    return true;
  }

  // The centre of a visible node that a press there would reach (no veil,
  // no popup coming or going over it): a loaded machine runs the game's
  // animations later than the plan's real times.
  bool reachable(const std::string& name, int& x, int& y) {
    if (!centre(name, x, y)) return false;
    Node* node = s_.harness->find(name, true);
    Node* hit = s_.app->stage().hitTest({double(x), double(y)});
    while (hit && hit != node) hit = hit->parent();
    return hit != nullptr;
  }

  void mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x, e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x, e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
  void window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(s_.app->window());
    SDL_PushEvent(&e);
  }
  std::function<bool()> tap(const std::string& name) {
    return [this, name] {
      int x = 0, y = 0;
      if (!reachable(name, x, y)) return waitingFor(name);
      mouse(SDL_MOUSEMOTION, x, y);
      mouse(SDL_MOUSEBUTTONDOWN, x, y);
      soon(0.08, [this, x, y] {
        mouse(SDL_MOUSEBUTTONUP, x, y);
        return true;
      });
      return true;
    };
  }

  // Moves with the button down from one point to another in `moves`
  // steps, each some 30 ms after the last, and lets go.
  void drag(int x, int y, int x2, int y2, int moves, int k = 1) {
    soon(0.03, [=, this] {
      int mx = x + (x2 - x) * k / moves, my = y + (y2 - y) * k / moves;
      mouse(SDL_MOUSEMOTION, mx, my);
      if (k == moves)
        mouse(SDL_MOUSEBUTTONUP, mx, my);
      else
        drag(x, y, x2, y2, moves, k + 1);
      return true;
    });
  }

  // Said by a step that must be tried again: what it waits for.
  bool waitingFor(std::string what) {
    waiting_ = std::move(what);
    return false;
  }

  // Runs the steps due by now. One that waits too long fails the test
  // and ends the session.
  void play(double now) {
    now_ = now;
    while (!steps_.empty() && steps_.front().due <= now) {
      Step step = steps_.front();
      if (!step.run()) {
        if (now < step.due + 6) return;
        ADD_FAILURE() << "a step waited 6 s in vain for " << waiting_;
        steps_.clear();
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return;
      }
      steps_.erase(steps_.begin());
    }
  }

 private:
  struct Step {
    double due;
    std::function<bool()> run;
  };
  double jitter() { return std::uniform_real_distribution<double>(0.6, 1.4)(random_); }
  void at(double due, std::function<bool()> run) {
    auto place = std::find_if(steps_.begin(), steps_.end(), [due](auto& s) { return s.due > due; });
    steps_.insert(place, Step{due, std::move(run)});
  }

  WindowedSession& s_;
  std::mt19937_64 random_;
  double plan_ = 0, now_ = 0;
  std::string waiting_;      // what the step last tried waits for
  std::vector<Step> steps_;  // in time order
};

TEST(RecordReplayE2E, AWindowedSessionReplaysHeadlessToTheSameGame) {
  fs::path dir = Program::scratch("e2e-record");
  fs::create_directories(dir / "save");
  std::ofstream(dir / "save" / "Vessa.json") << START_SAVE;
  fs::copy(dir / "save", dir / "replay-save");
  uint64_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  nlohmann::json sessionTree;
  int giftCoins = 0;
  {
    WindowedSession s(dir / "save", dir / "session.txt", seed);
    ASSERT_TRUE(s.app->ok()) << s.app->error();
    ASSERT_TRUE(s.app->window());
    Desktop p(s, seed);
    // The title's gift, picked; away and back; a bigger window; closed;
    // a level, and a drag on its board.
    p.then(0.3, p.tap("btnGift"));
    p.then(0.6, p.tap("gift1"));
    p.then(0.7, [&] {
      p.window(SDL_WINDOWEVENT_FOCUS_LOST);
      return true;
    });
    p.then(0.2, [&] {
      p.window(SDL_WINDOWEVENT_FOCUS_GAINED);
      return true;
    });
    p.then(0.2, [&] {
      SDL_SetWindowSize(s.app->window(), 540, 960);
      return true;
    });
    p.then(0.8, p.tap("DailyRewardPopup/btnClose"));
    p.then(0.4, p.tap("btnPlay"));
    p.then(0.9, [&] {
      int x = 0, y = 0, x2 = 0, y2 = 0;
      if (!p.centre("0_0", x, y) || !p.centre("1_0", x2, y2))
        return p.waitingFor("the board's cells 0_0 and 1_0");
      p.mouse(SDL_MOUSEMOTION, x, y);
      p.mouse(SDL_MOUSEBUTTONDOWN, x, y);
      p.drag(x, y, x2, y2, 6);
      return true;
    });
    p.then(0.6, [&] {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      return true;
    });
    // The steps run on the loop's own turns; a waker keeps the loop from
    // sleeping a whole second at rest between them.
    auto begin = std::chrono::steady_clock::now();
    s.app->everyLoop([&](bool) {
      std::chrono::duration<double> t = std::chrono::steady_clock::now() - begin;
      p.play(t.count());
    });
    std::atomic<bool> running = true;
    std::thread waker([&] {
      while (running) {
        SDL_Event wake{};
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
      }
    });
    s.app->runWindowed();
    running = false;
    waker.join();
    EXPECT_EQ(s.app->stage().stageWidth(), 540);
    ASSERT_TRUE(Registry::player);
    giftCoins = Registry::player->totalCoins;
    sessionTree = s.harness->tree();
  }
  EXPECT_GT(giftCoins, 0) << "a gift was picked";
  std::string recording = Program::readAll(dir / "session.txt");
  for (const char* seen : {"\nbackground\nforeground\n", "\nwindow 540x960\n", "\npointer down "})
    EXPECT_NE(recording.find(seen), std::string::npos) << seen << " in\n" << recording;
  EXPECT_NE(recording.find("\nclock "), std::string::npos) << "the gift read the calendar";

  ASSERT_EQ(
      Program::runShell("--headless --lang en-US --save-dir " + (dir / "replay-save").string() +
                            " --script " + (dir / "session.txt").string() + " --dump-tree " +
                            (dir / "replay-tree.json").string(),
                        dir / "replay.log"),
      0)
      << Program::readAll(dir / "replay.log");
  EXPECT_TRUE(Program::sameJson(sessionTree, Program::readJson(dir / "replay-tree.json")));
  // The same profile: board, score, coins, level, skins, the gift's moment.
  EXPECT_TRUE(
      Program::sameJsonFiles(dir / "save" / "Vessa.json", dir / "replay-save" / "Vessa.json"));
}

// The program recording a long session headless, killed at a random
// moment: what it wrote is the start of the whole recording, and replays
// to the same game as the whole one cut at the same line.
TEST(RecordReplayE2E, ARecordingCutOffByAKillReplaysUpToItsLastWholeLine) {
  fs::path dir = Program::scratch("e2e-record");
  {
    std::ofstream script(dir / "session.txt");
    script << "start clock 2026-03-07T10:00:00.000Z\n";  // both runs start at one moment
    for (int k = 0; k < 6; ++k)
      script << "tapnode btnPlay\nwait 0.4\ndrag 117 226 199 226 0.2\nwait 0.3\nkey back\n"
                "tapnode btnHome\nwait 0.3\n";
  }
  auto fresh = [&](const std::string& name) {
    fs::create_directories(dir / name);
    std::ofstream(dir / name / "Vessa.json") << START_SAVE;
    return (dir / name).string();
  };
  std::string args = "--headless --seed 9 --lang en-US --script " + (dir / "session.txt").string();
  ASSERT_EQ(Program::runShell(args + " --save-dir " + fresh("whole-save") + " --record " +
                                  (dir / "whole.txt").string(),
                              dir / "whole.log"),
            0)
      << Program::readAll(dir / "whole.log");
  std::string whole = Program::readAll(dir / "whole.txt");

  // The same run, killed part way: once it has written a few lines.
  fs::path killedFile = dir / "killed.txt";
  std::string command = std::string(ONDRIX_BINARY) + " " + args + " --save-dir " +
                        fresh("killed-save") + " --record " + killedFile.string();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl("/bin/sh", "sh", "-c", ("exec " + command + " >/dev/null 2>&1").c_str(), nullptr);
    _exit(127);
  }
  std::mt19937 random(std::random_device{}());
  for (int k = 0; k < 3000; ++k) {
    std::error_code ec;
    if (fs::exists(killedFile, ec) && fs::file_size(killedFile, ec) > 1500) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(random() % 150));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  std::string killed = Program::readAll(killedFile);
  ASSERT_FALSE(killed.empty());
  size_t wholeLines = killed.rfind('\n') + 1;
  EXPECT_LT(killed.size(), whole.size()) << "killed before its end";
  EXPECT_EQ(whole.compare(0, killed.size(), killed), 0) << "written as it went, in order";

  auto replay = [&](const std::string& name) {
    int status = Program::runShell("--headless --lang en-US --save-dir " + fresh(name + "-save") +
                                       " --script " + (dir / (name + ".txt")).string() +
                                       " --dump-tree " + (dir / (name + "-tree.json")).string(),
                                   dir / (name + ".log"));
    return status == 0 ? testing::AssertionSuccess()
                       : testing::AssertionFailure() << Program::readAll(dir / (name + ".log"));
  };
  EXPECT_TRUE(replay("killed"));
  // Killed in the middle of a write, the last line is half there: the
  // replay is the whole lines' (a half line is never run: see
  // Script.ARecordingsLastLineCutOffIsNotRunAPlainScriptsIs).
  if (wholeLines < killed.size()) {
    std::ofstream(dir / "killed-whole.txt") << killed.substr(0, wholeLines);
    ASSERT_TRUE(replay("killed-whole"));
    EXPECT_TRUE(Program::sameJsonFiles(dir / "killed-tree.json", dir / "killed-whole-tree.json"));
  }
}

}  // namespace

namespace {

// The program asked to record onto the game's own save, or with a heading
// value that holds a line break: the save keeps its bytes, and the
// recording's heading holds no line that a replay would run.
TEST(RecordReplayE2E, ARecordingNeverWritesOverTheSaveNorCarriesCommandsInItsHeading) {
  fs::path dir = Program::scratch("e2e-record");
  fs::create_directories(dir / "save");
  std::ofstream(dir / "save" / "Vessa.json") << START_SAVE;
  fs::create_directory_symlink(dir / "save", dir / "saveLink");
  for (fs::path target : {dir / "save" / "Vessa.json", dir / "saveLink" / "Vessa.json"}) {
    std::string out;
    Program::Ended r = Program::run({"--headless", "--save-dir", (dir / "save").string(),
                                     "--frames", "2", "--record", target.string()},
                                    dir / "run.log", out, 60);
    EXPECT_TRUE(r.exited && r.code == 3) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("cannot record into " + target.string() + ": is in the save folder"),
              std::string::npos)
        << out;
    EXPECT_EQ(Program::readAll(dir / "save" / "Vessa.json"), START_SAVE) << target;
  }

  fs::path victim = dir / "victim.txt", recording = dir / "r.txt";
  std::ofstream(victim) << "the user's own bytes";
  std::string remote = (dir / "remote").string() + "\nscreenshot " + victim.string();
  std::string out;
  Program::Ended r = Program::run({"--headless", "--save-dir", (dir / "save").string(), "--frames",
                                   "2", "--record", recording.string(), "--remote-config", remote},
                                  dir / "run.log", out, 60);
  ASSERT_TRUE(r.exited && r.code == 0) << out;
  std::string text = Program::readAll(recording);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::string word = line.substr(0, line.find(' '));
    EXPECT_TRUE(word == "#" || word == "start" || word == "frames" || word == "clock") << line;
  }
  EXPECT_NE(text.find("--remote-config $'"), std::string::npos) << text;
  Program::Ended replay = Program::run(
      {"--headless", "--save-dir", (dir / "save").string(), "--script", recording.string()},
      dir / "replay.log", out, 60);
  EXPECT_TRUE(replay.exited && replay.code == 0) << out;
  EXPECT_EQ(Program::readAll(victim), "the user's own bytes");
}

}  // namespace
