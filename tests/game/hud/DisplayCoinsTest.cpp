/*
 * Checks the coin counter on its own, its layout and the way one counter pays into another. A
 * payout starts at a source counter, whose burst of fifty coins flies to a destination counter;
 * after 0.6 s the destination bounces in ten moves of 0.07 s and writes a new count at each. The
 * count starts from the profile's total at the launch, so the effect must be started before the
 * gain is added to the profile. The source owns the run: disposing it stops the count and puts the
 * destination back in place. The tests step the frame clock by hand to look between two moves.
 */
#include "game/hud/DisplayCoins.h"

#include <gtest/gtest.h>

#include "game/Registry.h"
#include "mavik/core/MvkScreen.h"
#include "mavik/fx/MvkEmitter.h"
#include "mavik/text/MvkString.h"
#include "mavik/text/MvkText.h"
#include "platform/tween/Tweens.h"
#include "support/Headless.h"
#include "support/ScaleGuard.h"

namespace {

// A screen with the player's total (top) and an amount being handed out.
struct Payout : Headless {
  explicit Payout(int total = 250, int w = 480, int h = 800) : Headless(w, h) {
    Registry::player = std::make_shared<Player>();
    Registry::player->totalCoins = total;
    screen = std::make_shared<MvkScreen>();
    MvkCore::switchToScreen(screen);
    // Positions are in design points and must be multiplied by the scale, which follows from the
    // window's size given to Headless.
    double s = MvkCore::scale;
    dest = DisplayCoins::create(total, 1.25, 22, 0xFFFFFF, 150, 40, "", 3);
    dest->x = 300 * s, dest->y = 90 * s;
    screen->addChild(dest);
    app->frame();
  }
  ~Payout() {
    MvkCore::shutdown();
    Registry::resetForTests();
  }
  std::shared_ptr<DisplayCoins> amount(int coins) {
    auto a = DisplayCoins::create(coins, 1.5, 48, 0xFFFFFF, 0, 0, "+", 4);
    a->x = 160 * MvkCore::scale, a->y = 400 * MvkCore::scale;
    screen->addChild(a);
    return a;
  }
  // Starts the payout as the callers do: the effect, then the profile.
  void pay(DisplayCoins& from, int gained) {
    // The target is the middle of the destination's coin icon, in stage coordinates, because
    // source and destination have different origins.
    Point icon = dest->localToGlobal(dest->getPointCoins());
    from.launchAddCoinFX(gained, icon, dest, dest->txtTotalCoins());
    // Added last because the count starts from the total found at the launch: 250 with a gain of
    // 10 counts from 251 to 260. Added first, it would run ten too high.
    Registry::player->totalCoins += gained;
  }
  // The counts the destination shows at the end of each bounce move.
  std::vector<std::string> counts() {
    std::vector<std::string> shown;
    // Lets the flight pass. The clock is then moved by exactly one move at a time, so each sample
    // falls on the end of a move, just after its count is written.
    harness->wait(0.6);
    for (int k = 0; k < 10; ++k) {
      FrameClock::main().advance(0.07);
      shown.push_back(*dest->txtTotalCoins()->text());
    }
    return shown;
  }
  std::shared_ptr<MvkScreen> screen;
  std::shared_ptr<DisplayCoins> dest;
};

// Coins still on the stage. One that has arrived stays in its emitter's list but loses its parent,
// so the size of the list would not tell.
int flying(const DisplayCoins& c) {
  int n = 0;
  for (auto& e : c.emitters())
    for (auto& p : e->particles()) n += p->parent() != nullptr;
  return n;
}

}  // namespace

