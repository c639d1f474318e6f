#include "mavik/ui/MvkFocus.h"

#include <gtest/gtest.h>

#include "mavik/core/MvkCore.h"
#include "mavik/core/MvkScreen.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/ui/MvkPopup.h"
#include "support/Headless.h"
#include "support/Pictures.h"

namespace {

// A screen of buttons placed out of reading order, each counting its clicks.
struct FocusScene {
  FocusScene() {
    MvkFocus::install(h.stage());
    screen = std::make_shared<MvkScreen>();
    MvkCore::switchToScreen(screen);
    // Row 1: b (x 300), a (x 40, a little higher); row 2: c; a hidden and a disabled one.
    add(screen, "b", 300, 100, 120, 60);
    add(screen, "a", 40, 90, 120, 60);
    add(screen, "c", 180, 400, 120, 60);
    add(screen, "hidden", 180, 500, 120, 60)->visible = false;
    add(screen, "disabled", 180, 600, 120, 60)->setEnabled(false);
  }
  ~FocusScene() { MvkFocus::uninstall(); }

  std::shared_ptr<MvkButton> add(const NodePtr& parent, const std::string& name, double x, double y,
                                 int w, int hgt) {
    auto b = MvkButton::create(picture(w, hgt), picture(w, hgt));
    b->name = name;
    b->x = x, b->y = y;
    b->on(EventType::Click, [this, name](Event&) { clicks.push_back(name); });
    parent->addChild(b);
    return b;
  }
  std::vector<std::string> order() {
    std::vector<std::string> out;
    for (auto& n : MvkFocus::stops()) out.push_back(n->name);
    return out;
  }
  void key(int code, bool shift = false) { h.harness->key(code, shift); }

  Headless h;
  std::shared_ptr<MvkScreen> screen;
  std::vector<std::string> clicks;
};

using Names = std::vector<std::string>;

}  // namespace

TEST(MvkFocus, StopsAreTheShownEnabledButtonsInReadingOrder) {
  FocusScene s;
  EXPECT_EQ(s.order(), (Names{"a", "b", "c"}));
  // A popup with a veil takes the focus for its own buttons alone.
  auto popup = MvkPopup::create(picture(300, 200), 40, -1, -1, true, 0xCC000000);
  s.screen->addChild(popup);
  auto yes = MvkButton::create(picture(100, 50), picture(100, 50));
  yes->name = "yes";
  popup->addButton(
      yes, [] {}, MvkPopup::BOTTOM_RIGHT);
  auto no = MvkButton::create(picture(100, 50), picture(100, 50));
  no->name = "no";
  popup->addButton(
      no, [] {}, MvkPopup::BOTTOM_LEFT);
  EXPECT_EQ(s.order(), (Names{"no", "yes"}));
  popup->visible = false;
  EXPECT_EQ(s.order(), (Names{"a", "b", "c"}));
}

TEST(MvkFocus, TabCyclesBothWaysAndEnterOrSpacePressesTheFocusedButton) {
  FocusScene s;
  // The first key only shows the ring.
  s.key(KEY_ENTER);
  EXPECT_EQ(MvkFocus::focusedName(), "a");
  EXPECT_TRUE(s.clicks.empty());
  s.key(KEY_TAB);
  EXPECT_EQ(MvkFocus::focusedName(), "b");
  s.key(KEY_TAB);
  s.key(KEY_TAB);
  EXPECT_EQ(MvkFocus::focusedName(), "a");
  s.key(KEY_TAB, true);
  EXPECT_EQ(MvkFocus::focusedName(), "c");
  s.key(KEY_LEFT);  // off the board the arrows step through the order
  EXPECT_EQ(MvkFocus::focusedName(), "b");
  s.key(KEY_ENTER);
  s.key(KEY_SPACE);
  EXPECT_EQ(s.clicks, (Names{"b", "b"}));
  // Keys the focus does not use are left to others.
  EXPECT_FALSE(MvkFocus::handleKey('x'));
  EXPECT_FALSE(MvkFocus::handleKey(KEY_BACK));
}

TEST(MvkFocus, TheRingShowsOnTopAfterAKeyAndHidesAtThePointer) {
  FocusScene s;
  EXPECT_FALSE(MvkFocus::ringShown());
  s.key(KEY_TAB);
  ASSERT_TRUE(MvkFocus::ringShown());
  auto ring = MvkFocus::ring();
  Rect r = ring->boundsIn(nullptr), a = s.screen->getChildByName("a")->boundsIn(nullptr);
  EXPECT_LT(r.x, a.x);
  EXPECT_LT(r.y, a.y);
  EXPECT_GT(r.right(), a.right());
  EXPECT_GT(r.bottom(), a.bottom());
  // Something added later on the stage is drawn under the ring from the next frame.
  s.h.stage().addChild(Node::create());
  s.h.harness->frames(1);
  EXPECT_EQ(s.h.stage().getChildIndex(ring.get()), s.h.stage().numChildren() - 1);
  // A press anywhere hides it; the focus stays, and the next key only shows it again.
  s.h.harness->tap({10, 700});
  EXPECT_FALSE(MvkFocus::ringShown());
  EXPECT_EQ(MvkFocus::focusedName(), "");
  s.key(KEY_TAB);
  EXPECT_EQ(MvkFocus::focusedName(), "a");
  s.h.harness->wheel({10, 700}, 0, 1);
  EXPECT_FALSE(MvkFocus::ringShown());
  // A key's own press of a button is no pointer use.
  s.key(KEY_TAB);
  s.key(KEY_ENTER);
  EXPECT_TRUE(MvkFocus::ringShown());
  EXPECT_EQ(s.clicks, (Names{"a"}));
}

TEST(MvkFocus, AFocusThatGoesAwayMovesToTheNewFirstStop) {
  FocusScene s;
  s.key(KEY_TAB);
  s.key(KEY_TAB);
  EXPECT_EQ(MvkFocus::focusedName(), "b");
  s.screen->getChildByName("b")->removeFromParent();
  s.h.harness->frames(1);
  EXPECT_EQ(MvkFocus::focusedName(), "a");
}

TEST(MvkFocus, AClosedPopupGivesTheFocusBackToTheButtonFocusedBefore) {
  FocusScene s;
  s.key(KEY_TAB);
  s.key(KEY_TAB);
  EXPECT_EQ(MvkFocus::focusedName(), "b");
  auto popup = MvkPopup::create(picture(300, 200), 40, -1, -1, true, 0xCC000000);
  auto ok = MvkButton::create(picture(100, 50), picture(100, 50));
  ok->name = "ok";
  popup->addButton(
      ok, [] {}, MvkPopup::BOTTOM_CENTER, true);
  s.screen->addChild(popup);
  s.h.harness->frames(1);
  EXPECT_EQ(MvkFocus::focusedName(), "ok");
  s.key(KEY_ENTER);  // closes it
  s.h.harness->frames(1);
  EXPECT_EQ(MvkFocus::focusedName(), "b");
}
