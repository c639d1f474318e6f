#include "mavik/ui/MvkButton.h"

#include <gtest/gtest.h>

#include "mavik/text/MvkText.h"
#include "platform/display/Stage.h"
#include "support/Pictures.h"
#include "support/ScaleGuard.h"

namespace {

// A 200 × 80 button on a stage, at (100, 100).
struct ButtonFixture {
  explicit ButtonFixture(double scale) : guard(scale) {
    button = MvkButton::create(picture(200, 80), picture(200, 80, 0xFF224499),
                               picture(200, 80, 0xFF888888));
    button->x = button->y = 100;
    stage->addChild(button);
  }
  void press() { stage->pointerDown(200, 140); }
  void release() { stage->pointerUp(200, 140); }
  Node* child(Node* layer, const char* name) { return layer->getChildByName(name).get(); }

  ScaleGuard guard;
  std::shared_ptr<Stage> stage = Stage::create();
  std::shared_ptr<MvkButton> button;
};

}  // namespace

TEST(MvkButton, PressOffsetsAreScaledTruncatedAndApplyToLaterContentOnly) {
  ButtonFixture f(1.35);
  f.button->addText("early", MvkButton::ALL, "_Heavitas", 20, 0xFFFFFF, true, 0, 0, 0, 0, "center",
                    "txtEarly");
  f.button->setOffsets(0, 10);
  EXPECT_EQ(f.button->pressOffsetY(), 13);  // 10 × 1.35 = 13.5
  f.button->addText("late", MvkButton::ALL, "_Heavitas", 20, 0xFFFFFF, true, 0, 0, 0, 0, "center",
                    "txtLate");
  double upEarly = f.child(f.button->upLayer(), "txtEarly")->y;
  double upLate = f.child(f.button->upLayer(), "txtLate")->y;
  EXPECT_EQ(f.child(f.button->downLayer(), "txtEarly")->y, upEarly);
  EXPECT_EQ(f.child(f.button->disabledLayer(), "txtEarly")->y, upEarly);
  EXPECT_EQ(f.child(f.button->downLayer(), "txtLate")->y, upLate + 13);
  EXPECT_EQ(f.child(f.button->disabledLayer(), "txtLate")->y, upLate + 13);
  // Centred on the 200 × 80 picture.
  Node* late = f.child(f.button->upLayer(), "txtLate");
  EXPECT_DOUBLE_EQ(late->x, 100 - late->width() / 2);
  EXPECT_DOUBLE_EQ(late->y, 40 - late->height() / 2);

  // A price tag after the offsets are set back to 0 does not move.
  f.button->setOffsets(-3.9, 0);
  EXPECT_EQ(f.button->pressOffsetX(), -4);  // −3 points × 1.35, truncated
  f.button->setOffsets(0, 0);
  f.button->addImage(picture(20, 20), MvkButton::ALL, false, 5, 5);
  EXPECT_EQ(f.button->downLayer()->getChildAt(3)->y, f.button->upLayer()->getChildAt(3)->y);
}

TEST(MvkButton, ImageOffsetsDropTheFractionBeforeScaling) {
  struct Case {
    double scale, yOffset;
    int expectedShift;
  };
  for (auto c : {Case{1, -3.5, -3}, Case{1.35, -3.5, -4}, Case{2.25, -3.5, -6}, Case{1, 2.9, 2}}) {
    ButtonFixture f(c.scale);
    f.button->addImage(picture(40, 40), MvkButton::ALL, true, 0, c.yOffset);
    Node* icon = f.button->upLayer()->getChildAt(1).get();
    EXPECT_DOUBLE_EQ(icon->y, 40 - 20 + c.expectedShift) << c.scale << " " << c.yOffset;
    EXPECT_DOUBLE_EQ(icon->x, 100 - 20);
  }
}

