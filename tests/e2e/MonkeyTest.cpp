// The whole application in process, headless, played by a monkey: random
// taps (mostly on the buttons on screen), drags between tiles, keys of the
// keyboard's play, window resizes, back keys, trips to the background, jumps
// of the calendar, rewarded videos and program restarts, from the first
// run's terms to every screen, with cheap remote prices so that the shop
// sells. After every step the profile must be consistent; at random moments
// the save on disk must load and equal the profile in memory.
//
// Bounded in time: ONDRIX_SOAK_SECONDS (default 40). ONDRIX_SOAK_SEED
// replays a run; the seed is printed either way.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/meta/Player.h"
#include "game/screens/GameScreen.h"
#include "game/tilemap/GameMap.h"
#include "platform/display/Event.h"
#include "platform/random/Random.h"
#include "platform/services/Analytics.h"
#include "platform/time/FrameClock.h"
#include "support/AppWorld.h"
#include "support/Env.h"
#include "support/FakeAdService.h"
#include "support/SaveTestDir.h"

namespace {

bool isCellName(const std::string& n) {
  auto us = n.find('_');
  return us != std::string::npos && us > 0 && us + 1 < n.size() &&
         n.find_first_not_of("0123456789_") == std::string::npos;
}

// The nodes a player would aim at: buttons, links and the board's cells, as shown.
void collectTargets(Node& node, std::vector<Node*>& out) {
  if (!node.visible) return;
  const std::string& n = node.name;
  if (node.typeName() == "MvkButton" || n == "txtTerms" || n == "txtPrivacy" || isCellName(n))
    out.push_back(&node);
  for (auto& c : node.children()) collectTargets(*c, out);
}

void collectNames(Node& node, std::set<std::string>& out) {
  if (!node.visible) return;
  if (!node.name.empty() && node.name.find("Popup") != std::string::npos) out.insert(node.name);
  for (auto& c : node.children()) collectNames(*c, out);
}

// Cheap prices from the remote configuration, so that the shop sells often.
class CheapPrices : public Analytics {
 public:
  bool initialize(const AnalyticsConfig&) override { return true; }
  void addProgressionEvent(int, const std::string&) override {}
  void addResourceEvent(int, const std::string&, double, const std::string&,
                        const std::string&) override {}
  void setRemoteConfigListener(RemoteConfigListener l) override {
    l(RemoteConfig({{"COST_SKIN", "30"}, {"COST_SHUFFLE", "20"}}));
  }
};

class Monkey {
 public:
  Monkey(uint64_t seed, const std::string& folder) : rng_(seed), folder_(folder) {}

  void startProgram() {
    world_.reset();
    ads_ = std::make_shared<FakeAdService>();
    Services::ads = ads_;
    Services::analytics = std::make_shared<CheapPrices>();
    // A phone, a longer phone, a squarer tablet: the layouts differ.
    static const int sizes[][2] = {{480, 800}, {540, 960}, {600, 800}};
    const int* size = sizes[rng_() % 3];
    world_ = std::make_unique<AppWorld>(folder_, size[0], size[1], rng_() % 2 ? "fr-FR" : "en-US");
    WallClock::set(clock_);
    Random::main().seed(rng_());
    world_->start();
    ++starts_;
    noteCoverage();
  }

  // One random step; false when the profile broke a rule (the failure says which).
  void step() {
    int roll = int(rng_() % 100);
    if (roll < 34) {
      tapTarget();
    } else if (roll < 46) {
      dragTiles();
    } else if (roll < 54) {
      Point p = randomPoint();
      tapAt(p);
    } else if (roll < 58) {
      Point a = randomPoint(), b = randomPoint();
      press(a);
      for (int k = 1; k <= 4; ++k) {
        tick(1.0 / 60);
        stage().pointerMove(a.x + (b.x - a.x) * k / 4, a.y + (b.y - a.y) * k / 4);
      }
      stage().pointerUp(b.x, b.y);
    } else if (roll < 64) {
      world_->harness().back();
    } else if (roll < 68) {
      world_->harness().background();
      tick(uniform(0, 2));
      if (rng_() % 3) jumpClock();
      world_->harness().foreground();
    } else if (roll < 71) {
      jumpClock();
    } else if (roll < 80) {
      tick(uniform(0.05, 2.5));
    } else if (roll < 85) {
      pressKeys();
    } else if (roll < 91) {
      playAds();
    } else if (roll < 94) {
      nearlyWin();
    } else if (roll < 95 && rng_() % 4 == 0) {
      restart();  // the program ends and starts again
    } else if (roll < 97) {
      resize();
    } else {
      tick(1.0 / 60);
    }
    // "Yes" on the exit question ends the program: it starts again.
    if (world_->headless.app->quitRequested()) restart();
    if (++steps_ % 40 == 0) world_->headless.app->draw();  // draw now and then
    noteCoverage();
  }

