// What a screen reader hears of a move: the board tells each move's outcome
// once, when its rules (a whole chain of explosions) have run, and the game
// says it in the player's language.
#include <gtest/gtest.h>

#include "game/AccessNames.h"
#include "game/Locale.h"
#include "game/tilemap/BoardFixture.h"

namespace {
constexpr double LAND = GameMap::MOVE_TIME;
constexpr double NEXT = GameMap::EXPLOSION_TIME;
}  // namespace

TEST(MoveOutcome, EachMoveIsToldOnceWhenItsRulesHaveRun) {
  struct Case {
    const char* picture;
    int x, y;
    Dir dir;
    double toldAt;  // after the drag
    int a, b, result, stars, cleared;
  };
  for (const Case& c : {
           Case{"53./.../...", 0, 0, Right, LAND, 5, 3, 8, 0, 0},
           Case{"73./.../...", 0, 0, Right, LAND, 7, 3, 10, 0, 0},  // a star
           Case{"86./.../...", 0, 0, Right, LAND, 8, 6, 4, 0, 0},
           Case{"**3/4.5/..*", 0, 0, Right, LAND + NEXT, 10, 10, -1, 1, 3},
           // A chain of two: told once, at its end.
           Case{"**./.*./...", 0, 0, Right, LAND + 2 * NEXT, 10, 10, -1, 2, 0},
       }) {
    BoardFixture board("1,1,1_1,1,1_1,1,1");
    std::vector<MoveOutcome> told;
    std::vector<double> at;
    board.map().hooks.moveDone = [&](const MoveOutcome& o) {
      told.push_back(o);
      at.push_back(board.now());
    };
    board.fill(c.picture);
    board.drag(c.x, c.y, c.dir);
    board.at(c.toldAt + 0.5);
    ASSERT_EQ(told.size(), 1u) << c.picture;
    EXPECT_NEAR(at[0], c.toldAt, 1e-9) << c.picture;
    EXPECT_EQ(told[0].a, c.a) << c.picture;
    EXPECT_EQ(told[0].b, c.b) << c.picture;
    EXPECT_EQ(told[0].result, c.result) << c.picture;
    EXPECT_EQ(told[0].stars, c.stars) << c.picture;
    EXPECT_EQ(told[0].cleared, c.cleared) << c.picture;
  }
}

TEST(MoveOutcome, TheGameSaysItInThePlayersLanguage) {
  int saved = Locale::lang;
  MoveOutcome merge{5, 3, 8, 0, 0, false}, star{7, 3, 10, 0, 0, false};
  MoveOutcome chain{10, 10, -1, 2, 7, false}, stuck{4, 4, 8, 0, 0, true};
  Locale::lang = 0;
  EXPECT_EQ(AccessNames::move(merge, 12, 40, false, false), "5 + 3 = 8. Score 12 of 40");
  EXPECT_EQ(AccessNames::move(star, 40, 40, true, true),
            "7 + 3 = star. Score 40 of 40. Level won!");
  EXPECT_EQ(AccessNames::move(chain, 30, 95, false, false),
            "Explosion x2, 7 tiles cleared. Score 30 of 95");
  EXPECT_EQ(AccessNames::move(stuck, 5, 95, false, false),
            "4 + 4 = 8. Score 5 of 95. No merge left, the tiles are shuffled");
  EXPECT_EQ(AccessNames::move(merge, 7, 40, true, false),
            "5 + 3 = 8. Score 7 of 40. Board full, level lost");
  // A deadlock after a shuffle, outside any move, is said alone.
  EXPECT_EQ(AccessNames::move(MoveOutcome{0, 0, -1, 0, 0, true}, 5, 95, false, false),
            "No merge left, the tiles are shuffled");
  Locale::lang = 1;
  EXPECT_EQ(AccessNames::move(star, 40, 40, true, true),
            "7 + 3 = étoile. Score 40 sur 40. Niveau gagné !");
  EXPECT_EQ(AccessNames::cell(0), "vide");
  EXPECT_EQ(AccessNames::cell(9), "9");
  Locale::lang = saved;
}
