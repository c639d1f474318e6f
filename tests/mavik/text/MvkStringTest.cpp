/*
 * Checks how pictures and texts are laid out as a strip and drawn into one bitmap. The align word
 * also picks the direction: middle, bottom and top make a row, other words a column. Elements
 * follow one another with a gutter between them and are aligned against the first. After a label's
 * text changes, distribute must be called to place the rest again.
 */
#include "mavik/text/MvkString.h"

#include <gtest/gtest.h>

#include "mavik/text/MvkText.h"
#include "support/Pictures.h"
#include "support/ScaleGuard.h"

namespace {

// A 40-pixel-high "text" and a 30-pixel-high coin.
std::vector<MvkString::Element> textAndCoin() {
  // The heights differ by 10, so the three row alignments give three different offsets.
  return {picture(60, 40), picture(30, 30, 0xFFFFCC00)};
}

}  // namespace

TEST(MvkString, RowsAlignOnTheFirstElement) {
  ScaleGuard g(1);
  struct Case {
    std::string_view align;
    double coinY;
  };
  // The coin's y is half the difference for the middle, (40 - 30) / 2 = 5, all of it for the
  // bottom and none for the top. Its x is 60 + 6 = 66.
  for (auto c :
       {Case{MvkString::MIDDLE, 5}, Case{MvkString::BOTTOM, 10}, Case{MvkString::TOP, 0}}) {
    auto strip = MvkString::create(textAndCoin(), 6, "", 12, 0, false, c.align);
    ASSERT_EQ(strip->numChildren(), 2);
    EXPECT_EQ(strip->direction(), MvkString::HORIZONTAL);
    EXPECT_DOUBLE_EQ(strip->getChildAt(1)->x, 66) << c.align;
    EXPECT_DOUBLE_EQ(strip->getChildAt(1)->y, c.coinY) << c.align;
    EXPECT_DOUBLE_EQ(strip->getChildAt(0)->y, 0);
  }
  // The gutter is in points.
  MvkCore::scale = 2;
  // Only the gutter is scaled, not the pictures: 60 + 6 * 2 = 72.
  auto wide = MvkString::create(textAndCoin(), 6);
  EXPECT_DOUBLE_EQ(wide->getChildAt(1)->x, 72);
}

TEST(MvkString, ColumnsStackDownwards) {
  ScaleGuard g(1);
  auto centred = MvkString::create(textAndCoin(), 4, "", 12, 0, false, MvkString::CENTER);
  EXPECT_EQ(centred->direction(), MvkString::VERTICAL);
  // Down the column the first height and the gutter add up, 40 + 4 = 44; across it the coin is
  // centred, (60 - 30) / 2 = 15.
  EXPECT_DOUBLE_EQ(centred->getChildAt(1)->y, 44);
  EXPECT_DOUBLE_EQ(centred->getChildAt(1)->x, 15);
  // "left" and "right" both leave the column flush left.
  for (auto align : {MvkString::LEFT, MvkString::RIGHT, std::string_view("other")}) {
    auto col = MvkString::create(textAndCoin(), 4, "", 12, 0, false, align);
    EXPECT_EQ(col->direction(), MvkString::VERTICAL);
    EXPECT_DOUBLE_EQ(col->getChildAt(1)->x, 0) << align;
    EXPECT_DOUBLE_EQ(col->getChildAt(1)->y, 44) << align;
  }
}

TEST(MvkString, TextsBecomeRightAlignedLabelsAndDistributeFollowsTheirWidth) {
  ScaleGuard g(1);
  auto given = MvkText::create(0, 0, "x", "_Heavitas", 20);
  auto strip = MvkString::create(
      std::vector<MvkString::Element>{std::string("12"), picture(30, 30), given, BitmapPtr()}, 5,
      "_Heavitas", 24, 0xFFFFFF, true);
  ASSERT_EQ(strip->numChildren(), 3);  // the null bitmap is skipped
  auto label = std::dynamic_pointer_cast<MvkText>(strip->getChildAt(0));
  ASSERT_TRUE(label);
  EXPECT_TRUE(label->autoSize());
  EXPECT_TRUE(label->bold());
  EXPECT_DOUBLE_EQ(label->fontSize(), 24);
  EXPECT_EQ(label->hAlign(), "right");
  EXPECT_EQ(given->hAlign(), "right");
  // A ready-made text is used as it is and not copied, so the caller's object also becomes
  // right-aligned.
  EXPECT_EQ(strip->getChildAt(2), given);

  // The counter grows: the coin moves to the right of the new text.
  double before = strip->getChildAt(1)->x;
  label->setText("12345");
  // Uses the label's new width; without this call the test could not expect the coin at its new
  // place.
  strip->distribute();
  EXPECT_DOUBLE_EQ(strip->getChildAt(1)->x, label->width() + 5);
  EXPECT_GT(strip->getChildAt(1)->x, before);
  EXPECT_DOUBLE_EQ(strip->getChildAt(2)->x, label->width() + 5 + 30 + 5);

  Point c = strip->getCenterPositionFromIndex(1);
  // The centre is given in the strip's own coordinates: the coin's position plus half of its 30
  // pixels.
  EXPECT_DOUBLE_EQ(c.x, strip->getChildAt(1)->x + 15);
  EXPECT_DOUBLE_EQ(c.y, strip->getChildAt(1)->y + 15);
}

TEST(MvkString, GetBmpDrawsTheStripScaled) {
  ScaleGuard g(1);
  auto strip = MvkString::create(
      std::vector<MvkString::Element>{picture(20, 20, 0xFFFF0000), picture(30, 20, 0xFF0000FF)});
  EXPECT_DOUBLE_EQ(strip->width(), 50);
  // 50 × 20 becomes 100 × 40 and the colours meet at x = 40, so the samples at 10 and 90 lie well
  // inside each picture.
  auto bmp = strip->getBmp(2);
  ASSERT_EQ(bmp->width(), 100);
  ASSERT_EQ(bmp->height(), 40);
  EXPECT_EQ(bmp->straightPixel(10, 20), 0xFFFF0000u);
  EXPECT_EQ(bmp->straightPixel(90, 20), 0xFF0000FFu);
  // The first bitmap is still held here, so a different pointer really means a second bitmap.
  EXPECT_NE(strip->getBmp(2), bmp);  // a new bitmap each time
  auto third = strip->getBmp(1.5);
  EXPECT_EQ(third->width(), 75);
  EXPECT_EQ(third->height(), 30);
}

TEST(MvkString, ArtSymbolsAndDispose) {
  ScaleGuard g(1);
  auto strip = MvkString::create(
      std::vector<MvkString::Element>{std::string("5"), MvkArtClass("Coin")}, 4, "_Heavitas", 20);
  ASSERT_EQ(strip->numChildren(), 2);
  EXPECT_GT(strip->getChildAt(1)->width(), 0);
  // Holds the label beyond the strip's dispose, to show that it gave up its bitmap and was not
  // merely detached.
  auto label = std::dynamic_pointer_cast<MvkText>(strip->getChildAt(0));
  strip->dispose();
  EXPECT_EQ(strip->numChildren(), 0);
  EXPECT_EQ(label->bitmap(), nullptr);
}