  // The rules the profile keeps after every step.
  void checkProfile() {
    Player& p = world_->player();
    ASSERT_GE(p.totalCoins, 0) << where();
    ASSERT_GE(p.lastUnlockedLevel, lastUnlocked_) << where();
    lastUnlocked_ = p.lastUnlockedLevel;
    for (const MvkField& f : p.fields()) {
      if (f.type != MvkFieldType::Bool) continue;
      bool skinFlag = f.name.rfind("hasNumber", 0) == 0 || f.name.rfind("hasColor", 0) == 0 ||
                      f.name.rfind("hasTile", 0) == 0;
      if (!skinFlag) continue;
      bool owned = f.get(p).get<bool>();
      if (owned) owned_.insert(f.name);
      ASSERT_TRUE(owned || !owned_.count(f.name)) << f.name << " was owned, " << where();
    }
    for (auto [list, index] :
         {std::pair{"hasNumber", p.skinNumber}, std::pair{"hasColor", p.skinColor},
          std::pair{"hasTile", p.skinTile}}) {
      const MvkField* f = p.findField(list + std::to_string(index));
      ASSERT_TRUE(f && f->get(p).get<bool>())
          << "equipped " << list << index << " not owned, " << where();
    }
  }

  // The save on disk loads and holds what the profile holds.
  void checkDisk() {
    std::string bytes = SaveTestDir::read(folder_ + "/Vessa.json");
    auto record = nlohmann::json::parse(bytes, nullptr, false);
    ASSERT_FALSE(record.is_discarded()) << "the save does not load, " << where();
    ASSERT_TRUE(record.contains("player0")) << where();
    nlohmann::json disk = record["player0"], memory = world_->player().toEntry();
    for (auto& [key, value] : memory.items())
      EXPECT_EQ(disk[key], value) << key << " on disk differs from memory, " << where();
    ++diskChecks_;
  }

  bool chance(int oneIn) { return rng_() % oneIn == 0; }
  long steps() const { return steps_; }
  int starts() const { return starts_; }
  int diskChecks() const { return diskChecks_; }
  int level() const { return lastUnlocked_ + 1; }
  size_t owned() const { return owned_.size(); }
  const std::set<std::string>& screens() const { return screens_; }
  const std::set<std::string>& popups() const { return popups_; }
  void stop() { world_.reset(); }

 private:
  Stage& stage() { return world_->headless.stage(); }
  std::string where() const {
    return "step " + std::to_string(steps_) + " on " + world_->screenName();
  }
  double uniform(double a, double b) { return std::uniform_real_distribution<>(a, b)(rng_); }
  // A few keys of the keyboard's play: focus moves, presses, board moves.
  void pressKeys() {
    static const int keys[] = {KEY_TAB,   KEY_ENTER, KEY_SPACE, KEY_LEFT,
                               KEY_RIGHT, KEY_UP,    KEY_DOWN};
    for (int n = 1 + int(rng_() % 4); n > 0; --n) {
      world_->harness().key(keys[rng_() % 7], rng_() % 4 == 0);
      tick(uniform(0, 0.4));
    }
  }

  // The window takes another size (landscape, the smallest, a phone's): the
  // display is rebuilt once the size settles, with the screen as it was.
  void resize() {
    static const int sizes[][2] = {{480, 800}, {1000, 600}, {240, 400}, {540, 960}};
    const int* size = sizes[rng_() % 4];
    world_->headless.app->resizeWindow(size[0], size[1]);
    tick(uniform(0, 1));
  }

  Point randomPoint() {
    return {uniform(0, stage().stageWidth()), uniform(0, stage().stageHeight())};
  }

  void tick(double seconds) {
    int n = std::max(1, int(seconds * 60));
    for (int k = 0; k < n; ++k) {
      FrameClock::main().advance(1.0 / 60);
      stage().enterFrame();
    }
  }
  void press(Point p) {
    stage().pointerMove(p.x, p.y);
    stage().pointerDown(p.x, p.y);
  }
  void tapAt(Point p) {
    press(p);
    tick(1.0 / 60);
    stage().pointerUp(p.x, p.y);
    tick(1.0 / 60);
  }
  static Point centre(Node& n) {
    Rect b = n.boundsIn(nullptr);
    return {b.x + b.width / 2, b.y + b.height / 2};
  }

