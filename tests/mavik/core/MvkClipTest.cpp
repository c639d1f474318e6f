/*
 * Checks how clips step through a list of bitmaps, place their pivot, let go of shared frames and
 * start playing once on the stage. It also checks which of sprites and clips a touch lands on.
 * Most clips here stand alone; the tests that need a stage create a Headless first.
 */
#include <gtest/gtest.h>

#include "mavik/core/MvkClip.h"
#include "mavik/core/MvkCore.h"
#include "mavik/core/MvkSprite.h"
#include "support/Headless.h"

namespace {

// Makes n opaque pictures of 100 × 60, each with its own shade, from black upward.
std::vector<BitmapPtr> frames(int n) {
  std::vector<BitmapPtr> list;
  for (int k = 0; k < n; ++k) list.push_back(solid(100, 60, 0xFF000000 | (k * 40)));
  return list;
}

TEST(MvkClip, FrameIndexWrapsToTheFirst) {
  auto list = frames(3);
  auto clip = std::make_shared<MvkClip>(list);
  struct Case {
    int set, shown;
  };
  // An index outside the list falls back to 0 and isn't taken modulo the count: 17 with three
  // frames would otherwise give 2.
  for (auto c : {Case{1, 1}, Case{2, 2}, Case{-3, 0}, Case{3, 0}, Case{17, 0}}) {
    clip->setCurrentFrame(c.set);
    EXPECT_EQ(clip->currentFrame(), c.shown) << c.set;
    EXPECT_EQ(clip->getBitmap()->bitmap, list[c.shown]) << c.set;
  }
  clip->setCurrentFrame(2);
  clip->play();
  clip->update();  // the plain step: the next frame, wrapping
  EXPECT_EQ(clip->currentFrame(), 0);
  clip->setCurrentFrame(2);
  clip->stop();
  EXPECT_FALSE(clip->isPlaying);
  EXPECT_EQ(clip->currentFrame(), 0);
}

TEST(MvkClip, WithoutFramesItShowsNothing) {
  auto clip = std::make_shared<MvkClip>();
  // The bitmap node exists even without frames, so callers can reach it; it is just hidden.
  EXPECT_FALSE(clip->getBitmap()->visible);
  EXPECT_EQ(clip->width(), 0);
  clip->setCurrentFrame(4);
  EXPECT_EQ(clip->currentFrame(), 0);
}

TEST(MvkClip, Pivots) {
  auto clip = std::make_shared<MvkClip>(frames(1));
  clip->setPivot(10, 20);
  EXPECT_EQ(clip->getBitmap()->x, -10);
  EXPECT_EQ(clip->getBitmap()->y, -20);

  auto centred = std::make_shared<MvkClip>(frames(1));
  centred->centerPivotAndReposition();  // the picture does not move on screen
  EXPECT_EQ(centred->x, 50);
  EXPECT_EQ(centred->y, 30);
  EXPECT_EQ(centred->getBitmap()->x, -50);
  EXPECT_EQ(centred->getBitmap()->y, -30);

  auto odd = std::make_shared<MvkClip>(std::vector<BitmapPtr>{solid(7, 5, 0xFFFFFFFF)});
  // 21 / 2 = 10.5 gives 10 and 5 / 2 = 2.5 gives 2, both stored negative.
  odd->scaleX = 3;  // the displayed size counts: 21 × 5, halves truncated toward zero
  odd->centerPivot();
  EXPECT_EQ(odd->pivotX, -10);
  EXPECT_EQ(odd->pivotY, -2);
}

// Both clips hold the same bitmaps. Disposing one drops its own list and node, but the pictures
// must stay usable for the other.
TEST(MvkClip, DisposeLeavesSharedFramesAlone) {
  auto list = frames(2);
  auto a = std::make_shared<MvkClip>(list), b = std::make_shared<MvkClip>(list);
  a->play();
  a->dispose();
  EXPECT_FALSE(a->isPlaying);
  EXPECT_TRUE(a->frames().empty());
  EXPECT_EQ(a->getBitmap(), nullptr);
  EXPECT_EQ(a->numChildren(), 0);
  b->setCurrentFrame(1);
  EXPECT_EQ(b->getBitmap()->bitmap, list[1]);
  EXPECT_EQ(list[1]->width(), 100);
}

TEST(MvkClip, AnimatedClipRegistersWhenShown) {
  Headless h;
  auto clip = std::make_shared<MvkClip>(frames(3), true);
  // Asking for animation isn't enough: the clip starts only when it joins the stage.
  EXPECT_FALSE(clip->isPlaying);
  h.stage().addChild(clip);
  EXPECT_TRUE(clip->isPlaying);
  ASSERT_EQ(MvkCore::clips.size(), 1u);
}

TEST(MvkSprite, LetsTouchesThroughUnlessItListens) {
  Headless h;
  auto below = BitmapNode::create(solid(100, 100, 0xFFFFFFFF));
  auto sprite = std::make_shared<MvkSprite>(solid(100, 100, 0xFFFF0000));
  auto clip = std::make_shared<MvkClip>(std::vector<BitmapPtr>{solid(100, 100, 0xFF00FF00)});
  auto listening = std::make_shared<MvkSprite>(solid(100, 100, 0xFF0000FF));
  listening->on(EventType::Click, [](Event&) {});
  // Two spots to touch: x 50 meets only the first two pictures, x 250 the clip and the listening
  // sprite.
  listening->x = clip->x = 200;
  h.stage().addChild(below);
  h.stage().addChild(sprite);
  // The sprite lies on top but has no listener, so the touch falls to the picture beneath.
  EXPECT_EQ(h.stage().hitTest({50, 50}), below.get());
  h.stage().addChild(clip);
  // A clip, unlike a sprite, takes the touch without a listener.
  EXPECT_EQ(h.stage().hitTest({250, 50}), clip->getBitmap().get());
  h.stage().addChild(listening);
  EXPECT_NE(h.stage().hitTest({250, 50}), nullptr);
  // The hit may be the sprite's inner bitmap node, so containment is tested rather than identity.
  EXPECT_TRUE(listening->contains(h.stage().hitTest({250, 50})));

  sprite->setPivot(10, 20);
  EXPECT_EQ(sprite->getBitmap()->x, -10);
  sprite->dispose();
  EXPECT_EQ(sprite->getBitmap(), nullptr);
}

}  // namespace
