/*
 * Checks how a progress value becomes the geometry of a three-piece bar: a start cap that stays
 * put, a fill that is stretched, and an end cap that follows the fill. The pieces overlap by a
 * pixel, and all are hidden at 0.
 */
#include "mavik/ui/MvkBar.h"

#include <gtest/gtest.h>

#include "support/Pictures.h"
#include "support/ScaleGuard.h"

namespace {

// The score display's bar at scale 1: 130 pixels, caps 10 wide, overlap 1.
std::shared_ptr<MvkBar> scoreBar() {
  return MvkBar::create(picture(10, 20), picture(4, 20), picture(10, 20), 130, -1);
}

bool shown(const MvkBar& bar) {
  return bar.start()->visible && bar.fill()->visible && bar.end()->visible;
}

}  // namespace

TEST(MvkBar, ProgressIsCutToThousandthsLimitedAndHiddenAtZero) {
  ScaleGuard g(1);
  struct Case {
    double write, read;
    bool visible;
    // -1 marks a hidden bar, whose geometry is not checked.
    double fillWidth;
  };
  // The fill is 130 × progress less both caps, cut to whole pixels and never below 0: 0.25 gives
  // 32.5 - 20 = 12.5, so 12, and 0.001 gives 0 though the bar is shown.
  const Case cases[] = {
      {0.5, 0.5, true, 45},       {0.0004, 0, false, -1}, {0.0015, 0.001, true, 0},
      {1.7, 1, true, 110},        {1, 1, true, 110},      {-0.3, 0, false, -1},
      {0.9999, 0.999, true, 109}, {0.25, 0.25, true, 12},
  };
  for (auto& c : cases) {
    auto bar = scoreBar();
    bar->setProgress(c.write);
    EXPECT_DOUBLE_EQ(bar->progress(), c.read) << c.write;
    EXPECT_EQ(shown(*bar), c.visible) << c.write;
    if (c.fillWidth >= 0) {
      EXPECT_DOUBLE_EQ(bar->fill()->width(), c.fillWidth) << c.write;
      EXPECT_DOUBLE_EQ(bar->end()->x, 9 + c.fillWidth - 1) << c.write;
    }
  }
}

TEST(MvkBar, TheScoreBarExample) {
  ScaleGuard g(1);
  auto bar = scoreBar();
  EXPECT_FALSE(shown(*bar));  // made at 0
  EXPECT_EQ(bar->numChildren(), 3);
  bar->setProgress(0.5);
  EXPECT_DOUBLE_EQ(bar->start()->x, 0);
  EXPECT_DOUBLE_EQ(bar->fill()->x, 9);
  EXPECT_DOUBLE_EQ(bar->fill()->width(), 45);
  EXPECT_DOUBLE_EQ(bar->end()->x, 53);
  // Visible length: 130 × 0.5 + 2 × (−1).
  EXPECT_DOUBLE_EQ(bar->width(), 63);

  // A fill that shrank to nothing grows again; hiding and showing keeps the pieces.
  bar->setProgress(0.1);
  EXPECT_DOUBLE_EQ(bar->fill()->width(), 0);
  bar->setProgress(0);
  EXPECT_FALSE(shown(*bar));
  bar->setProgress(0.5);
  EXPECT_TRUE(shown(*bar));
  EXPECT_DOUBLE_EQ(bar->fill()->width(), 45);
  EXPECT_DOUBLE_EQ(bar->end()->x, 53);
  // The same value again changes nothing.
  bar->end()->x = 999;
  bar->setProgress(0.5004);
  EXPECT_DOUBLE_EQ(bar->end()->x, 999);
}

TEST(MvkBar, ForcedHeightBackgroundAndDispose) {
  ScaleGuard g(1.5);
  auto bar = MvkBar::create(picture(10, 20), picture(4, 20), picture(10, 20), 195, -1, 40);
  for (BitmapNode* piece : {bar->start(), bar->fill(), bar->end()})
    EXPECT_DOUBLE_EQ(piece->height(), 60);
  auto bg = picture(200, 70);
  bar->addBackground(bg, 2, 3);
  // Child 0 is drawn first, so the background lies behind the pieces. Its position is in pixels,
  // unlike the forced height, 40 × 1.5 = 60.
  EXPECT_EQ(bar->getChildAt(0).get(), bar->background());
  EXPECT_EQ(bar->background()->x, 2);
  EXPECT_EQ(bar->background()->y, 3);
  bar->dispose();
  EXPECT_EQ(bar->numChildren(), 0);
  EXPECT_EQ(bar->start(), nullptr);
  bar->setProgress(0.5);  // after disposal: nothing to move
}