TEST(MvkButton, StatesNameTheLooksTheContentGoesTo) {
  struct Case {
    std::string_view state;
    int up, down, disabled;
  };
  const Case cases[] = {{MvkButton::UPSTATE, 2, 1, 1},       {MvkButton::DOWNSTATE, 1, 2, 1},
                        {MvkButton::DISABLEDSTATE, 1, 1, 2}, {MvkButton::BOTH, 2, 2, 1},
                        {MvkButton::ALL, 2, 2, 2},           {"middle", 1, 1, 1}};
  for (auto& c : cases) {
    ButtonFixture f(1);
    f.button->addImage(picture(10, 10), c.state);
    EXPECT_EQ(f.button->upLayer()->numChildren(), c.up) << c.state;
    EXPECT_EQ(f.button->downLayer()->numChildren(), c.down) << c.state;
    EXPECT_EQ(f.button->disabledLayer()->numChildren(), c.disabled) << c.state;
  }
  // A label on BOTH leaves the disabled look to its picture alone.
  ButtonFixture f(1);
  f.button->addText("PLAY", MvkButton::BOTH, "_Heavitas", 20);
  f.button->setEnabled(false);
  EXPECT_EQ(f.button->shownLayer(), f.button->disabledLayer());
  EXPECT_EQ(f.button->disabledLayer()->numChildren(), 1);
  // A button without a disabled picture shows nothing when disabled.
  auto bare = MvkButton::create(picture(10, 10), picture(10, 10));
  EXPECT_EQ(bare->disabledLayer()->numChildren(), 0);
}

TEST(MvkButton, PressingShowsTheDownLookUntilReleasedAnywhere) {
  ButtonFixture f(1);
  int clicks = 0;
  f.button->on(EventType::Click, [&](Event&) { ++clicks; });
  EXPECT_EQ(f.button->shownLayer(), f.button->upLayer());
  f.press();
  EXPECT_EQ(f.button->shownLayer(), f.button->downLayer());
  f.release();
  EXPECT_EQ(f.button->shownLayer(), f.button->upLayer());
  EXPECT_EQ(clicks, 1);
  // Released away from the button: no click, and the button comes back up.
  f.press();
  f.stage->pointerMove(450, 700);
  EXPECT_EQ(f.button->shownLayer(), f.button->upLayer());
  f.stage->pointerUp(450, 700);
  EXPECT_FALSE(f.button->isPressed());
  EXPECT_EQ(clicks, 1);
  // Disabled: no touches, the disabled look.
  f.button->setEnabled(false);
  f.press();
  f.release();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(f.button->shownLayer(), f.button->disabledLayer());
  f.button->setEnabled(true);
  EXPECT_EQ(f.button->shownLayer(), f.button->upLayer());
  f.press();
  f.release();
  EXPECT_EQ(clicks, 2);
}

TEST(MvkButton, SelectionPinsOneLook) {
  ButtonFixture f(1);
  f.button->setSelected(true);
  EXPECT_TRUE(f.button->selected());
  EXPECT_EQ(f.button->shownLayer(), f.button->downLayer());
  f.press();
  EXPECT_EQ(f.button->shownLayer(), f.button->downLayer());
  f.release();
  EXPECT_EQ(f.button->shownLayer(), f.button->downLayer());
  // Not selected any more: the up look even while pressed.
  f.button->setSelected(false);
  EXPECT_EQ(f.button->shownLayer(), f.button->upLayer());
  f.press();
  EXPECT_TRUE(f.button->isPressed());
  EXPECT_EQ(f.button->shownLayer(), f.button->upLayer());
  f.release();
}

// The hit area is the up look with everything in it, whichever look is
// shown: content the press offset pushes below the up look takes no touch,
// and a selected button whose up look was emptied has no hit area.
TEST(MvkButton, TheHitAreaIsTheUpLookWhateverIsShown) {
  ButtonFixture f(1);
  f.button->setOffsets(0, 30);
  f.button->addImage(picture(20, 20), MvkButton::DOWNSTATE, false, 0, 70);  // at y 100..120
  EXPECT_EQ(f.stage->hitTest({110, 140}), f.button.get());
  const Point belowUp{110, 210};  // on the down look's icon, below the 80-point up look
  EXPECT_EQ(f.stage->hitTest(belowUp), nullptr);
  f.press();
  ASSERT_EQ(f.button->shownLayer(), f.button->downLayer());
  EXPECT_EQ(f.stage->hitTest(belowUp), nullptr);
  f.release();
  f.button->setSelected(true);
  EXPECT_EQ(f.stage->hitTest(belowUp), nullptr);
  EXPECT_EQ(f.stage->hitTest({110, 140}), f.button.get());
  f.button->updateStates(std::monostate{}, MvkButton::UPSTATE);
  EXPECT_EQ(f.stage->hitTest({110, 140}), nullptr);  // the down look is shown, but no hit area
  // A container that takes its children's touches as its own follows the same area.
  auto panel = Node::create();
  panel->mouseChildren = false;
  auto other = MvkButton::create(picture(200, 80), picture(200, 80));
  other->addImage(picture(20, 20), MvkButton::DOWNSTATE, false, 0, 90);
  other->setSelected(true);
  panel->addChild(other);
  panel->y = 400;
  f.stage->addChild(panel);
  EXPECT_EQ(f.stage->hitTest({10, 440}), panel.get());
  EXPECT_EQ(f.stage->hitTest({10, 495}), nullptr);
}

