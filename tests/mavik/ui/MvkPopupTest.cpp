/*
 * Puts popups on a stage, feeds them pointer and key events, and checks where they land, what they
 * block and when they let go of their parts. PopupFixture installs the stage and a screen in
 * MvkCore's static pointers, and the tests add popups to that screen or build them on their own.
 * Offsets and sizes are passed in points and come back multiplied by the scale of 1.5, while
 * pictures are already in pixels. Clicks travel through the stage, so the order of children
 * matters as much as the handlers. The later tests follow disposal from three sides: a button, the
 * back key and the loss of the last reference.
 */
#include "mavik/ui/MvkPopup.h"

#include <gtest/gtest.h>

#include "mavik/core/MvkScreen.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "platform/display/Stage.h"
#include "support/Pictures.h"
#include "support/ScaleGuard.h"

namespace {

// Alpha 0xCC over black. The 64-bit type keeps this value positive, so it can't be confused with
// -1, which asks for no veil.
constexpr int64_t DIM = 0xCC000000;

// A stage of 720 × 1200 (scale 1.5) and a screen on it.
struct PopupFixture {
  explicit PopupFixture(double scale = 1.5, int sw = 720, int sh = 1200) : guard(scale) {
    stage = Stage::create(Device{sw, sh});
    MvkCore::stage = stage.get();
    screen = std::make_shared<MvkScreen>();
    MvkCore::currentScreen = screen;
    stage->addChild(screen);
  }
  // MvkCore::stage is a raw pointer into the stage owned here, so it is cleared before the members
  // are destroyed. Left set, it would dangle into the next test.
  ~PopupFixture() {
    MvkCore::currentScreen = nullptr;
    MvkCore::stage = nullptr;
  }
  // A 600 × 450 background.
  std::shared_ptr<MvkPopup> popup(int64_t color = DIM, bool back = true) {
    // The 80 is the height of the title zone in points, 120 pixels at scale 1.5.
    auto p = MvkPopup::create(picture(600, 450), 80, -1, -1, true, color, back);
    screen->addChild(p);
    return p;
  }
  std::shared_ptr<MvkButton> button(int w = 120, int h = 60) {
    return MvkButton::create(picture(w, h), picture(w, h));
  }
  // Presses and releases at the node's middle in stage coordinates. The stage picks the target, so
  // a node lying on top would take the click instead.
  void click(Node& n) {
    Point c = n.localToGlobal({n.width() / 2, n.height() / 2});
    stage->pointerDown(c.x, c.y);
    stage->pointerUp(c.x, c.y);
  }

  // Declared first, so the scale is in force before the stage is made and the guard outlives both
  // stage and screen.
  ScaleGuard guard;
  std::shared_ptr<Stage> stage;
  std::shared_ptr<MvkScreen> screen;
};

}  // namespace

TEST(MvkPopupFrame, LayoutCentresTheBackgroundOnTheStage) {
  PopupFixture f;
  f.screen->x = 30;  // a screen shifted to centre the reference area
  auto p = f.popup();
  // The stage centre is 720 / 2 = 360. The screen's own shift of 30 is taken off, so the popup
  // still ends up at 360 on the stage.
  EXPECT_DOUBLE_EQ(p->x, 360 - 30);
  EXPECT_DOUBLE_EQ(p->y, 600);
  EXPECT_DOUBLE_EQ(p->w, 600);
  // The popup's origin is its centre, so the background starts at minus half its size: -600 / 2
  // and -450 / 2.
  EXPECT_DOUBLE_EQ(p->popupBG()->x, -300);
  EXPECT_DOUBLE_EQ(p->popupBG()->y, -225);
  EXPECT_EQ(p->titleZoneHeight(), 120);
  // Content is measured from the bottom of the title zone: 120 pixels below the background's top
  // edge at -225, which is -105.
  EXPECT_DOUBLE_EQ(p->containerContent->y, 120 - 225);
  Point bgTopLeft = p->popupBG()->localToGlobal({0, 0});
  EXPECT_DOUBLE_EQ(bgTopLeft.x, 60);
  EXPECT_DOUBLE_EQ(bgTopLeft.y, 375);
  // Veil, holder, title, content: bottom up.
  ASSERT_EQ(p->numChildren(), 4);
  EXPECT_EQ(p->getChildAt(0), p->veil());
  EXPECT_EQ(p->getChildAt(1)->getChildAt(0), p->popupBG());
  EXPECT_EQ(p->getChildAt(2), p->containerTitle);
  EXPECT_EQ(p->getChildAt(3), p->containerContent);
  // Not centred: left where the owner puts it.
  auto loose = MvkPopup::create(picture(600, 450), 80, -1, -1, false);
  f.screen->addChild(loose);
  EXPECT_DOUBLE_EQ(loose->x, 0);
}

