/*
 * Checks how the OK popup closes, when it calls back and how it is laid out. A fixture puts an
 * empty screen on a headless stage, and the tests add a popup to it and press its button through
 * the harness or by sending a click event. With or without a callback, pressing OK ends with the
 * popup disposed. The callback runs before that, a single time, even if the button is pressed
 * again during the call or after the close.
 */
#include "game/hud/OkPopup.h"

#include <gtest/gtest.h>

#include "game/Locale.h"
#include "mavik/core/MvkScreen.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "support/Headless.h"

namespace {

// Runs one frame after the switch, so that the screen is in place before a test adds its popup.
struct OkFixture : Headless {
  OkFixture(int w = 480, int h = 800) : Headless(w, h) {
    screen = std::make_shared<MvkScreen>();
    MvkCore::switchToScreen(screen);
    app->frame();
  }
  std::shared_ptr<MvkScreen> screen;
};

}  // namespace

TEST(OkPopup, WithoutACallbackOkJustCloses) {
  OkFixture f;
  auto p = OkPopup::create("", "Hello");
  f.screen->addChild(p);
  f.app->frame();
  EXPECT_EQ(p->name, "OkPopup");
  ASSERT_TRUE(f.harness->find("btnOK", true));
  ASSERT_TRUE(f.harness->tapNode("btnOK"));
  EXPECT_TRUE(p->disposed());
  EXPECT_EQ(p->parent(), nullptr);
  EXPECT_EQ(f.harness->find("OkPopup"), nullptr);
}

TEST(OkPopup, TheCallbackRunsOnceWhileThePopupIsStillShown) {
  OkFixture f;
  int runs = 0;
  bool shownDuringCallback = false;
  // Declared ahead of the assignment because the callback captures it by reference and reads it
  // during the press, when it already holds the popup.
  std::shared_ptr<OkPopup> p;
  p = OkPopup::create("", "Hello", [&] {
    ++runs;
    shownDuringCallback = p->parent() != nullptr && !p->disposed();
    // A second press from inside the callback finds nothing to call.
    p->btnOK->dispatch(*std::make_unique<Event>(Event{EventType::Click}));
  });
  f.screen->addChild(p);
  f.app->frame();
  // A reference of its own, so that the button can still be pressed once the popup has been
  // disposed.
  auto button = p->btnOK;
  ASSERT_TRUE(f.harness->tapNode("btnOK"));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(shownDuringCallback);
  EXPECT_TRUE(p->disposed());
  // The old button pressed again after the close calls nothing.
  Event click{EventType::Click};
  button->dispatch(click);
  EXPECT_EQ(runs, 1);
}

TEST(OkPopup, LaysTheMessageOutInItsBoxAndTheButtonAtTheBottom) {
  for (auto size : {std::pair{480, 800}, std::pair{1080, 1920}}) {
    OkFixture f(size.first, size.second);
    double s = MvkCore::scale;
    auto p = OkPopup::create(Locale::REWARD_WATCHED[0], Locale::DOUBLE_REWARD[0], nullptr);
    f.screen->addChild(p);
    ASSERT_TRUE(p->txtContent);
    EXPECT_EQ(p->txtContent->text(), "Double reward!");
    // The box is cut to whole pixels, so the expected values are cut the same way. At a scale of
    // 2.25 they are 900 by 450, with the text at -90.
    EXPECT_EQ(p->txtContent->boxWidth(), int(400 * s));
    EXPECT_EQ(p->txtContent->boxHeight(), int(200 * s));
    EXPECT_EQ(p->txtContent->vAlign(), "top");
    EXPECT_DOUBLE_EQ(p->txtContent->y, int(-40 * s));
    // The title is not shown; the button is centred under the plate's middle.
    EXPECT_FALSE(p->txtTitle);
    Rect plate = p->popupBG()->boundsIn(p.get());
    Rect button = p->btnOK->boundsIn(p.get());
    // The popup's origin is its middle, so a centred button has its own middle at x = 0, give or
    // take a pixel of rounding. A positive y places it in the lower half.
    EXPECT_NEAR(button.x + button.width / 2, 0, 1);
    EXPECT_GT(button.y, 0);
    EXPECT_LE(button.y + button.height, plate.y + plate.height);
    EXPECT_GE(button.x, plate.x);
    EXPECT_LE(button.x + button.width, plate.x + plate.width);
  }
}
