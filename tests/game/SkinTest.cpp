/*
 * Checks how palettes are sampled from a strip of colours and how a chosen number style is mapped
 * through a table. The sampling tests call samplePalette on bitmaps made here, while the
 * SkinColors tests run populateColors on the game's own art and read the result from Skin::colors.
 * That list, MvkCore::scale and the number style are static, so the fixture or the test itself
 * puts them in order afterwards.
 */
#include "game/Skin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "mavik/core/MvkCore.h"
#include "mavik/utils/MvkArt.h"
#include "platform/display/Bitmap.h"

namespace {

// A strip whose every column carries its own x in its colour, so a sample
// tells where it was taken; the middle row alone is marked.
BitmapPtr columnStrip(int w, int h) {
  auto bmp = Bitmap::create(w, h);
  for (int x = 0; x < w; ++x) bmp->setPixel(x, h / 2, Bitmap::premultiply(0xFF000000u | x));
  return bmp;
}

TEST(SkinPalette, SamplesTheCentresOfEqualBandsOnTheMiddleRow) {
  struct Case {
    int n;
    std::vector<uint32_t> xs;
  };
  // Sample k is taken at (2k + 1) * 400 / (2n), rounded down: for n = 9 the second is 1200 / 18 =
  // 66.67, so column 66.
  for (const auto& c : {Case{10, {20, 60, 100, 140, 180, 220, 260, 300, 340, 380}},
                        Case{9, {22, 66, 111, 155, 200, 244, 288, 333, 377}}}) {
    auto strip = columnStrip(400, 40);
    EXPECT_EQ(Skin::samplePalette(*strip, 400, 40, c.n), c.xs) << "n = " << c.n;
  }
}

TEST(SkinPalette, IgnoresAlphaAndSamplesNothingForNoBands) {
  auto bmp = Bitmap::create(10, 4);
  bmp->fill(Bitmap::premultiply(0x80FF8040u));
  auto palette = Skin::samplePalette(*bmp, 10, 4, 1);
  ASSERT_EQ(palette.size(), 1u);
  EXPECT_EQ(palette[0] >> 24, 0u);
  // Premultiplying at half alpha and converting back rounds in 8 bits, hence the tolerance of 2.
  EXPECT_NEAR(double((palette[0] >> 16) & 0xFF), 0xFF, 2);
  EXPECT_TRUE(Skin::samplePalette(*bmp, 10, 4, 0).empty());
  EXPECT_TRUE(Skin::samplePalette(*bmp, 10, 4, -3).empty());
}

class SkinColors : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = MvkCore::scale;
    MvkArt::resetForTests();
  }
  void TearDown() override {
    MvkCore::scale = saved_;
    MvkArt::resetForTests();
    Skin::colors.clear();
  }
  double saved_ = 1;
};

TEST_F(SkinColors, OnePaletteOfTenPerColorsFrameAtAnyScale) {
  std::vector<std::vector<uint32_t>> first;
  for (double scale : {1.0, 1.5, 2.25, 3.0}) {
    MvkCore::scale = scale;
    Skin::populateColors(10);
    ASSERT_GE(Skin::colors.size(), 1u);
    ASSERT_LE(Skin::colors.size(), 6u);  // the profile keeps flags for six
    for (const auto& palette : Skin::colors) ASSERT_EQ(palette.size(), 10u);
    if (first.empty()) first = Skin::colors;
    // Equality after repeated calls also shows that populateColors replaces the old palettes and
    // does not append to them.
    EXPECT_EQ(Skin::colors, first) << "scale " << scale;  // the swatches, not their edges
  }
  Skin::populateColors();
  for (const auto& palette : Skin::colors) EXPECT_EQ(palette.size(), 9u);
}

// Each palette must tell neighbouring values apart at a glance.
TEST_F(SkinColors, NeighbouringValuesAreClearlyApart) {
  Skin::populateColors(10);
  // Sums the differences of the three channels: 0xFF0000 and 0xFF3C00 are 60 apart, which is just
  // too close for the check below.
  auto distance = [](uint32_t a, uint32_t b) {
    int dr = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
    int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
    int db = int(a & 0xFF) - int(b & 0xFF);
    return std::abs(dr) + std::abs(dg) + std::abs(db);
  };
  for (size_t p = 0; p < Skin::colors.size(); ++p) {
    for (size_t v = 1; v < 9; ++v) {
      EXPECT_GT(distance(Skin::colors[p][v - 1], Skin::colors[p][v]), 60)
          << "palette " << p << ", values " << v << " and " << v + 1;
    }
  }
}

TEST(SkinIndices, NumberStyleGoesThroughTheOrderTable) {
  // 0 and 8 are the two ends of the table. 3 comes last on purpose: the refused values below must
  // leave its result, 3, standing.
  for (int v : {4, 0, 8, 3}) {
    Skin::setINumber(v);
    EXPECT_EQ(Skin::iNumber(), Skin::skinOrder[v]);
  }
  // Past the table the choice stays as it was.
  for (int v : {9, 13, -1}) {
    Skin::setINumber(v);
    EXPECT_EQ(Skin::iNumber(), 3);
  }
  Skin::setINumber(0);
  EXPECT_EQ(Skin::skinName.size(), 9u);
  EXPECT_EQ(Skin::tiles.size(), 4u);
}

}  // namespace
