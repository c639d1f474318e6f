#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include "game/meta/Player.h"
#include "mavik/save/MvkSave.h"
#include "platform/store/FileKeyValueStore.h"
#include "support/Env.h"
#include "support/SaveTestDir.h"

using json = nlohmann::json;
using Step = FileKeyValueStore::Step;

namespace {

// Generation g of a profile: every field it touches follows from g, so a
// record that mixed two generations would show.
void stamp(Player& p, int g) {
  p.totalCoins = g;
  p.highestScore = 3 * g;
  p.lastUnlockedLevel = g % 97;
  p.playerName = "generation " + std::to_string(g);
  p.hasRatedGame = g % 2 == 1;
  p.latestUpdateOnDailyReward = 1709802302045.0 + g * 0.5;
  MvkList grid;
  for (int k = 0; k < 300; ++k) grid.push_back(g + k);  // a record of a few kB
  p.currentGrid = grid;
}

// The generation a stored entry holds; fails the test when it is a mix.
int generationOf(const json& entry) {
  EXPECT_TRUE(entry.is_object());
  int g = entry.at("totalCoins").get<int>();
  Player want;
  stamp(want, g);
  for (const char* field : {"highestScore", "lastUnlockedLevel", "playerName", "hasRatedGame",
                            "latestUpdateOnDailyReward", "currentGrid"})
    EXPECT_EQ(entry.at(field), want.toEntry()[field]) << field << " in generation " << g;
  return g;
}

// A child's whole life: load the profile, say so on ready, then save new
// generations until killed.
[[noreturn]] void saveForever(const std::string& dir, int ready) {
  KeyValueStore::setFolder(dir);
  auto p = std::make_shared<Player>();
  MvkSave save;
  save.bind("Vessa");
  save.registerProfile(p);
  for (const MvkField& f : p->fields()) save.registerItem(f.name, "", f.get(*p));
  char byte = 1;
  if (::write(ready, &byte, 1) != 1) ::_exit(3);
  for (int g = p->totalCoins + 1;; ++g) {
    stamp(*p, g);
    save.saveAll();
  }
}

}  // namespace

TEST(StoreCrash, AProcessKilledWhileSavingLeavesTheOldOrTheNewProfile) {
  SaveTestDir dir;
  std::mt19937 rng(20261223);
  // The kill lands within ONDRIX_SAVE_KILL_WINDOW seconds (default 0.006)
  // of the child's load: a slower machine (an emulated one) needs longer
  // for the child to save at all.
  double seconds = envNumber("ONDRIX_SAVE_KILL_WINDOW", 0.006);
  std::uniform_int_distribution<int> delayUs(0, int(std::clamp(seconds, 0.001, 1.0) * 1e6));
  int last = 0, kills = 0;
  auto start = std::chrono::steady_clock::now();
  for (; kills < 150 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20);
       ++kills) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) saveForever(dir.path, ready[1]);
    // The kill lands a random time after the child has loaded: while it saves.
    char byte = 0;
    bool loaded = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ::close(ready[1]);
    ::usleep(delayUs(rng));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(loaded && WIFSIGNALED(status)) << "the child stopped by itself";

    FileKeyValueStore store(dir.path, "Vessa");
    ASSERT_TRUE(store.setAside().empty()) << "a damaged file after kill " << kills;
    if (last == 0 && !store.data().contains("player0")) continue;  // killed before any save
    ASSERT_EQ(store.loadedFrom(), FileKeyValueStore::Source::Main) << "after kill " << kills;
    int g = generationOf(store.data()["player0"]);
    ASSERT_GE(g, last) << "went back after kill " << kills;
    last = g;
    if (SaveTestDir::exists(store.backupPath())) {
      auto backup = FileKeyValueStore::parseRecord(SaveTestDir::read(store.backupPath()));
      ASSERT_TRUE(backup) << "a backup that does not load after kill " << kills;
      EXPECT_LE(generationOf((*backup)["player0"]), g);
    }
  }
  EXPECT_GE(kills, 50);
  EXPECT_GE(last, 10) << "the children hardly saved";
  std::printf("[          ] %d kills, %d saves survived, %.2f s\n", kills, last,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// The same, deterministically: the writing process stops dead before each
// system step of a write in turn.
TEST(StoreCrash, StoppedBeforeEachStepOfAWrite) {
  SaveTestDir dir;
  auto record = [](int g) { return json{{"player0", {{"totalCoins", g}, {"copy", g}}}}; };
  int stopAt = 1;
  for (;; ++stopAt) {
    ASSERT_LT(stopAt, 50);
    std::string folder = dir.file(std::to_string(stopAt));
    for (int g : {1, 2}) {
      FileKeyValueStore s(folder, "Vessa");
      s.data() = record(g);
      ASSERT_EQ(s.flush(), KeyValueStore::FlushResult::Written);
    }
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int steps = 0;
      FileKeyValueStore::setFaultHook([&](Step) {
        if (++steps == stopAt) ::_exit(7);
        return 0;
      });
      FileKeyValueStore s(folder, "Vessa");
      s.data() = record(3);
      ::_exit(s.flush() == KeyValueStore::FlushResult::Written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    FileKeyValueStore after(folder, "Vessa");
    EXPECT_TRUE(after.setAside().empty());
    EXPECT_EQ(after.loadedFrom(), FileKeyValueStore::Source::Main) << "stopped at " << stopAt;
    int g = after.data()["player0"]["totalCoins"];
    EXPECT_EQ(after.data()["player0"]["copy"], g);
    if (WEXITSTATUS(status) == 0) {  // the write ran to its end
      EXPECT_EQ(g, 3);
      break;
    }
    ASSERT_EQ(WEXITSTATUS(status), 7);
    EXPECT_TRUE(g == 2 || g == 3) << "stopped at " << stopAt;
    auto backup = FileKeyValueStore::parseRecord(SaveTestDir::read(after.backupPath()));
    ASSERT_TRUE(backup) << "stopped at " << stopAt;
    int b = (*backup)["player0"]["totalCoins"];
    EXPECT_TRUE(b == 1 || b == 2) << "stopped at " << stopAt;

    // And the next run's write succeeds over whatever was left.
    after.data() = record(4);
    EXPECT_EQ(after.flush(), KeyValueStore::FlushResult::Written);
    EXPECT_EQ(FileKeyValueStore(folder, "Vessa").data(), record(4));
  }
  EXPECT_GE(stopAt, 9);  // every step was stopped at once
}
