/*
 * Builds tutorial bubbles and the small shuffle message without a window and reads back the
 * position, order and text of their child nodes. Bubbles come from a create call that takes text,
 * plate size and arrow kind, so the tests vary those three and compare the children with the
 * plate. The arrow test moves the shared FrameClock by hand, which makes its delay and slide exact
 * instead of dependent on real time. Objects stay readable after dispose because the test still
 * holds the pointer.
 */
#include "game/hud/TutoBubble.h"

#include <gtest/gtest.h>

#include "game/Locale.h"
#include "game/hud/SmallMessage.h"
#include "mavik/text/MvkString.h"
#include "mavik/text/MvkText.h"
#include "mavik/utils/MvkArt.h"
#include "platform/tween/Tweens.h"
#include "support/Headless.h"

namespace {

// Sets the global language for one scope. The destructor puts -1 back even when an ASSERT leaves
// the test early, so no later test inherits the language.
struct LangGuard {
  explicit LangGuard(int lang) { Locale::lang = lang; }
  ~LangGuard() { Locale::lang = -1; }
};

}  // namespace

TEST(TutoBubble, DotsWithoutArrowAndArrowWithoutDots) {
  Headless h;
  auto plain =
      TutoBubble::create(Locale::TUTO_3_DISPLAY_REST[0], TutoBubble::BIG, TutoBubble::NONE);
  EXPECT_TRUE(plain->dots);
  EXPECT_FALSE(plain->arrow);
  // The dots end exactly at the plate's lower right corner.
  EXPECT_DOUBLE_EQ(plain->dots->x + plain->dots->width(), plain->plate->width());
  EXPECT_DOUBLE_EQ(plain->dots->y + plain->dots->height(), plain->plate->height());
  // Dots come after the plate in the child list; the arrow further down comes before it, so that
  // the plate covers its tucked-in end.
  EXPECT_GT(plain->getChildIndex(plain->dots.get()), plain->getChildIndex(plain->plate.get()));
  auto pointing = TutoBubble::create(Locale::TUTO_1_MAKE_3[0], TutoBubble::SMALL,
                                     TutoBubble::TOP_RIGHT_BOTTOM_RIGHT);
  EXPECT_FALSE(pointing->dots);
  ASSERT_TRUE(pointing->arrow);
  EXPECT_LT(pointing->getChildIndex(pointing->arrow.get()),
            pointing->getChildIndex(pointing->plate.get()));
  EXPECT_EQ(pointing->name, "TutoBubble");
  plain->dispose();
  pointing->dispose();
  EXPECT_EQ(plain->numChildren(), 0);
  EXPECT_EQ(pointing->numChildren(), 0);
}

TEST(TutoBubble, AnySizeButSmallGivesTheBigPlate) {
  Headless h;
  auto big = MvkArt::getBmpNamedAtFrame("BGTutoBig");
  auto small = MvkArt::getBmpNamedAtFrame("BGTutoSmall");
  // Unknown and empty sizes fall back to the big plate instead of failing; just "small" selects
  // the other bitmap.
  for (auto size : {"big", "large", ""})
    EXPECT_EQ(TutoBubble::create("x", size, TutoBubble::NONE)->plate->bitmap, big) << size;
  EXPECT_EQ(TutoBubble::create("x", "small", TutoBubble::NONE)->plate->bitmap, small);
}

