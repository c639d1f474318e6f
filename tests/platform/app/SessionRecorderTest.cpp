// A session written down as it goes: every input the stage is given at the
// tick it came, every reading of the calendar, and the start that makes a
// replay begin where the session did; bounded like a script.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/app/Script.h"
#include "platform/app/SessionRecorder.h"
#include "platform/time/WallClock.h"
#include "support/Headless.h"
#include "support/SaveTestDir.h"

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a stage heard, tick by tick, and what each input read of the calendar.
struct Log {
  std::vector<std::string> lines;
  int ticks = 0;
  void listen(Stage& stage) {
    auto note = [this](const std::string& what) {
      return [this, what](Event& e) {
        std::ostringstream line;
        line.precision(17);
        line << ticks << " " << what << " " << e.stageX << "," << e.stageY << " " << e.wheelX << ","
             << e.wheelY << " " << e.keyCode << (e.shiftKey ? "+shift" : "") << " @"
             << WallClock::nowMs();
        lines.push_back(line.str());
      };
    };
    for (auto [type, what] : {std::pair{EventType::Press, "press"},
                              {EventType::Move, "move"},
                              {EventType::Release, "release"},
                              {EventType::Click, "click"},
                              {EventType::Wheel, "wheel"},
                              {EventType::KeyDown, "keydown"},
                              {EventType::KeyUp, "keyup"},
                              {EventType::Activate, "on"},
                              {EventType::Deactivate, "off"}})
      stage.on(type, note(what));
    stage.on(EventType::Resize, [this, &stage](Event&) {
      lines.push_back(std::to_string(ticks) + " size " + std::to_string(stage.stageWidth()) + "x" +
                      std::to_string(stage.stageHeight()));
    });
    // A timer of the game reads the calendar too, within a tick.
    stage.on(EventType::EnterFrame, [this](Event&) {
      if (++ticks % 7 == 0)
        lines.push_back(std::to_string(ticks) + " tick @" + std::to_string(WallClock::nowMs()));
    });
  }
};

TEST(SessionRecorder, AReplayGivesTheStageTheSameInputsAtTheSameTicksAndReadings) {
  SaveTestDir dir;
  std::string path = dir.path + "/session.txt";
  Log recorded;
  {
    Headless h(480, 800, false);
    WallClock::set(1772877600123);  // 2026-03-07 10:00:00.123 UTC
    std::string error;
    auto recorder = SessionRecorder::start(*h.app, path, 77, "--lang en-US", error);
    ASSERT_TRUE(recorder) << error;
    recorded.listen(h.stage());
    Stage& s = h.stage();
    h.harness->frames(3);
    s.pointerMove(10.25, 20.5);
    s.pointerDown(10.25, 20.5);
    WallClock::advance(1500);  // the calendar moves while the finger is down
    h.harness->frames(1);
    s.pointerMove(0.1 + 0.2, 1.0 / 3);  // sums and thirds come back exactly
    s.pointerUp(0.1 + 0.2, 1.0 / 3);
    s.wheel(5, 6, -1.5, 2);
    h.harness->frames(10);
    WallClock::advance(42);
    h.app->keyDown(KEY_TAB, true);
    s.keyUp(KEY_TAB, true);
    h.app->keyDown(1073741883);  // F2: a key with no name of its own
    h.app->resizeWindow(600, 900);
    // A finger down while the game goes to the background and back, lifted
    // without moving: the system took that touch back, and it clicks
    // nothing. (A finger's place is a fraction of the window: a quarter
    // and a half come back exactly.)
    h.harness->touch(Harness::Finger::Down, 3, {150, 450});
    h.harness->background();
    h.harness->foreground();
    h.harness->touch(Harness::Finger::Up, 3, {150, 450});
    h.harness->frames(5);
  }
  WallClock::set(std::nullopt);
  std::string text = readAll(path);
  // The heading says how to replay; the start line what the run needs.
  EXPECT_NE(text.find("ondrix --headless --save-dir COPY --lang en-US --script"), std::string::npos)
      << text;
  EXPECT_NE(text.find("start size 480x800 seed 77 clock 2026-03-07T10:00:00.123Z\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("pointer down 10.25 20.5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("keydown tab shift\n"), std::string::npos) << text;
  EXPECT_NE(text.find("keydown 1073741883\n"), std::string::npos) << text;
  EXPECT_NE(text.find("window 600x900\npointer move 150 450\npointer down 150 450\nbackground\n"
                      "foreground\npointer cancel\nframes 5\n"),
            std::string::npos)
      << text;

  Script::Start start;
  std::string failure;
  ASSERT_TRUE(Script::readStart(text, "session.txt", start, failure)) << failure;
  EXPECT_EQ(start.width, 480);
  EXPECT_EQ(start.seed, 77u);
  ASSERT_TRUE(start.clockMs);
  Log replayed;
  {
    Headless h(*start.width, *start.height, false);
    WallClock::set(*start.clockMs);
    replayed.listen(h.stage());
    EXPECT_EQ(Script::runText(*h.harness, text, "session.txt", failure), 0) << failure;
  }
  WallClock::set(std::nullopt);
  EXPECT_EQ(replayed.lines, recorded.lines);
  EXPECT_EQ(replayed.ticks, recorded.ticks);
}

TEST(SessionRecorder, ReadingsWithinOneStepSeeOneMoment) {
  SaveTestDir dir;
  Headless h(480, 800, false);
  std::string error;
  auto recorder = SessionRecorder::start(*h.app, dir.path + "/s.txt", 1, "", error);
  ASSERT_TRUE(recorder) << error;
  // On the real calendar two readings of one press can fall either side of
  // a millisecond; the replay sets one moment before the press, so the
  // session reads one moment too.
  auto systemMs = [] {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  };
  std::vector<int64_t> seen;
  h.stage().on(EventType::Press, [&](Event&) {
    seen.push_back(WallClock::nowMs());
    for (int64_t was = systemMs(); systemMs() < was + 2;) {
    }
    seen.push_back(WallClock::nowMs());
  });
  h.stage().pointerDown(1, 1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], seen[1]);
  h.harness->frames(1);  // a new step reads the calendar anew
  h.stage().pointerDown(1, 1);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_GE(seen[2], seen[1] + 2);
  EXPECT_EQ(seen[2], seen[3]);
}