TEST(DisplayCoins, ShowsTheCountGroupedWithThePrefixOnlyAtFirst) {
  ScaleGuard scale(1);
  struct Case {
    int coins;
    std::string prefix, shown;
  };
  for (const Case& c : {Case{1000, "", "1,000"}, Case{100, "", "100"}, Case{10, "+", "+10"},
                        Case{1234567, "", "1,234,567"}}) {
    auto d = DisplayCoins::create(c.coins, 1.5, 48, 0xFFFFFF, 0, 0, c.prefix);
    EXPECT_EQ(d->txtTotalCoins()->text(), c.shown);
    EXPECT_EQ(d->txtTotalCoins()->name, "txtCoins");
    EXPECT_EQ(d->nbCoins(), c.coins);
  }
  auto d = DisplayCoins::create(10, 1.5, 48, 0xFFFFFF, 0, 0, "+");
  double before = d->getPointCoins().x;
  d->setNbCoins(2500);
  EXPECT_EQ(d->nbCoins(), 2500);
  EXPECT_EQ(d->txtTotalCoins()->text(), "2,500");  // no prefix once written
  EXPECT_GT(d->getPointCoins().x, before);         // the icon moved after the wider number
}

TEST(DisplayCoins, TheIconSitsFiveAfterTheTextCentredOnIt) {
  for (double s : {1.0, 2.25}) {
    ScaleGuard scale(s);
    auto d = DisplayCoins::create(1250, 1.5, 32, 0xFFFFFF, 150, 40, "", 4);
    auto& text = *d->txtTotalCoins();
    // Box sizes are cut to whole pixels: at scale 2.25 the width of 150 gives 337.5, so 337, and
    // the height of 50 gives 112.
    EXPECT_EQ(text.boxWidth(), int(150 * s));
    EXPECT_EQ(text.boxHeight(), int(50 * s));
    EXPECT_EQ(text.hAlign(), "right");
    ASSERT_EQ(text.glows().size(), 1u);
    EXPECT_DOUBLE_EQ(text.glows()[0].blurX, 4 * s);
    Node& icon = *d->strip()->getChildAt(1);
    EXPECT_NEAR(icon.x, text.width() + 5 * s, 1e-9);
    EXPECT_NEAR(icon.y + icon.height() / 2, text.height() / 2, 1);
    Point c = d->getPointCoins();
    EXPECT_NEAR(c.x, icon.x + icon.width() / 2, 1e-9);
    EXPECT_NEAR(icon.width(), 42 * s, 1);
  }
}

TEST(DisplayCoins, TheDestinationCountsUpInNineStepsThenShowsTheTotal) {
  struct Case {
    int gained;
    std::vector<std::string> shown;
  };
  // The step is the gain divided by nine in whole numbers, and the tenth move writes the exact
  // total. A gain of 15 steps by 1 up to 259 and then jumps to 265; a gain of 5 steps by 0, so the
  // count stands at 250 until the end.
  const Case cases[] = {
      {10, {"251", "252", "253", "254", "255", "256", "257", "258", "259", "260"}},
      {15, {"251", "252", "253", "254", "255", "256", "257", "258", "259", "265"}},
      {20, {"252", "254", "256", "258", "260", "262", "264", "266", "268", "270"}},
      {5, {"250", "250", "250", "250", "250", "250", "250", "250", "250", "255"}},
  };
  for (const Case& c : cases) {
    Payout p;
    auto a = p.amount(c.gained);
    p.pay(*a, c.gained);
    double restY = p.dest->y;
    EXPECT_EQ(p.counts(), c.shown) << c.gained;
    EXPECT_NEAR(p.dest->y, restY, 1e-9);  // the bounce ends where it began
    // The amount's own counter keeps its "+N".
    EXPECT_EQ(a->txtTotalCoins()->text(), "+" + std::to_string(c.gained));
  }
}

TEST(DisplayCoins, TheDestinationBouncesEightPointsDownAndBack) {
  // This size gives a scale of 2.25, so the eight points are 18 pixels. Down and up take one move
  // each, and ten moves make five full bounces.
  Payout p(250, 1080, 1920);
  auto a = p.amount(10);
  double rest = p.dest->y;
  p.pay(*a, 10);
  p.harness->wait(0.6);
  EXPECT_NEAR(p.dest->y, rest, 1e-9);
  FrameClock::main().advance(0.07);
  EXPECT_NEAR(p.dest->y, rest + 8 * 2.25, 1e-6);
  FrameClock::main().advance(0.07);
  EXPECT_NEAR(p.dest->y, rest, 1e-6);
}