TEST(MvkButton, EmptyingAndClearingLooks) {
  ButtonFixture f(1);
  f.button->addText("GO", MvkButton::ALL, "_Heavitas", 20, 0, true, 0, 0, 0, 0, "center", "txt");
  f.button->addImage(picture(10, 10), MvkButton::ALL);
  auto label = std::dynamic_pointer_cast<MvkText>(f.button->upLayer()->getChildByName("txt"));
  ASSERT_TRUE(label);
  f.button->clearStates();
  for (Node* layer : {f.button->upLayer(), f.button->downLayer(), f.button->disabledLayer()}) {
    ASSERT_EQ(layer->numChildren(), 1);
    EXPECT_NE(dynamic_cast<BitmapNode*>(layer->getChildAt(0).get()), nullptr);
  }
  EXPECT_EQ(label->bitmap(), nullptr);  // disposed, not only removed

  EXPECT_EQ(f.stage->hitTest({200, 140}), f.button.get());
  f.button->updateStates(std::monostate{}, MvkButton::UPSTATE);
  EXPECT_EQ(f.button->upLayer()->numChildren(), 0);
  EXPECT_EQ(f.button->downLayer()->numChildren(), 1);
  EXPECT_EQ(f.stage->hitTest({200, 140}), nullptr);  // no hit area left
}

TEST(MvkButton, LabelsGlowsAndNodes) {
  ButtonFixture f(1);
  f.button->updateStates(MvkButton::Label{0, 0, "x", "_Heavitas", 20, 0xFFFFFF, "left", "lbl"},
                         MvkButton::BOTH, false, 7, 9);
  auto up = std::dynamic_pointer_cast<MvkText>(f.button->upLayer()->getChildByName("lbl"));
  auto down = std::dynamic_pointer_cast<MvkText>(f.button->downLayer()->getChildByName("lbl"));
  ASSERT_TRUE(up && down);
  EXPECT_NE(up, down);  // each look has its own text
  EXPECT_EQ(up->hAlign(), "left");
  EXPECT_EQ(up->x, 7);  // pixels: not scaled
  EXPECT_EQ(up->y, 9);
  int w = up->bitmap()->width();
  f.button->addGlowToTextNamed("lbl", 0, 0.7, 4, 4, 100);
  EXPECT_EQ(up->bitmap()->width(), w + 8);
  EXPECT_EQ(down->bitmap()->width(), w + 8);
  f.button->addGlowToTextNamed("none such", 0, 0.7, 4, 4, 100);  // no text: nothing happens

  auto node = Node::create();
  f.button->updateStates(NodePtr(node), MvkButton::UPSTATE, false, 3, 4);
  EXPECT_EQ(node->parent(), f.button->upLayer());
  EXPECT_EQ(node->x, 3);
}

TEST(MvkButton, DisposeEmptiesEverything) {
  ButtonFixture f(1);
  f.button->addText("GO", MvkButton::ALL, "_Heavitas", 20, 0, true, 0, 0, 0, 0, "center", "txt");
  auto label = std::dynamic_pointer_cast<MvkText>(f.button->downLayer()->getChildByName("txt"));
  (*f.button->data)["index"] = 3;
  f.press();
  f.button->dispose();
  EXPECT_FALSE(f.button->data.has_value());
  EXPECT_EQ(f.button->upLayer(), nullptr);
  EXPECT_EQ(f.button->numChildren(), 0);
  EXPECT_EQ(label->bitmap(), nullptr);
  EXPECT_FALSE(f.stage->hasListener(EventType::Release));
  EXPECT_FALSE(f.stage->hasListener(EventType::Move));
  f.release();
}