TEST(SessionRecorder, PastTheScriptBoundRecordingStopsOnceAndTheGameGoesOn) {
  SaveTestDir dir;
  std::string path = dir.path + "/long.txt";
  Headless h(480, 800, false);
  int moves = 0;
  h.stage().on(EventType::Move, [&](Event&) { ++moves; });
  std::string error;
  auto recorder = SessionRecorder::start(*h.app, path, 1, "", error);
  ASSERT_TRUE(recorder) << error;
  testing::internal::CaptureStderr();
  // About 40 bytes a move: 4 MB are some 105 000 moves.
  constexpr int MOVES = 160000;
  for (int k = 0; k < MOVES; ++k) {
    h.stage().pointerMove(100 + k % 200 + 1.0 / 3, 300.25);
    if (k % 50 == 0) h.app->tick();
  }
  EXPECT_TRUE(recorder->full());
  recorder.reset();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(moves, MOVES) << "the game heard every move";
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("recording stopped"), std::string::npos) << said;
  auto size = std::filesystem::file_size(path);
  EXPECT_LE(size, Script::MAX_BYTES);
  EXPECT_GT(size, Script::MAX_BYTES - 100);
  // What was written is a script that runs, line by line.
  std::string text = readAll(path), failure;
  EXPECT_EQ(text.back(), '\n');
  Headless replay(480, 800, false);
  EXPECT_EQ(Script::runText(*replay.harness, text, "long.txt", failure), 0) << failure;
}