TEST(DisplayCoins, FiftyCoinsFlyToTheDestinationAndAreRemovedThere) {
  for (int gained : {1, 10, 500}) {
    Payout p;
    auto a = p.amount(gained);
    p.pay(*a, gained);
    p.app->frame();
    // The number of coins is fixed and does not follow the amount: a gain of 1 sends fifty as
    // well.
    EXPECT_EQ(flying(*a), 50) << gained;
    Point dest = p.dest->localToGlobal(p.dest->getPointCoins());
    p.harness->wait(35.0 / 60 + 0.5);
    // Each coin that has arrived is gone; none strays far from the destination.
    for (auto& e : a->emitters())
      for (auto& c : e->particles()) {
        if (!c->parent()) continue;
        Point at = c->parent()->localToGlobal({c->x, c->y});
        EXPECT_NEAR(at.x, dest.x, 40);
        EXPECT_NEAR(at.y, dest.y, 40);
      }
    p.harness->wait(0.1);
    EXPECT_EQ(flying(*a), 0) << gained;
  }
}

TEST(DisplayCoins, EachFlyInStartsFromTheProfilesTotalThen) {
  Payout p(250);
  auto a = p.amount(10);
  p.pay(*a, 10);
  p.harness->wait(1.5);
  EXPECT_EQ(p.dest->txtTotalCoins()->text(), "260");
  // The profile now holds 260, so the second run counts from there and not from the 250 the
  // counter was created with.
  p.pay(*a, 10);  // the doubled reward, from the same counter
  p.harness->wait(1.5);
  EXPECT_EQ(p.dest->txtTotalCoins()->text(), "270");
  EXPECT_EQ(Registry::player->totalCoins, 270);
}

TEST(DisplayCoins, DisposingTheSourceMidFlightStopsTheCountAndPutsTheCounterBack) {
  Payout p(250);
  auto a = p.amount(10);
  double rest = p.dest->y;
  p.pay(*a, 10);
  p.harness->wait(0.6);
  // That is 0.24 s: three moves end at 0.21 s, and the fourth is cut 0.03 s in, with the counter
  // away from its place.
  FrameClock::main().advance(0.07 * 3 + 0.03);  // three steps done, mid-move
  EXPECT_EQ(p.dest->txtTotalCoins()->text(), "253");
  a->dispose();
  a->removeFromParent();
  p.harness->wait(2);
  EXPECT_EQ(p.dest->txtTotalCoins()->text(), "253");
  EXPECT_NEAR(p.dest->y, rest, 1e-9);
  EXPECT_FALSE(Tweens::isTweening(p.dest.get()));
  // The profile holds the new total; writing it shows it.
  p.dest->setNbCoins(Registry::player->totalCoins);
  EXPECT_EQ(p.dest->txtTotalCoins()->text(), "260");
}

TEST(DisplayCoins, ADisposedScreenLeavesNothingRunning) {
  // Held by pointer so that the screen and the counters can be released one by one while the
  // harness goes on running frames.
  auto* p = new Payout(250);
  auto a = p->amount(10);
  p->pay(*a, 10);
  p->harness->wait(0.3);
  // Weak pointers see the counters without keeping them alive. Once the strong ones are dropped, a
  // tween or an emitter still holding a counter would show up as not expired.
  std::weak_ptr<DisplayCoins> source = a, dest = p->dest;
  a.reset();
  MvkCore::switchToScreen(std::make_shared<MvkScreen>());
  p->screen.reset();
  p->dest.reset();
  p->harness->wait(3);  // under ASan: no step may touch a freed counter
  EXPECT_TRUE(source.expired());
  EXPECT_TRUE(dest.expired());
  delete p;
}