TEST(MvkPopupFrame, TheVeilCoversTheStageAndTakesEveryTouch) {
  PopupFixture f;
  int below = 0;
  auto under = BitmapNode::create(picture(720, 1200));
  f.screen->addChild(under);
  under->on(EventType::Press, [&](Event&) { ++below; });
  struct Case {
    int64_t color;
    bool veil;
  };
  // Both -1 and opaque white mean no veil. A fully transparent colour still makes one, which can't
  // be seen but takes touches.
  for (auto c :
       {Case{DIM, true}, Case{-1, false}, Case{0xFFFFFFFF, false}, Case{0x00000000, true}}) {
    auto p = f.popup(c.color);
    EXPECT_EQ(p->veil() != nullptr, c.veil) << std::hex << c.color;
    below = 0;
    // The background covers 60 to 660 across and 375 to 825 down, so this point misses it.
    f.stage->pointerDown(10, 10);  // outside the background
    f.stage->pointerUp(10, 10);
    EXPECT_EQ(below, c.veil ? 0 : 1) << std::hex << c.color;
    f.stage->pointerDown(360, 600);  // on the background: never below
    f.stage->pointerUp(360, 600);
    // Without a veil the count is still 1 from the first press, which shows that the background
    // itself stopped the second one.
    EXPECT_EQ(below, c.veil ? 0 : 1) << std::hex << c.color;
    if (c.veil) {
      EXPECT_DOUBLE_EQ(p->veil()->width(), 720);
      EXPECT_DOUBLE_EQ(p->veil()->height(), 1200);
      EXPECT_EQ(p->veil()->bitmap->straightPixel(0, 0), uint32_t(c.color));
    }
    // A veil left behind would swallow the outside press of the following case, which expects it
    // to get through.
    p->dispose();
  }
}

TEST(MvkPopupText, ContentAndTitleBoxes) {
  PopupFixture f;
  auto p = f.popup();
  auto t =
      p->addText(MvkPopup::CONTENT_TEXT, "Hello", "_Heavitas", 36, 400, 200, 0xFFFFFF, -20, -50);
  ASSERT_TRUE(t);
  // 400 × 200 points at scale 1.5.
  EXPECT_EQ(t->boxWidth(), 600);
  EXPECT_EQ(t->boxHeight(), 300);
  EXPECT_DOUBLE_EQ(t->x, -300);  // centred: the −20 has no effect
  EXPECT_DOUBLE_EQ(t->y, -75);   // 75 pixels above the bottom of the title zone
  EXPECT_EQ(t->parent(), p->containerContent.get());
  EXPECT_EQ(p->txtContent, t);

  auto d = p->addText(MvkPopup::CONTENT_TEXT, "Defaults", "_Station", 20);
  EXPECT_EQ(d->boxWidth(), 600 - 60);  // less 40 points
  EXPECT_EQ(d->boxHeight(), 450 - 120);
  // txtContent follows the latest content text; the earlier one stays in the popup but is no
  // longer reachable through this field.
  EXPECT_EQ(p->txtContent, d);
  // The false near the end switches centring off, so the horizontal offset now counts: -20 × 1.5 =
  // -30, and 10 × 1.5 = 15 down.
  auto left = p->addText(MvkPopup::CONTENT_TEXT, "x", "_Station", 20, 100, 50, 0, -20, 10, "top",
                         "left", false, true);
  EXPECT_DOUBLE_EQ(left->x, -30);
  EXPECT_DOUBLE_EQ(left->y, 15);
  EXPECT_EQ(left->vAlign(), "top");
  EXPECT_EQ(left->hAlign(), "left");
  EXPECT_TRUE(left->isHTML());

  f.screen->x = 12;
  // With no size given the title fills its zone, 600 × 120. Its x also includes the screen's
  // shift: -300 + 4 × 1.5 + 12 = -282.
  auto title = p->addText(MvkPopup::TITLE_TEXT, "Title", "_Heavitas", 30, -1, -1, 0, 4, 2);
  EXPECT_EQ(title->boxWidth(), 600);
  EXPECT_EQ(title->boxHeight(), 120);
  EXPECT_DOUBLE_EQ(title->x, -300 + 6 + 12);
  EXPECT_DOUBLE_EQ(title->y, -225 + 3);
  EXPECT_EQ(title->parent(), p->containerTitle.get());
  EXPECT_EQ(p->txtTitle, title);

  // An unknown kind of text is answered with null, but a wrong alignment word throws. Neither
  // replaces the text recorded last.
  EXPECT_EQ(p->addText("subtitle", "x", "_Heavitas", 20), nullptr);
  EXPECT_THROW(p->addText(MvkPopup::CONTENT_TEXT, "x", "_Heavitas", 20, -1, -1, 0, 0, 0, "centre"),
               std::invalid_argument);
  EXPECT_EQ(p->txtContent, left);
}