TEST(SessionRecorder, AFileThatCanNotBeWrittenIsSaidSo) {
  SaveTestDir dir;
  Headless h(480, 800, false);
  std::string error;
  EXPECT_FALSE(SessionRecorder::start(*h.app, dir.path, 1, "", error)) << "a folder";
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(SessionRecorder::start(*h.app, dir.path + "/no/such/folder/s.txt", 1, "", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(h.stage().inputTap) << "nothing listens";
}

// What the heading says of a replay's options stays on its comment lines:
// values are quoted for the shell, and a control byte is refused.
TEST(SessionRecorder, NoValueOfTheHeadingCanEndItsComment) {
  struct Case {
    std::string value, word;
  };
  for (auto c :
       {Case{"en-US", "en-US"}, Case{"/home/p/remote config.json", "$'/home/p/remote config.json'"},
        Case{"a\nscreenshot /home/p/.profile", "$'a\\x0Ascreenshot /home/p/.profile'"},
        Case{"it's\\", "$'it\\'s\\\\'"}, Case{"", "$''"}, Case{"\r\x7F", "$'\\x0D\\x7F'"}}) {
    EXPECT_EQ(SessionRecorder::shellWord(c.value), c.word) << c.value;
    EXPECT_EQ(SessionRecorder::shellWord(c.value).find_first_of("\n\r"), std::string::npos);
  }
  SaveTestDir dir;
  Headless h(480, 800, false);
  std::string error;
  for (const char* options : {"--remote-config a\nscreenshot x.png", "--lang en\r"}) {
    EXPECT_FALSE(SessionRecorder::start(*h.app, dir.file("s.txt"), 1, options, error)) << options;
    EXPECT_EQ(error.rfind("its heading would hold a control byte", 0), 0u) << error;
    EXPECT_FALSE(SaveTestDir::exists(dir.file("s.txt")));
  }
}

// A recording never writes over the game's own files: not in the save
// folder (also reached through a link), not through a link, not into a
// file with a second name; what stands there keeps its bytes.
TEST(SessionRecorder, ThePathIsRefusedInTheSaveFolderAndThroughLinks) {
  namespace fs = std::filesystem;
  SaveTestDir dir;
  fs::create_directories(dir.file("save/deeper"));
  fs::create_directories(dir.file("elsewhere"));
  const std::string profile = R"({"player0":{"totalCoins":500}})";
  SaveTestDir::write(dir.file("save/Vessa.json"), profile);
  SaveTestDir::write(dir.file("precious"), profile);
  fs::create_directory_symlink(dir.file("save"), dir.file("saveLink"));
  fs::create_symlink(dir.file("save/Vessa.json"), dir.file("elsewhere/link.txt"));
  fs::create_hard_link(dir.file("precious"), dir.file("elsewhere/second-name.txt"));
  Headless h(480, 800, false);
  struct Case {
    std::string path, error;
  };
  const std::string inSave = "is in the save folder " + dir.file("save");
  for (const Case& c :
       {Case{dir.file("save/Vessa.json"), inSave}, Case{dir.file("save/new.txt"), inSave},
        Case{dir.file("save/deeper/new.txt"), inSave},
        Case{dir.file("saveLink/Vessa.json"), inSave},
        Case{dir.file("save/../save/Vessa.json"), inSave},
        Case{dir.file("elsewhere/link.txt"), "is a link, not a file of its own"},
        Case{dir.file("elsewhere/second-name.txt"),
             "has another name (a hard link), not a file of its own"}}) {
    std::string error;
    EXPECT_FALSE(SessionRecorder::start(*h.app, c.path, 1, "", error, dir.file("save"))) << c.path;
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.path;
    EXPECT_FALSE(h.stage().inputTap);
  }
  EXPECT_EQ(SaveTestDir::read(dir.file("save/Vessa.json")), profile);
  EXPECT_EQ(SaveTestDir::read(dir.file("precious")), profile);
  EXPECT_FALSE(SaveTestDir::exists(dir.file("save/new.txt")));
  // Beside the folder, in a folder whose name only begins like it, is fine.
  fs::create_directories(dir.file("save2"));
  std::string error;
  EXPECT_TRUE(
      SessionRecorder::start(*h.app, dir.file("save2/s.txt"), 1, "", error, dir.file("save")))
      << error;
}

// What the recorder writes the reader takes: a window as wide as the game
// takes one replays, and a window made wider is held to that width.
TEST(SessionRecorder, AWindowOfAnySizeTheGameTakesReplays) {
  SaveTestDir dir;
  std::string path = dir.file("wide.txt");
  {
    Headless h(480, 800, false);
    std::string error;
    auto recorder = SessionRecorder::start(*h.app, path, 1, "", error);
    ASSERT_TRUE(recorder) << error;
    h.app->resizeWindow(9000, 1200);
    h.harness->frames(1);
    h.app->resizeWindow(40000, 1200);
    EXPECT_EQ(h.stage().stageWidth(), App::MAX_SIDE);
    EXPECT_EQ(h.stage().stageHeight(), 1200);
    h.harness->frames(1);
  }
  std::string text = readAll(path), failure;
  EXPECT_NE(text.find("window 9000x1200\nframes 1\nwindow 16384x1200\n"), std::string::npos)
      << text;
  Headless replay(480, 800, false);
  EXPECT_EQ(Script::runText(*replay.harness, text, "wide.txt", failure), 0) << failure;
  EXPECT_EQ(replay.stage().stageWidth(), App::MAX_SIDE);
}

}  // namespace
