#include "mavik/text/Glow.h"

#include <gtest/gtest.h>

#include "platform/display/Bitmap.h"

namespace {

// A 60 × 40 transparent bitmap with an opaque white 20 × 10 block at (20, 15).
BitmapPtr block() {
  auto b = Bitmap::create(60, 40);
  b->fillRect({20, 15, 20, 10}, 0xFFFFFFFF);
  return b;
}

uint32_t alphaAt(const Bitmap& b, int x, int y) { return b.straightPixel(x, y) >> 24; }

}  // namespace

TEST(Glow, OuterGlowAtStrength100IsASolidOutlineThatFadesOut) {
  auto b = block();
  Glow{0x000000, 1, 4, 4, 100}.applyTo(*b);
  // Inside: the picture is untouched.
  EXPECT_EQ(b->straightPixel(30, 20), 0xFFFFFFFFu);
  // Just outside: opaque black.
  EXPECT_EQ(b->straightPixel(18, 20), 0xFF000000u);
  EXPECT_EQ(b->straightPixel(30, 13), 0xFF000000u);
  // Three passes of a 4-pixel box (its two outer samples weigh a half)
  // reach 6 pixels: faint there, nothing beyond.
  EXPECT_GT(alphaAt(*b, 14, 20), 0u);
  EXPECT_LT(alphaAt(*b, 14, 20), 128u);
  EXPECT_EQ(alphaAt(*b, 13, 20), 0u);
  EXPECT_EQ(alphaAt(*b, 30, 8), 0u);
}

TEST(Glow, OpacityColourAndInnerGlow) {
  auto b = block();
  Glow{0xFF0000, 0.5, 4, 4, 100}.applyTo(*b);
  uint32_t p = b->straightPixel(18, 20);
  EXPECT_NEAR(int(p >> 24), 128, 1);
  EXPECT_EQ(p & 0xFFFFFF, 0xFF0000u);

  auto in = block();
  Glow{0x0000FF, 1, 4, 4, 2, true}.applyTo(*in);
  // The glow stays inside the picture: no pixel outside gains alpha.
  EXPECT_EQ(alphaAt(*in, 18, 20), 0u);
  // Its edge turns blue, its centre much less.
  uint32_t edge = in->straightPixel(20, 20), centre = in->straightPixel(30, 20);
  EXPECT_GT(edge & 0xFF, (edge >> 16) & 0xFF);
  EXPECT_GT((centre >> 16) & 0xFF, (edge >> 16) & 0xFF);
  EXPECT_EQ(alphaAt(*in, 30, 20), 255u);
}

TEST(Glow, BlurWidthsOfOneOrLessKeepTheCoverage) {
  auto b = block();
  Glow{0x000000, 1, 1, 0, 100}.applyTo(*b);
  EXPECT_EQ(alphaAt(*b, 19, 20), 0u);
  EXPECT_EQ(alphaAt(*b, 20, 20), 255u);
}