TEST(MvkPopupContent, ImagesAndNodes) {
  PopupFixture f;
  auto p = f.popup();
  // An x of 0 means centred, here -100 / 2. Other values are offsets in points, so 10 below
  // becomes 15.
  auto centred = p->addImage(picture(100, 40), 0, 20);
  EXPECT_DOUBLE_EQ(centred->x, -50);
  EXPECT_DOUBLE_EQ(centred->y, 30);
  auto placed = p->addImage(picture(100, 40), 10, 20);
  EXPECT_DOUBLE_EQ(placed->x, 15);
  auto node = Node::create();
  // The false puts the node on the popup itself instead of in containerContent. Index 1 is just
  // above the veil.
  p->addDisplayObject(node, 0, 0, false, 1);
  EXPECT_EQ(p->getChildAt(1), node);
  auto inContent = BitmapNode::create(picture(10, 10));
  p->addDisplayObject(inContent, 0, 0);
  EXPECT_EQ(inContent->parent(), p->containerContent.get());
  EXPECT_DOUBLE_EQ(inContent->x, -5);
}

TEST(MvkPopupButtons, PositionsFollowTheTable) {
  PopupFixture f;
  auto p = f.popup();
  struct Case {
    std::string_view position;
    double x, y;
  };
  // Background 600 × 450 at scale 1.5; the button 120 × 60.
  double bottom = 225 - 60 - 45;
  const Case cases[] = {
      {MvkPopup::BOTTOM_CENTER, -60, bottom},
      {MvkPopup::BOTTOM_LEFT, -300 + 15, bottom},
      {MvkPopup::BOTTOM_RIGHT, 300 - 120 - 15, bottom},
      {MvkPopup::TOP_RIGHT, 300 - 120 - 15, -225 + 15},
      {MvkPopup::NONE, 7, bottom},
  };
  for (auto& c : cases) {
    auto b = f.button();
    // A starting x that no position in the table produces, so the NONE case proves that x is kept
    // while y is still set.
    b->x = 7;
    p->addButton(
        b, [] {}, c.position);
    EXPECT_DOUBLE_EQ(b->x, c.x) << c.position;
    EXPECT_DOUBLE_EQ(b->y, c.y) << c.position;
    EXPECT_EQ(p->getChildAt(p->numChildren() - 1), b);
  }
  EXPECT_EQ(p->buttons().size(), 5u);
  // The end-of-game popup moves a button again with a wider gutter.
  auto b = p->buttons()[1];
  // A gutter of 15 points replaces the usual 10: 15 × 1.5 = 22.5 pixels from the left edge.
  p->positionButton(*b, MvkPopup::BOTTOM_LEFT, 15);
  EXPECT_DOUBLE_EQ(b->x, -300 + 22.5);
  // The close cross sits 10 points inside the background's top right corner.
  auto cross = p->buttons()[3];
  Point corner = cross->localToGlobal({cross->width(), 0});
  Point bgCorner = p->popupBG()->localToGlobal({600, 0});
  EXPECT_DOUBLE_EQ(bgCorner.x - corner.x, 15);
  EXPECT_DOUBLE_EQ(corner.y - bgCorner.y, 15);
}

TEST(MvkPopupButtons, TheCallbackRunsBeforeTheClose) {
  PopupFixture f;
  auto p = f.popup();
  std::vector<std::string> log;
  auto ok = f.button();
  // After a callback without parameters, the last argument is a sound name, stored in the button's
  // data. After one that takes a std::any, as below, it is the value handed to the callback.
  p->addButton(
      ok, [&] { log.push_back(p->disposed() ? "callback after" : "callback before"); },
      MvkPopup::BOTTOM_CENTER, true, "sndClick");
  EXPECT_EQ(std::any_cast<std::string>(ok->data->at("sound")), "sndClick");
  auto param = f.button();
  p->addButton(
      param, [&](const std::any& v) { log.push_back("param " + std::any_cast<std::string>(v)); },
      MvkPopup::BOTTOM_LEFT, false, std::string("item3"));

  // This button goes first because it leaves the popup open. The other one closes it and strips
  // its buttons.
  f.click(*param);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "param item3");
  EXPECT_FALSE(p->disposed());
  f.click(*ok);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], "callback before");
  EXPECT_TRUE(p->disposed());
  EXPECT_EQ(p->parent(), nullptr);
  EXPECT_FALSE(ok->data.has_value());
}

