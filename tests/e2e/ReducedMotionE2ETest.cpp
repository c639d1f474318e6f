// Reduced motion, the whole program headless: the same script plays the
// same game with and without it (the board, the score, the save), and the
// display tree of an explosion under way shows none of the effects.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/Program.h"

namespace {

namespace fs = std::filesystem;

struct Played {
  nlohmann::json tree, save;
};

// The script played on row 3 with the same seed, into a folder of its own.
Played play(const fs::path& dir, const std::string& name, const std::string& script,
            const std::string& extra) {
  fs::path save = dir / name, tree = dir / (name + ".json");
  int status =
      Program::runShell("--headless --seed 5 --level 3 --save-dir " + save.string() + " " + extra +
                            " --script " + script + " --dump-tree " + tree.string(),
                        dir / (name + ".log"));
  EXPECT_EQ(status, 0) << Program::readAll(dir / (name + ".log"));
  Played r{Program::readJson(tree), Program::readJson(save / "Vessa.json")};
  // Who the player is comes from the calendar at the first run, not from the game.
  if (r.save.contains("player0")) r.save["player0"].erase("playerID");
  return r;
}

struct Seen {
  std::map<std::string, std::string> cells;  // by cell name, the value shown
  std::string score;
  int particles = 0;                    // particles shown
  std::map<std::string, bool> effects;  // the explosion's own pictures, shown or not
  double screenWidth = 0;               // the game screen's width: wider while it shakes
};

void look(const nlohmann::json& node, bool shown, Seen& seen) {
  shown = shown && node.value("visible", true) && node.value("alpha", 1.0) > 0;
  std::string type = node.value("type", ""), name = node.value("name", "");
  if (type == "Tile" && name.find('_') != std::string::npos && name.rfind("dupTile", 0) != 0)
    seen.cells[name] = node.value("text", "");
  if (name == "txtScore") seen.score = node.value("text", "");
  if (type == "MvkParticle" && shown) ++seen.particles;
  if (name == "bigStar" || name == "brightSquare") seen.effects[name] = shown;
  if (name == "gameScreen") seen.screenWidth = node.value("width", 0.0);
  for (const auto& c : node.value("children", nlohmann::json::array())) look(c, shown, seen);
}

Seen seenIn(const nlohmann::json& tree) {
  Seen s;
  look(tree, true, s);
  return s;
}

TEST(ReducedMotionE2E, TheSameScriptPlaysTheSameGameWithoutTheEffects) {
  fs::path dir = Program::scratch("e2e-motion");
  std::string script = Program::e2e("motion_explosion.txt");
  // Into an explosion, 0.55 s after the stars met.
  Played moving = play(dir, "moving", script, "");
  Played still = play(dir, "still", script, "--reduce-motion");
  Seen m = seenIn(moving.tree), s = seenIn(still.tree);

  // What happens in the game is the same.
  ASSERT_FALSE(m.cells.empty());
  EXPECT_EQ(m.cells, s.cells);
  EXPECT_EQ(m.score, s.score);
  EXPECT_FALSE(m.score.empty());
  EXPECT_TRUE(Program::sameJson(moving.save, still.save));

  // With motion the explosion shakes the screen, flashes and bursts; without, none of it.
  EXPECT_GT(m.particles, 0);
  EXPECT_TRUE(m.effects["bigStar"]);
  EXPECT_TRUE(m.effects["brightSquare"]);
  EXPECT_EQ(s.particles, 0);
  EXPECT_FALSE(s.effects["bigStar"]);
  EXPECT_FALSE(s.effects["brightSquare"]);
  EXPECT_GT(m.screenWidth, s.screenWidth + 1);

  // Played on past the explosion, its chain and the spawns that follow:
  // the same board, score and save again.
  fs::path longer = dir / "longer.txt";
  std::ofstream(longer) << Program::readAll(script) << "wait 2\n"
                        << "drag 117 308 117 226 0.2\nwait 1\n"
                        << "drag 199 226 117 226 0.2\nwait 1\n"
                        << "drag 117 472 117 390 0.2\nwait 2\n";
  Played movingOn = play(dir, "movingOn", longer.string(), "");
  Played stillOn = play(dir, "stillOn", longer.string(), "--reduce-motion");
  Seen mo = seenIn(movingOn.tree), so = seenIn(stillOn.tree);
  EXPECT_EQ(mo.cells, so.cells);
  EXPECT_EQ(mo.score, so.score);
  EXPECT_NE(mo.score, m.score);  // the game went on
  EXPECT_TRUE(Program::sameJson(movingOn.save, stillOn.save));
  EXPECT_EQ(so.particles, 0);
}

}  // namespace