TEST(TutoBubble, TheArrowShowsAfterASecondAndSlidesAlongItsEdge) {
  Headless h(1080, 1920);
  double s = MvkCore::scale;
  for (std::string kind :
       {TutoBubble::TOP_RIGHT_BOTTOM_RIGHT, TutoBubble::BOTTOM_RIGHT_BOTTOM_LEFT,
        TutoBubble::BOTTOM_LEFT_BOTTOM_RIGHT, TutoBubble::BOTTOM_CENTER_BOTTOM_LEFT}) {
    // The clock goes back to zero before the bubble is made, so each kind's one-second delay is
    // counted from its own creation.
    FrameClock::main().reset();
    auto b = TutoBubble::create("x", TutoBubble::SMALL, kind);
    double W = b->plate->width(), H = b->plate->height();
    auto& a = *b->arrow;
    Rect r = a.bounds();
    double w = r.width;  // after the turn
    // Where the slide starts.
    if (kind == TutoBubble::TOP_RIGHT_BOTTOM_RIGHT) {
      EXPECT_DOUBLE_EQ(a.rotation, 0);
      // The arrow tucks 8 scaled units under the plate's edge.
      EXPECT_NEAR(r.x, W - 8 * s, 1e-6);
      EXPECT_NEAR(r.y, 0, 1e-6);
    } else {
      EXPECT_DOUBLE_EQ(a.rotation, 90);
      EXPECT_NEAR(r.y, H - 8 * s, 1e-6);
      // Right edge at the start: W when it slides leftwards from the right corner, w when its left
      // side sits at 0, and W / 2 + w / 2 when it is centred.
      double right = kind == TutoBubble::BOTTOM_RIGHT_BOTTOM_LEFT   ? W
                     : kind == TutoBubble::BOTTOM_LEFT_BOTTOM_RIGHT ? w
                                                                    : W / 2 + w / 2;
      EXPECT_NEAR(r.x + r.width, right, 1e-6) << kind;
    }
    FrameClock::main().advance(0.99);
    EXPECT_FALSE(a.visible) << kind;
    FrameClock::main().advance(0.02);
    EXPECT_TRUE(a.visible) << kind;
    // A slide lasts a second and starts again: just before the end it is
    // close to the end, just after it is back at the start.
    FrameClock::main().advance(0.97);
    // The clock stands at 1.98 s, so about 0.98 of the slide is done and 2 scaled units of
    // tolerance cover the rest.
    r = a.bounds();
    if (kind == TutoBubble::TOP_RIGHT_BOTTOM_RIGHT) {
      EXPECT_NEAR(r.y + r.height, H, 2 * s);
    } else {
      // One kind ends at the right corner; the other two both end at the left, where the right
      // edge equals w.
      double right = kind == TutoBubble::BOTTOM_LEFT_BOTTOM_RIGHT ? W : w;
      EXPECT_NEAR(r.x + r.width, right, 2 * s) << kind;
    }
    b->dispose();
    // The slide repeats without end, so dispose has to stop it or the tween would go on moving a
    // discarded arrow.
    EXPECT_FALSE(Tweens::isTweening(&a));
  }
}

TEST(TutoBubble, TheTextIsCentredOnThePlate) {
  Headless h;
  auto b = TutoBubble::create(Locale::TUTO_6_BOOM[0], TutoBubble::BIG, TutoBubble::NONE);
  ASSERT_TRUE(b->text);
  EXPECT_TRUE(b->text->isHTML());
  EXPECT_EQ(b->text->color(), 0x222222u);
  Rect t = b->textStrip->bounds(), p = b->plate->bounds();
  EXPECT_NEAR(t.x + t.width / 2, p.x + p.width / 2, 1);
  EXPECT_NEAR(t.y + t.height / 2, p.y + p.height / 2, 1);
}

TEST(SmallMessage, ReadsInThePlayersLanguageInsideItsPlate) {
  Headless h;
  for (int lang : {0, 1}) {
    LangGuard g(lang);
    auto m = SmallMessage::create();
    EXPECT_EQ(m->txtTitle->text(), lang ? "Plus de fusion..." : "No more merging...");
    EXPECT_EQ(m->txtMessage->text(), lang ? "mélange!" : "SHUFFLE!");
    // Box widths are whole numbers, so the plate's width is cut to an int before the comparison.
    EXPECT_EQ(m->txtTitle->boxWidth(), int(m->plate->width()));
    EXPECT_DOUBLE_EQ(m->txtTitle->y, 20);
    EXPECT_DOUBLE_EQ(m->txtMessage->y, 50);
    EXPECT_EQ(m->txtMessage->boxHeight(), 45);
    Rect plate = m->plate->bounds();
    for (auto* t : {m->txtTitle.get(), m->txtMessage.get()}) {
      // Half the unused box width is the left margin of a centred line. Text wider than its box
      // makes the margin negative and would stick out of the plate.
      EXPECT_GE(t->x + (t->boxWidth() - t->textWidth()) / 2, plate.x);
      EXPECT_LE(t->y + t->boxHeight(), plate.y + plate.height);
    }
    EXPECT_FALSE(m->mouseEnabled);
    m->dispose();
    EXPECT_EQ(m->numChildren(), 0);
  }
}
