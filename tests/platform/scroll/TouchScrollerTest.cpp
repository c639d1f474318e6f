#include "platform/scroll/TouchScroller.h"

#include <gtest/gtest.h>

#include "support/Headless.h"

namespace {

// A band 480 wide and 130 high at y 100, holding a row of ten 100-pixel
// items 20 apart from x 50 (the row is 1230 wide: 750 to scroll).
struct Band {
  Band() {
    container->y = 100;
    h.stage().addChild(container);
    container->addChild(BitmapNode::create(solid(480, 130, 0xFF1C1C1C)));  // the band's backing
    container->addChild(content);
    for (int k = 0; k < 10; ++k) {
      auto item = BitmapNode::create(solid(100, 100, 0xFF808080));
      item->name = "item" + std::to_string(k);
      item->x = 50 + k * 120, item->y = 15;
      item->on(EventType::Click, [this, k](Event&) { clicks.push_back(k); });
      content->addChild(item);
    }
    scroller = std::make_unique<TouchScroller>(content, container, Rect{0, 0, 480, 130},
                                               TouchScroller::Settings{});
  }
  Harness& do_() { return *h.harness; }
  double x() const { return content->x; }

  Headless h{480, 800, false};
  NodePtr container = Node::create();
  NodePtr content = Node::create();
  std::unique_ptr<TouchScroller> scroller;
  std::vector<int> clicks;
};

TEST(TouchScroller, ATouchThatMovesLessThanTheThresholdSidewaysIsATap) {
  Band b;
  EXPECT_EQ(b.container->clipRect->width, 480);
  EXPECT_DOUBLE_EQ(b.scroller->minX(), 480 - 1230);
  // 10 pixels sideways and 40 down: still a tap on item 1 (at 170..270).
  b.do_().press({200, 160});
  b.do_().frames(1);
  b.do_().move({210, 200});
  b.do_().release({210, 200});
  b.do_().frames(1);
  EXPECT_TRUE(b.scroller->isTap());
  EXPECT_EQ(b.clicks, std::vector<int>{1});
  EXPECT_EQ(b.x(), 0);
}

TEST(TouchScroller, ADragFollowsTheFingerAndNeverClicksAnItem) {
  Band b;
  b.do_().press({400, 160});
  b.do_().frames(1);
  b.do_().move({389, 160});  // 11 pixels: a drag from here on
  EXPECT_TRUE(b.scroller->isDragging());
  EXPECT_FALSE(b.scroller->isTap());
  for (int px = 380; px >= 200; px -= 20) {
    b.do_().move({double(px), 160});
    b.do_().frames(1);
  }
  EXPECT_DOUBLE_EQ(b.x(), 200 - 389);
  EXPECT_FALSE(b.content->mouseChildren);  // the items take no touches while it moves
  b.do_().wait(0.3);                       // the finger rests: no momentum
  b.do_().release({200, 160});             // over item 1, where the press was on item 2
  b.do_().frames(2);
  EXPECT_TRUE(b.clicks.empty());
  EXPECT_FALSE(b.scroller->isMoving());
  EXPECT_TRUE(b.content->mouseChildren);
  EXPECT_DOUBLE_EQ(b.x(), 200 - 389);
  // The next touch may be a tap again.
  b.do_().tap({300, 160});
  EXPECT_TRUE(b.scroller->isTap());
  EXPECT_EQ(b.clicks, std::vector<int>{3});  // 300 + 189 = 489: item 3 (410..510)
}

TEST(TouchScroller, AFlickCoastsSlowsDownAndStopsAtTheEnd) {
  Band b;
  b.do_().drag({400, 160}, {250, 160}, 0.1);  // 1500 pixels a second
  double released = b.x();
  EXPECT_TRUE(b.scroller->isMoving());
  double v0 = std::abs(b.scroller->velocity());
  EXPECT_GT(v0, 1000);
  b.do_().frames(6);
  EXPECT_LT(b.x(), released);  // it coasts on
  EXPECT_LT(std::abs(b.scroller->velocity()), v0);
  // A touch on a coasting row reaches no item.
  b.do_().tap({300, 160});
  EXPECT_TRUE(b.clicks.empty());
  // Flicked hard, it stops exactly at the far end.
  for (int k = 0; k < 4; ++k) b.do_().drag({450, 160}, {50, 160}, 0.05);
  b.do_().wait(3);
  EXPECT_FALSE(b.scroller->isMoving());
  EXPECT_DOUBLE_EQ(b.x(), b.scroller->minX());
  EXPECT_TRUE(b.content->mouseChildren);
}

TEST(TouchScroller, PastAnEndTheRowGivesALittleAndSpringsBack) {
  Band b;
  b.do_().press({100, 160});
  for (int px = 120; px <= 500; px += 20) {
    b.do_().frames(1);
    b.do_().move({double(px), 160});
  }
  // 389 pixels of finger past the left end: the row gives, less than the limit.
  EXPECT_GT(b.x(), 20);
  EXPECT_LT(b.x(), 40);
  b.do_().wait(0.3);
  b.do_().release({500, 160});
  b.do_().wait(1);
  EXPECT_FALSE(b.scroller->isMoving());
  EXPECT_EQ(b.x(), 0);
  EXPECT_TRUE(b.clicks.empty());
}

TEST(TouchScroller, TheWheelScrollsByStepsBetweenTheEnds) {
  Band b;
  b.do_().wheel({200, 160}, 0, -1);  // towards the user: further right
  EXPECT_DOUBLE_EQ(b.x(), -60);
  b.do_().wheel({200, 160}, 1, 0);
  EXPECT_DOUBLE_EQ(b.x(), -120);
  b.do_().wheel({200, 160}, 0, -100);
  EXPECT_DOUBLE_EQ(b.x(), b.scroller->minX());
  b.do_().wheel({200, 160}, 0, 100);
  EXPECT_DOUBLE_EQ(b.x(), 0);
  b.do_().wheel({200, 400}, 0, -1);  // not over the band
  EXPECT_DOUBLE_EQ(b.x(), 0);
}

TEST(TouchScroller, DisposedItHearsNothingMore) {
  Band b;
  b.do_().drag({400, 160}, {250, 160}, 0.1);
  b.scroller->dispose();
  double x = b.x();
  b.do_().frames(10);
  b.do_().drag({400, 160}, {100, 160}, 0.2);
  EXPECT_EQ(b.x(), x);
  b.scroller.reset();
  b.do_().frames(2);
}

}  // namespace
