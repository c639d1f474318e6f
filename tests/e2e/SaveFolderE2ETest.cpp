// The save folder, with the real program: one game at a time per folder
// (a second is refused and the first keeps its progress whole), a folder
// that can not keep the game's files refused at start, and a save that
// fails later (a full disk) told once while the last good save stays.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Mounts.h"
#include "support/Program.h"

namespace {

namespace fs = std::filesystem;

fs::path scratch() {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::path dir = fs::path(ONDRIX_TEST_TMP) / "e2e-save-folder" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The profile on disk, or null when there is none that reads.
nlohmann::json profile(const fs::path& save) {
  auto record = nlohmann::json::parse(Program::readAll(save / "Vessa.json"), nullptr, false);
  if (record.is_discarded() || !record.is_object() || !record.contains("player0")) return nullptr;
  return record["player0"];
}

long lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

std::vector<std::string> game(const fs::path& save, std::vector<std::string> more) {
  std::vector<std::string> args = {"--headless", "--seed",     "5",          "--lang",
                                   "en-US",      "--save-dir", save.string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

fs::path write(const fs::path& p, const std::string& text) {
  std::ofstream(p) << text;
  return p;
}

// Game A wins a level (2,000 coins become 2,010, level 2 opens) and plays
// on; game B, started on the same folder meanwhile to buy a skin, would
// write back its own older profile over A's win. It is refused instead, in
// one line, and A's progress stays whole. The tools that only read take no
// lock, and once A has ended (even by SIGKILL) the folder is free again.
TEST(SaveFolderE2E, ASecondGameOnTheSameFolderIsRefusedAndTheFirstKeepsItsProgress) {
  fs::path dir = scratch(), save = dir / "save";
  fs::create_directories(save);
  write(save / "Vessa.json",
        R"({"player0":{"hasValidatedConsent":true,"hasSeenTuto":true,"totalCoins":2000}})");
  fs::path winAndPlayOn = write(dir / "a.txt",
                                "wait 0.3\ntapnode btnPlay\nwait 1.5\nsetscore 39\n"
                                "setboard \"1,2,0,0_0,0,0,0_0,0,0,0_0,0,0,0\"\n"
                                "drag 117 226 199 226 0.2\nwait 3\nexpect visible EndGamePopup\n"
                                "frames 5184000\n");
  pid_t a = Program::start(game(save, {"--script", winAndPlayOn.string()}), dir / "a.log");
  ASSERT_GT(a, 0);
  bool won = Program::waitUntil(
      [&] {
        nlohmann::json p = profile(save);
        return p.is_object() && p.value("totalCoins", 0) == 2010;
      },
      120);
  ASSERT_TRUE(won) << Program::readAll(dir / "a.log");

  fs::path buy = write(dir / "b.txt", "wait 0.5\ntapnode listColors/item1\nwait 0.5\n");
  std::string out;
  Program::Ended b =
      Program::run(game(save, {"--skins", "--script", buy.string()}), dir / "b.log", out, 60);
  EXPECT_TRUE(b.exited && b.code == 3) << "code " << b.code << ": " << out;
  EXPECT_EQ(out, "ondrix: another game is running on the save folder " + save.string() +
                     " (one game at a time per save folder)\n");

  // What only reads runs beside it.
  Program::Ended sandbox =
      Program::run(game(save, {"--sandbox", "3", "--frames", "2"}), dir / "c.log", out, 60);
  EXPECT_TRUE(sandbox.exited && sandbox.code == 0) << out;
  std::string sheet = (dir / "ui.png").string();
  Program::Ended gallery =
      Program::run({"--save-dir", save.string(), "--gallery-ui", sheet}, dir / "d.log", out, 120);
  EXPECT_TRUE(gallery.exited && gallery.code == 0) << out;

  kill(a, SIGTERM);
  Program::Ended first = Program::wait(a, 60);
  EXPECT_TRUE(first.exited && first.code == 128 + SIGTERM) << Program::readAll(dir / "a.log");
  nlohmann::json kept = profile(save);
  ASSERT_TRUE(kept.is_object());
  EXPECT_EQ(kept["totalCoins"], 2010);
  EXPECT_EQ(kept["lastUnlockedLevel"], 1);
  EXPECT_EQ(kept["hasColor1"], false) << "B bought nothing";

  // A game killed outright leaves no lock behind: the kernel lets it go.
  // (It holds the lock once its start-up has saved: a new file in place.)
  auto inode = [&] {
    struct stat st {};
    return ::stat((save / "Vessa.json").c_str(), &st) == 0 ? st.st_ino : 0;
  };
  ino_t before = inode();
  pid_t c = Program::start(game(save, {"--frames", "5184000"}), dir / "e.log");
  ASSERT_TRUE(Program::waitUntil([&] { return inode() != before; }, 60));
  Program::Ended refused = Program::run(game(save, {"--frames", "1"}), dir / "f.log", out, 60);
  EXPECT_TRUE(refused.exited && refused.code == 3) << out;
  kill(c, SIGKILL);
  Program::wait(c, 60);
  Program::Ended next = Program::run(game(save, {"--frames", "2"}), dir / "g.log", out, 60);
  EXPECT_TRUE(next.exited && next.code == 0) << out;
}

// A folder that can not keep the game's files is refused before anything
// is shown: one line naming it and saying why, status 3.
TEST(SaveFolderE2E, AFolderThatCanNotKeepTheFilesIsRefusedAtStart) {
  fs::path dir = scratch();
  write(dir / "plain", "a file");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    std::string folder, why;
  };
  std::vector<Case> cases = {
      {(dir / "plain").string(), "is a file, not a folder"},
      {(dir / "pipe").string(), "is a FIFO, not a folder"},
      {"/dev/null", "is a character device, not a folder"},
      {(dir / "plain" / "below").string(), "can not be opened: it is not a folder"},
  };
  // Read-only: permission bits do not stop root, a read-only mount does.
  fs::create_directories(dir / "source");
  TestMount readOnly = TestMount::bind((dir / "source").string(), (dir / "ro").string());
  if (readOnly.ok() && readOnly.setReadOnly(true))
    cases.push_back(
        {readOnly.point(), "can not hold its lock file ondrix.lock: the folder is read-only"});
  else
    std::printf("read-only case skipped: %s\n", readOnly.why().c_str());
  for (const Case& c : cases) {
    std::string out, shot = (dir / "shot.png").string();
    Program::Ended r =
        Program::run({"--headless", "--save-dir", c.folder, "--frames", "2", "--screenshot", shot},
                     dir / "run.log", out, 60);
    EXPECT_TRUE(r.exited && r.code == 3) << c.folder << ": " << out;
    EXPECT_EQ(lines(out), 1) << out;
    EXPECT_EQ(out.rfind("ondrix: the save folder " + c.folder + " ", 0), 0u) << out;
    EXPECT_NE(out.find(c.why), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(shot)) << c.folder << ": nothing is shown";
  }
  EXPECT_EQ(Program::readAll(dir / "plain"), "a file");
  // A folder that is not there yet is made.
  std::string out;
  Program::Ended fresh =
      Program::run({"--headless", "--save-dir", (dir / "new" / "save").string(), "--frames", "2"},
                   dir / "run.log", out, 60);
  EXPECT_TRUE(fresh.exited && fresh.code == 0) << out;
  EXPECT_TRUE(profile(dir / "new" / "save").is_object());
}

// A disk that fills while the game runs: a tmpfs of three pages, two taken.
// The start-up's save takes the last page; every later save fails. The
// player is told once (on screen, and in one line on standard error), the
// last good save stays on disk, and the run does not end as a success.
// With room again, the next run saves.
TEST(SaveFolderE2E, ASaveThatFailsOnAFullDiskIsToldOnceAndKeepsTheLastGoodSave) {
  fs::path dir = scratch();
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  TestMount disk = TestMount::tmpfs((dir / "disk").string(), 3 * page);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  fs::path save = dir / "disk";
  write(save / "filler", std::string(2 * page, 'x'));
  fs::path script = write(dir / "full.txt",
                          "wait 0.3\ntapnode btnAccept\nwait 0.2\n"
                          "expect text SmallMessage/txtTitle \"Progress can not be saved\"\n"
                          "expect text SmallMessage/txtMessage \"Disk full\"\n"
                          "tapnode btnPlay\nwait 1\nexpect visible gameScreen\n"
                          "wait 3\nexpect absent SmallMessage\n");
  std::string out;
  Program::Ended r = Program::run(game(save, {"--script", script.string()}), dir / "run.log", out);
  EXPECT_TRUE(r.exited && r.code == 3) << out;
  EXPECT_EQ(lines(out), 2) << out;
  EXPECT_EQ(out.rfind("ondrix: can not save the progress in " + save.string() +
                          ": the disk is full (the last good save is kept; the next save tries "
                          "again)\n",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find("ondrix: the progress since the last good save is not on disk"),
            std::string::npos)
      << out;
  nlohmann::json kept = profile(save);
  ASSERT_TRUE(kept.is_object()) << "the start-up's save is whole";
  EXPECT_EQ(kept["hasValidatedConsent"], false);
  EXPECT_FALSE(fs::exists(save / "Vessa.json.tmp"));

  fs::remove(save / "filler");
  fs::path again = write(dir / "again.txt",
                         "wait 0.3\ntapnode btnAccept\nwait 0.2\n"
                         "expect absent SmallMessage\n");
  r = Program::run(game(save, {"--script", again.string()}), dir / "run.log", out);
  EXPECT_TRUE(r.exited && r.code == 0) << out;
  EXPECT_EQ(out, "");
  EXPECT_EQ(profile(save)["hasValidatedConsent"], true);
}

}  // namespace