  void tapTarget() {
    std::vector<Node*> targets;
    collectTargets(stage(), targets);
    if (targets.empty()) return tapAt(randomPoint());
    tapAt(centre(*targets[rng_() % targets.size()]));
  }

  // A move: a tile dragged onto a neighbour, or two tiles tapped in turn.
  void dragTiles() {
    auto game = std::dynamic_pointer_cast<GameScreen>(MvkCore::currentScreen);
    if (!game || !game->gameMap()) return tapTarget();
    std::vector<Node*> cells;
    collectTargets(*game->gameMap(), cells);
    std::erase_if(cells, [](Node* n) { return !isCellName(n->name); });
    if (cells.empty()) return;
    Node* from = cells[rng_() % cells.size()];
    Point a = centre(*from);
    double step = from->boundsIn(nullptr).width;
    static const Point dirs[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    Point d = dirs[rng_() % 4];
    Point b{a.x + d.x * step, a.y + d.y * step};
    if (chance(3)) {
      tapAt(a);
      tapAt(b);
      return;
    }
    press(a);
    for (int k = 1; k <= 6; ++k) {
      tick(1.0 / 60);
      stage().pointerMove(a.x + (b.x - a.x) * k / 6, a.y + (b.y - a.y) * k / 6);
    }
    stage().pointerUp(b.x, b.y);
    tick(uniform(0.05, 0.5));
  }

  // Forward by minutes to days, now and then back by hours.
  void jumpClock() {
    double hours = chance(6) ? -uniform(0, 30) : uniform(0, 60);
    clock_ += int64_t(hours * 3600 * 1000);
    WallClock::set(clock_);
  }

  // The ad network: finishes a load, or pays the reward of a video on show.
  void playAds() {
    if (ads_->videos.empty()) return;
    auto& video = ads_->last();
    if (!video.loaded && chance(2))
      video.finishLoad();
    else if (video.shows > 0 && chance(2))
      video.reward();
  }

  // Brings a game near its objective, so that the ends come often.
  void nearlyWin() {
    auto game = std::dynamic_pointer_cast<GameScreen>(MvkCore::currentScreen);
    if (!game || game->ended() || !game->gameMap()) return;
    game->setCurrentScore(std::max(0, game->scoreObjective() - 1 - int(rng_() % 3)));
  }

  void restart() {
    world_.reset();
    startProgram();
  }

  void noteCoverage() {
    screens_.insert(world_->screenName());
    collectNames(stage(), popups_);
  }

  std::mt19937_64 rng_;
  std::string folder_;
  std::unique_ptr<AppWorld> world_;
  std::shared_ptr<FakeAdService> ads_;
  int64_t clock_ = AppWorld::TEN_O_CLOCK;
  long steps_ = 0;
  int starts_ = 0, diskChecks_ = 0, lastUnlocked_ = 0;
  std::set<std::string> owned_, screens_, popups_;
};

TEST(Monkey, RandomPlayAcrossEveryScreenKeepsTheProfileConsistentAndSaved) {
  uint64_t seed = uint64_t(envNumber("ONDRIX_SOAK_SEED", 0));
  if (!seed) seed = std::random_device{}() | 1;
  double seconds = envNumber("ONDRIX_SOAK_SECONDS", 40);
  std::printf("monkey: seed %llu (ONDRIX_SOAK_SEED=%llu replays it), %.0f s\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed),
              seconds);
  SCOPED_TRACE("ONDRIX_SOAK_SEED=" + std::to_string(seed));
  SaveTestDir dir;
  Monkey monkey(seed, dir.path);
  monkey.startProgram();
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    for (int k = 0; k < 20; ++k) {
      monkey.step();
      monkey.checkProfile();
      if (::testing::Test::HasFatalFailure()) return;
      if (monkey.chance(150)) monkey.checkDisk();
      if (::testing::Test::HasFailure()) return;
    }
  }
  monkey.checkDisk();
  std::string screens, popups;
  for (auto& s : monkey.screens()) screens += " " + s;
  for (auto& p : monkey.popups()) popups += " " + p;
  std::printf(
      "monkey: %ld steps, %d starts, %d disk checks, level %d reached, %zu skins owned\n"
      "  screens:%s\n  popups:%s\n",
      monkey.steps(), monkey.starts(), monkey.diskChecks(), monkey.level(), monkey.owned(),
      screens.c_str(), popups.c_str());
  for (const char* s : {"titleScreen", "gameScreen"})
    EXPECT_TRUE(monkey.screens().count(s)) << s << " never reached";
  EXPECT_TRUE(monkey.popups().count("ConsentPopup"));
  monkey.stop();
}

}  // namespace