namespace {

// A subclass that counts how often it is disposed, as a game popup would
// release its own references first.
class CountingPopup : public MvkPopup {
 public:
  using MvkPopup::MvkPopup;
  // Counts before handing over, because the base class ignores a repeated call and would hide it.
  // A call made from the base destructor wouldn't reach this override.
  void dispose() override {
    ++disposals;
    MvkPopup::dispose();
  }
  int disposals = 0;
};

}  // namespace

TEST(MvkPopupButtons, ACallbackThatDisposesThePopupDoesNotDisposeItTwice) {
  PopupFixture f;
  auto p = std::make_shared<CountingPopup>(picture(600, 450), 80, -1, -1, true, DIM);
  std::weak_ptr<CountingPopup> weak = p;
  f.screen->addChild(p);
  auto b = f.button();
  // Points into the popup, so the callback copies the count to seen before it drops its reference.
  int* count = &p->disposals;
  int seen = 0;
  // The true asks for a close after the callback, which by then has already disposed of the popup
  // and released it.
  p->addButton(
      b,
      [&] {
        p->dispose();
        seen = *count;
        p.reset();  // the owner lets go: the screen held the last other reference
      },
      MvkPopup::BOTTOM_CENTER, true);
  f.click(*b);
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(weak.expired());  // and nothing touched it afterwards (ASan watches)

  // Kept by its owner: still disposed exactly once.
  auto kept = std::make_shared<CountingPopup>(picture(600, 450), 80, -1, -1, true, DIM);
  f.screen->addChild(kept);
  auto close = f.button();
  kept->addButton(
      close, [&] { kept->dispose(); }, MvkPopup::BOTTOM_CENTER, true);
  f.click(*close);
  EXPECT_EQ(kept->disposals, 1);
}

TEST(MvkPopupLifecycle, TheBackKeyClosesOnlyWhenAsked) {
  PopupFixture f;
  auto keep = f.popup(DIM, false);
  auto closing = f.popup(DIM, true);
  // A key other than back must leave even the closing popup alone.
  f.stage->keyDown(65);
  EXPECT_FALSE(closing->disposed());
  f.stage->keyDown(KEY_BACK);
  EXPECT_TRUE(closing->disposed());
  EXPECT_FALSE(keep->disposed());
  EXPECT_EQ(keep->parent(), f.screen.get());
  keep->dispose();
  // With both popups gone, the stage must have no key listener left from either of them.
  EXPECT_FALSE(f.stage->hasListener(EventType::KeyDown));
}

TEST(MvkPopupLifecycle, DisposeFreesEverythingOnce) {
  PopupFixture f;
  auto p = f.popup();
  auto text = p->addText(MvkPopup::CONTENT_TEXT, "Bye", "_Heavitas", 20, 200, 100);
  // A second content text takes over txtContent, so this checks that the first is freed as well.
  // The extra text below comes in through addDisplayObject and must be freed too.
  auto other = p->addText(MvkPopup::CONTENT_TEXT, "More", "_Heavitas", 20, 200, 100);
  auto title = p->addText(MvkPopup::TITLE_TEXT, "T", "_Heavitas", 20);
  auto b = f.button();
  p->addButton(
      b, [] {}, MvkPopup::BOTTOM_CENTER);
  auto extra = MvkText::create(0, 0, "x", "_Heavitas", 20);
  p->addDisplayObject(extra, 0, 0, true, 0);
  p->dispose();
  for (auto& t : {text, other, title, extra}) EXPECT_EQ(t->bitmap(), nullptr);
  EXPECT_FALSE(b->data.has_value());
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_FALSE(b->hasListener(EventType::Click));
  EXPECT_EQ(p->numChildren(), 0);
  EXPECT_EQ(p->popupBG()->parent(), nullptr);
  EXPECT_EQ(p->parent(), nullptr);
  EXPECT_EQ(p->txtContent, nullptr);
  p->dispose();  // a second time: nothing left to do
  EXPECT_TRUE(p->disposed());
}

TEST(MvkPopupLifecycle, APopupDroppedWithoutDisposeLeavesNoHandlers) {
  PopupFixture f;
  auto b = f.button();
  {
    // The popup is never given a parent, so leaving this block drops its last reference, provided
    // its handlers don't hold one. The button and the stage outlive it.
    auto p = MvkPopup::create(picture(600, 450), 80, -1, -1, true, DIM, true);
    p->addButton(
        b, [] {}, MvkPopup::BOTTOM_CENTER, true);
  }
  EXPECT_FALSE(b->hasListener(EventType::Click));
  EXPECT_FALSE(f.stage->hasListener(EventType::KeyDown));
  // A handler left on the stage would run here on a destroyed popup.
  f.stage->keyDown(KEY_BACK);
}
