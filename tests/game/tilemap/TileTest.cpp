#include "game/tilemap/Tile.h"

#include <gtest/gtest.h>

#include "game/Skin.h"
#include "support/Headless.h"

TEST(Tile, IsNamedByColumnAndRow) {
  Tile tile(2, 3, 0.8);
  EXPECT_EQ(tile.name, "2_3");
  EXPECT_EQ(tile.i, 2);
  EXPECT_EQ(tile.j, 3);
  EXPECT_EQ(tile.value(), 0);
  EXPECT_FALSE(tile.selected());
  EXPECT_FALSE(tile.isLocked);
  EXPECT_DOUBLE_EQ(tile.restScale(), 0.8);
}

TEST(Tile, ValueWritesKeepTheExcessOverTenAndIgnoreNegatives) {
  struct Case {
    int before, write, after;
  };
  for (auto c : {Case{0, 13, 3}, Case{0, 20, 10}, Case{0, 11, 1}, Case{0, 10, 10}, Case{7, -1, 7},
                 Case{7, 0, 0}, Case{0, 0, 0}, Case{4, 9, 9}, Case{0, 35, 5}}) {
    Tile tile;
    tile.setValue(c.before);
    tile.setValue(c.write);
    EXPECT_EQ(tile.value(), c.after) << c.before << " then " << c.write;
    EXPECT_EQ(tile.starShown(), c.after == 10) << c.write;
  }
}

// A shuffled value is stored as given; its look is that of the value the
// normal write would have stored, so the two writes never disagree on screen.
TEST(Tile, ShuffledValuesLandAsGivenAndLookLikeTheirReduction) {
  for (int v : {13, 20, 35}) {
    Tile landed, written;
    landed.setValueWOScale(v);
    written.setValue(v);
    EXPECT_EQ(landed.value(), v);
    EXPECT_EQ(written.value(), v == 35 ? 5 : v - 10);
    EXPECT_EQ(landed.starShown(), written.starShown()) << v;
    EXPECT_EQ(landed.numberLayer()->visible, written.numberLayer()->visible) << v;
    EXPECT_EQ(landed.numberLayer()->currentFrame(), written.numberLayer()->currentFrame()) << v;
    EXPECT_EQ(landed.faceFrame(), written.faceFrame()) << v;
  }
}

TEST(Tile, ShuffledValuesLandWithoutZeroOrNegatives) {
  struct Case {
    int before, write, after;
  };
  for (auto c : {Case{0, 4, 4}, Case{0, 10, 10}, Case{6, 0, 6}, Case{6, -1, 6}, Case{0, 0, 0}}) {
    Tile tile;
    tile.setValue(c.before);
    tile.setValueWOScale(c.write);
    EXPECT_EQ(tile.value(), c.after) << c.before << " then " << c.write;
  }
}

TEST(Tile, SelectionSurvivesValueWritesAndHideStarKeepsTheStar) {
  Tile tile;
  tile.setValue(10);
  tile.setSelected(true);
  tile.setValue(4);
  EXPECT_TRUE(tile.selected());
  tile.setValue(10);
  tile.hideStar();
  EXPECT_FALSE(tile.starShown());
  EXPECT_EQ(tile.value(), 10);
}

namespace {
// A tile of rest scale 0.8 shown at rest on a headless stage, its random
// source seeded.
struct TileOnStage : Headless {
  std::shared_ptr<Tile> tile = std::make_shared<Tile>(0, 0, 0.8);
  explicit TileOnStage(uint64_t seed) {
    tile->scaleX = tile->scaleY = 0.8;
    stage().addChild(tile);
    Random::main().seed(seed);
  }
};
}  // namespace

// The growth is one animation of 0.4 s plus a random 0 to 0.2 s that starts
// at once, not a wait at a quarter size followed by 0.4 s.
TEST(TileAnimations, GrowthStartsAtOnceAndLastsFourTenthsPlusTheRandomPart) {
  for (uint64_t seed : {1, 2, 3, 4, 5, 6}) {
    TileOnStage t(seed);
    double extra = Random::main().range(0, 0.2);
    Random::main().seed(seed);
    t.tile->setValue(4);
    EXPECT_DOUBLE_EQ(t.tile->scaleX, 0.2);
    t.harness->frames(1);
    EXPECT_GT(t.tile->scaleX, 0.2) << "seed " << seed;  // growing from the first frame
    int frames = static_cast<int>((0.4 + extra) * 60);
    t.harness->frames(frames - 2);
    EXPECT_GT(std::abs(t.tile->scaleX - 0.8), 1e-6) << "seed " << seed;  // still under way
    t.harness->frames(3);
    EXPECT_DOUBLE_EQ(t.tile->scaleX, 0.8) << "seed " << seed;
  }
}

// reset ends at the rest scale and full opacity whatever the look, also for
// an empty tile that slides (its write grows it) and for a tile stopped
// half-way through its growth.
TEST(TileAnimations, ResetEndsAtRestWhateverTheLook) {
  struct Case {
    int before;  // the value before; -1: a value still growing in
    int value, look;
  };
  for (auto c : {Case{0, 5, 0}, Case{0, 0, 1}, Case{-1, 3, 0}, Case{7, 7, 0}, Case{0, 0, 2},
                 Case{-1, 0, 2}, Case{6, 0, 2}}) {
    TileOnStage t(7);
    if (c.before > 0) {
      t.tile->setValue(c.before);
      t.harness->wait(1);
    } else if (c.before < 0) {
      t.tile->setValue(3);
      t.harness->wait(0.1);
    }
    t.tile->x = 40;
    t.tile->reset(10, 20, c.value, c.look);
    t.harness->wait(1);
    std::string label = std::to_string(c.before) + " → " + std::to_string(c.value) + " look " +
                        std::to_string(c.look);
    EXPECT_DOUBLE_EQ(t.tile->scaleX, 0.8) << label;
    EXPECT_DOUBLE_EQ(t.tile->scaleY, 0.8) << label;
    EXPECT_DOUBLE_EQ(t.tile->alpha, 1) << label;
    EXPECT_DOUBLE_EQ(t.tile->x, 10) << label;
    EXPECT_DOUBLE_EQ(t.tile->y, 20) << label;
    EXPECT_EQ(t.tile->value(), c.value) << label;
  }
}
