#include <gtest/gtest.h>

#include "platform/display/Stage.h"
#include "support/Headless.h"

namespace {

std::shared_ptr<BitmapNode> box(double x, double y, int w, int h, const std::string& name = "") {
  auto n = BitmapNode::create(solid(w, h, 0xFFFFFFFF));
  n->x = x, n->y = y, n->name = name;
  return n;
}

TEST(NodeTree, ChildOrderOperations) {
  auto root = Node::create();
  auto a = box(0, 0, 1, 1, "a"), b = box(0, 0, 1, 1, "b"), c = box(0, 0, 1, 1, "c");
  root->addChild(a);
  root->addChild(b);
  root->addChildAt(c, 0);  // c a b
  EXPECT_EQ(root->getChildIndex(c.get()), 0);
  EXPECT_EQ(root->getChildIndex(b.get()), 2);
  root->setChildIndex(c.get(), 2);  // a b c
  EXPECT_EQ(root->getChildAt(2), c);
  EXPECT_EQ(root->getChildByName("b"), b);
  EXPECT_EQ(root->getChildByName("zz"), nullptr);
  root->addChildAt(a, 99);  // re-adding an own child moves it: b c a
  EXPECT_EQ(root->getChildAt(2), a);
  EXPECT_EQ(root->numChildren(), 3);

  auto other = Node::create();
  other->addChild(b);  // a node has one parent: it leaves the old one
  EXPECT_EQ(b->parent(), other.get());
  EXPECT_EQ(root->numChildren(), 2);
  EXPECT_EQ(root->removeChild(b.get()), nullptr);  // not a child any more
  EXPECT_EQ(root->removeChildAt(0), c);
  EXPECT_EQ(c->parent(), nullptr);
  root->addChild(root);  // a node cannot hold itself or an ancestor
  other->addChild(root);
  root->addChild(other);
  EXPECT_EQ(root->parent(), other.get());
  EXPECT_FALSE(root->contains(other.get()));
}

TEST(NodeTransform, ComposesDownTheTree) {
  auto outer = Node::create();
  outer->x = 100, outer->y = 50, outer->scaleX = 2, outer->scaleY = 2, outer->rotation = 90;
  auto inner = Node::create();
  inner->x = 10;
  outer->addChild(inner);
  // (10, 0) in outer's space, scaled by 2 then turned 90° clockwise: (0, 20).
  Point g = inner->localToGlobal({0, 0});
  EXPECT_NEAR(g.x, 100, 1e-9);
  EXPECT_NEAR(g.y, 70, 1e-9);
  Point back = inner->globalToLocal(g);
  EXPECT_NEAR(back.x, 0, 1e-9);
  EXPECT_NEAR(back.y, 0, 1e-9);
}

TEST(NodeBounds, VisibleContentInTheParentsSpace) {
  auto root = Node::create();
  auto holder = Node::create();
  holder->x = 5, holder->scaleX = 2;
  root->addChild(holder);
  holder->addChild(box(0, 0, 10, 10));
  holder->addChild(box(20, 30, 10, 10));
  auto hidden = box(-100, -100, 10, 10);
  hidden->visible = false;
  holder->addChild(hidden);  // invisible content does not count
  Rect b = holder->bounds();
  EXPECT_DOUBLE_EQ(b.x, 5);
  EXPECT_DOUBLE_EQ(b.width, 60);  // 30 wide, scaled by 2
  EXPECT_DOUBLE_EQ(b.height, 40);
  EXPECT_DOUBLE_EQ(holder->width(), 60);

  auto turned = box(0, 0, 10, 20);
  turned->rotation = 90;
  EXPECT_NEAR(turned->width(), 20, 1e-9);
  EXPECT_NEAR(turned->height(), 10, 1e-9);

  holder->clipRect = Rect{0, 0, 25, 35};  // the clip cuts the bounds
  EXPECT_DOUBLE_EQ(holder->width(), 50);
  EXPECT_DOUBLE_EQ(holder->height(), 35);

  auto empty = Node::create();
  EXPECT_EQ(empty->width(), 0);
  holder->setWidth(100);
  EXPECT_DOUBLE_EQ(holder->width(), 100);
}

struct HitFixture {
  std::shared_ptr<Stage> stage = Stage::create();
  std::shared_ptr<Node> panel = Node::create();
  std::shared_ptr<BitmapNode> back = box(0, 0, 100, 100, "back");
  std::shared_ptr<BitmapNode> front = box(50, 50, 100, 100, "front");
  HitFixture() {
    stage->addChild(panel);
    panel->addChild(back);
    panel->addChild(front);
  }
};

TEST(NodeHitTest, FrontToBackWithTouchFlags) {
  HitFixture f;
  EXPECT_EQ(f.stage->hitTest({60, 60}), f.front.get());
  EXPECT_EQ(f.stage->hitTest({10, 10}), f.back.get());
  EXPECT_EQ(f.stage->hitTest({300, 300}), nullptr);

  f.front->mouseEnabled = false;  // touches pass through it
  EXPECT_EQ(f.stage->hitTest({60, 60}), f.back.get());
  f.front->mouseEnabled = true;

  f.panel->mouseChildren = false;  // the panel takes its children's touches
  EXPECT_EQ(f.stage->hitTest({60, 60}), f.panel.get());
  f.panel->mouseEnabled = false;  // and with neither flag nothing is hit
  EXPECT_EQ(f.stage->hitTest({60, 60}), nullptr);
  f.panel->mouseEnabled = f.panel->mouseChildren = true;

  f.front->visible = false;
  EXPECT_EQ(f.stage->hitTest({120, 120}), nullptr);
  f.front->visible = true;
  f.front->rotation = 45;  // hit testing follows the transform, not the box around it
  EXPECT_EQ(f.stage->hitTest({140, 60}), nullptr);  // inside its bounding box only
  EXPECT_EQ(f.stage->hitTest({50, 120}), f.front.get());
  f.panel->clipRect = Rect{0, 0, 40, 40};
  EXPECT_EQ(f.stage->hitTest({50, 120}), nullptr);
  EXPECT_EQ(f.stage->hitTest({10, 10}), f.back.get());
}

TEST(NodeEvents, PointerEventsBubbleToTheStage) {
  HitFixture f;
  std::vector<std::string> seen;
  auto log = [&](const std::string& who) {
    return [&seen, who](Event& e) {
      seen.push_back(who + ":" + e.target->name + "@" + std::to_string(int(e.localX)));
    };
  };
  f.front->on(EventType::Press, log("front"));
  f.panel->on(EventType::Press, log("panel"));
  f.stage->on(EventType::Press, log("stage"));
  f.stage->pointerDown(60, 70);
  EXPECT_EQ(seen, (std::vector<std::string>{"front:front@10", "panel:front@60", "stage:front@60"}));
  seen.clear();
  f.panel->on(EventType::Press, [](Event& e) { e.stopPropagation(); });
  f.stage->pointerDown(60, 70);
  EXPECT_EQ(seen.size(), 2u);  // the stage no longer hears it
  seen.clear();
  f.stage->pointerDown(400, 400);  // on nothing: the stage is the target
  EXPECT_EQ(seen, (std::vector<std::string>{"stage:@400"}));
}

TEST(NodeEvents, ClickNeedsPressAndReleaseOnTheSameNode) {
  HitFixture f;
  int frontClicks = 0, panelClicks = 0;
  f.front->on(EventType::Click, [&](Event&) { ++frontClicks; });
  f.panel->on(EventType::Click, [&](Event&) { ++panelClicks; });
  f.stage->pointerDown(120, 120);
  f.stage->pointerUp(130, 130);
  EXPECT_EQ(frontClicks, 1);
  EXPECT_EQ(panelClicks, 1);
  f.stage->pointerDown(120, 120);
  f.stage->pointerUp(10, 10);  // released on the other child: a click of their parent only
  EXPECT_EQ(frontClicks, 1);
  EXPECT_EQ(panelClicks, 2);
  f.stage->pointerDown(120, 120);
  f.stage->pointerUp(400, 400);  // released outside
  EXPECT_EQ(panelClicks, 2);
  f.stage->pointerDown(120, 120);
  f.front->removeFromParent();  // the pressed node left the stage
  f.stage->pointerUp(120, 120);
  EXPECT_EQ(frontClicks, 1);
}

TEST(NodeEvents, OverAndOutFollowThePointer) {
  HitFixture f;
  std::string trail;
  f.front->on(EventType::Over, [&](Event&) { trail += "+front "; });
  f.front->on(EventType::Out, [&](Event&) { trail += "-front "; });
  f.back->on(EventType::Over, [&](Event&) { trail += "+back "; });
  f.stage->pointerMove(10, 10);
  f.stage->pointerMove(120, 120);
  f.stage->pointerMove(121, 121);
  f.stage->pointerMove(400, 400);
  EXPECT_EQ(trail, "+back +front -front ");
}

TEST(NodeEvents, KeysReachTheStageInOrderAndCanBeStopped) {
  auto stage = Stage::create();
  std::vector<int> order;
  stage->on(EventType::KeyDown, [&](Event& e) {
    order.push_back(1);
    if (e.keyCode == KEY_BACK) {
      e.preventDefault();
      e.stopImmediatePropagation();
    }
  });
  ListenerId second = stage->on(EventType::KeyDown, [&](Event&) { order.push_back(2); });
  EXPECT_FALSE(stage->keyDown(65));
  EXPECT_TRUE(stage->keyDown(KEY_BACK));  // prevented, and the later listener never hears it
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
  stage->off(second);
  stage->keyDown(65);
  EXPECT_EQ(order.size(), 4u);
}

TEST(NodeEvents, ListenerRemovedDuringDispatchDoesNotRun) {
  auto stage = Stage::create();
  int late = 0;
  ListenerId lateId = 0;
  stage->on(EventType::EnterFrame, [&](Event&) { stage->off(lateId); });
  lateId = stage->on(EventType::EnterFrame, [&](Event&) { ++late; });
  stage->enterFrame();
  EXPECT_EQ(late, 0);
}

TEST(NodeEvents, StageNoticesReachTheWholeSubtree) {
  auto stage = Stage::create();
  auto parent = Node::create();
  auto child = Node::create();
  parent->addChild(child);
  std::string log;
  child->on(EventType::AddedToStage, [&](Event&) { log += "+child "; });
  child->on(EventType::RemovedFromStage, [&](Event& e) {
    log += "-child ";
    EXPECT_NE(e.currentTarget->stage(), nullptr);  // still on stage while told
  });
  stage->addChild(parent);
  stage->addChild(parent);  // moving within the stage is not a new arrival
  parent->removeFromParent();
  EXPECT_EQ(log, "+child -child ");
  EXPECT_EQ(child->stage(), nullptr);
}

TEST(NodeEvents, FreedTreeWhileDispatching) {
  // A listener that throws its own node away must not pull the tree out from under the dispatch.
  auto stage = Stage::create();
  auto b = box(0, 0, 50, 50);
  stage->addChild(b);
  std::weak_ptr<Node> weak = b;
  b->on(EventType::Press, [&](Event&) { stage->removeChildren(); });
  b.reset();
  stage->pointerDown(10, 10);
  EXPECT_TRUE(weak.expired());
}

}  // namespace
