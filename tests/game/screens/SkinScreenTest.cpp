/*
 * Drives the skin shop as a player would, with taps, drags and clock time on a simulated stage,
 * then compares what the screen shows with the profile, the fake store and the recorded analytics.
 * A fixture sets up the shared game state, the test adjusts the profile or the price, opens the
 * shop and acts on it. That state is static, so the fixture puts it back when it goes out of
 * scope, and tests that loop over the three lists build a new fixture where a purchase would spoil
 * the next round.
 */
#include "game/screens/SkinScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "game/Locale.h"
#include "game/Registry.h"
#include "game/Skin.h"
#include "game/hud/DisplayCoins.h"
#include "game/hud/PriceRefusal.h"
#include "game/screens/Screens.h"
#include "mavik/fx/MvkEmitter.h"
#include "mavik/save/MvkSave.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "platform/services/Services.h"
#include "support/FakeKeyValueStore.h"
#include "support/Headless.h"

namespace {

using Kind = SkinScreen::Kind;
using Event5 = std::tuple<int, std::string, double, std::string, std::string>;

// Keeps resource events, in the order they arrive, and drops the rest. An empty list therefore
// means that no resource event was sent, not that analytics was never called.
class RecordingAnalytics : public Analytics {
 public:
  bool initialize(const AnalyticsConfig&) override { return true; }
  void addProgressionEvent(int, const std::string&) override {}
  void addResourceEvent(int flow, const std::string& currency, double amount,
                        const std::string& itemType, const std::string& itemId) override {
    events.emplace_back(flow, currency, amount, itemType, itemId);
  }
  void setRemoteConfigListener(RemoteConfigListener) override {}
  std::vector<Event5> events;
};

// The shop opened over a fresh profile saved in a fake store, with the
// purchase events recorded.
struct Shop : Headless {
  // The base and the members are built before this body runs, so the fake store is already in
  // place when the save object is created and bound. The screen is not opened here, which leaves a
  // test room to change the profile or the price first.
  explicit Shop(int coins = 0, int w = 480, int h = 800) : Headless(w, h) {
    Registry::player = std::make_shared<Player>("player0");
    Registry::player->totalCoins = coins;
    MvkCore::localSave = std::make_shared<MvkSave>();
    MvkCore::localSave->bind("Vessa");
    MvkCore::localSave->registerProfile(Registry::player);
    Locale::lang = 0;
    Skin::colors.clear();
    Services::analytics = analytics;
    // Turns reference points into stage pixels: scale first, then add the screen's offset. At
    // scale 2 with the screen at x = 30, point 100 lands on 230. The current screen is looked up
    // on each call, so the mapping still holds after a change of screen.
    harness->refToStage = [](Point p) {
      Point o;
      if (auto screen = MvkCore::currentScreen) o = {screen->x, screen->y};
      return Point{p.x * MvkCore::scale + o.x, p.y * MvkCore::scale + o.y};
    };
  }
  // Runs before the members are destroyed, so the core shuts down while the fake store still
  // exists. The palettes are not reset here; the constructor clears them for the next test.
  ~Shop() {
    MvkCore::shutdown();
    Services::reset();
    Registry::resetForTests();
    Skin::setINumber(0);
    Skin::iColor = Skin::iTile = 0;
    Locale::lang = -1;
  }
  // Call this before any helper that reads the screen, as the pointer is null until then. It runs
  // one frame so the new screen has had a tick before the first tap.
  Shop& open() {
    Screens::openSkins();
    screen = std::dynamic_pointer_cast<SkinScreen>(MvkCore::currentScreen);
    harness->frames(1);
    return *this;
  }
  Player& p() { return *Registry::player; }
  std::shared_ptr<MvkButton> item(Kind k, int i) { return screen->item(k, i); }
  // The price text is a child of the item's upper layer while the item is for sale, so its absence
  // stands for "owned".
  bool hasPrice(Kind k, int i) {
    return item(k, i)->upLayer()->getChildByName("txtPrice") != nullptr;
  }
  std::string coinsShown() { return *screen->coins()->txtTotalCoins()->text(); }
  static std::string list(Kind k) {
    return k == Kind::Numbers ? "listNumbers" : k == Kind::Colors ? "listColors" : "listTiles";
  }
  bool tap(Kind k, int i) { return harness->tapNode(list(k) + "/item" + std::to_string(i)); }
  // The centre of an item, in reference points.
  Point centre(Kind k, int i) {
    // Measured inside the screen, so the screen's own offset is left out; refToStage adds it back.
    // An item at x = 100, 60 wide, at scale 2 gives (100 + 30) / 2 = 65 points.
    Rect b = item(k, i)->boundsIn(screen.get());
    return {(b.x + b.width / 2) / MvkCore::scale, (b.y + b.height / 2) / MvkCore::scale};
  }

  FakeStoreScope store;
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  std::shared_ptr<SkinScreen> screen;
};

const Kind KINDS[] = {Kind::Numbers, Kind::Colors, Kind::Tiles};

TEST(SkinScreen, OnAFirstStartTheFirstItemOfEachListIsOwnedAndEquipped) {
  Shop shop(0);
  shop.open();
  EXPECT_EQ(shop.screen->itemCount(Kind::Numbers), 9);
  // The fixture emptied the palettes, so this also shows that they were loaded again by the time
  // the list was built.
  EXPECT_EQ(shop.screen->itemCount(Kind::Colors), int(Skin::colors.size()));
  EXPECT_EQ(shop.screen->itemCount(Kind::Colors), 6);
  EXPECT_EQ(shop.screen->itemCount(Kind::Tiles), 4);
  for (Kind k : KINDS) {
    EXPECT_TRUE(shop.item(k, 0)->selected());
    EXPECT_FALSE(shop.hasPrice(k, 0));
    for (int i = 1; i < shop.screen->itemCount(k); ++i) {
      EXPECT_FALSE(shop.item(k, i)->selected()) << int(k) << " " << i;
      auto tag = shop.item(k, i)->upLayer()->getChildByName("txtPrice");
      // Stops the test here, because the next line dereferences the tag.
      ASSERT_TRUE(tag);
      EXPECT_EQ(*tag->text(), "1000");
    }
  }
  EXPECT_EQ(shop.coinsShown(), "0");
  EXPECT_NE(shop.harness->find("skinScreen/btnOK"), nullptr);
}

// The tag's string hole (its dark dot inside the ink border) stands well
// clear of the price and its coin: next to the first digit it read as a
// dot of the price ("·1000").
TEST(SkinScreen, ThePriceTagsHoleStandsClearOfThePrice) {
  Shop shop(0, 1080, 1920);
  shop.open();
  double s = MvkCore::scale;
  Node* layer = shop.item(Kind::Numbers, 1)->upLayer();
  auto* tag = dynamic_cast<BitmapNode*>(layer->getChildByName("bgPrice").get());
  auto* price = dynamic_cast<BitmapNode*>(layer->getChildByName("txtPrice").get());
  ASSERT_TRUE(tag && tag->bitmap && price && price->bitmap);
  // Inside the border (3 points of ink around the 96 x 34 tag, its shadow below).
  std::vector<Point> hole, drawn;
  const Bitmap& t = *tag->bitmap;
  // The limits are in points and scaled to pixels, which skips the dark border that would
  // otherwise pass for the hole. At scale 2, y runs from 10 to 53 and x from 10 to 181.
  for (int y = int(5 * s); y < int(27 * s); ++y)
    for (int x = int(5 * s); x < int(91 * s); ++x) {
      uint32_t c = t.straightPixel(x, y);
      int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
      // Counts a pixel that is nearly opaque and dark in all channels together: 0xFF202020 sums to
      // 96 and counts, 0xFF404040 sums to 192 and does not. Adding the tag's position gives layer
      // coordinates, which the price shares as a child of the same layer.
      if ((c >> 24) > 200 && r + g + b < 150) hole.push_back(Point{tag->x + x, tag->y + y});
    }
  const Bitmap& p = *price->bitmap;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      if ((p.straightPixel(x, y) >> 24) > 128) drawn.push_back(Point{price->x + x, price->y + y});
  // With either set empty, the nearest distance would stay at 1e9 and the final check would pass
  // without measuring anything.
  ASSERT_FALSE(hole.empty()) << "the tag has its hole";
  ASSERT_FALSE(drawn.empty());
  double nearest = 1e9;
  for (Point a : hole)
    for (Point b : drawn) nearest = std::min(nearest, std::hypot(a.x - b.x, a.y - b.y));
  // Back from pixels to points: at scale 2, a gap of 12 pixels is 6 points and passes, while 8
  // pixels is 4 points and fails.
  EXPECT_GE(nearest / s, 5) << "points between the hole and the price";
}

TEST(SkinScreen, ThePriceTagsShowTheRemotePrice) {
  Shop shop(0);
  Registry::PRICE_SKIN_ITEM = 1200;
  shop.open();
  EXPECT_EQ(*shop.item(Kind::Tiles, 2)->upLayer()->getChildByName("txtPrice")->text(), "1200");
}

TEST(SkinScreen, APurchaseCostsThePriceOnTheTagsEvenIfTheRemotePriceChangedSince) {
  Shop shop(1000);
  shop.open();
  // The balance is exactly 1000, so charging the new 1500 would refuse the purchase, and a balance
  // of 0 afterwards proves that 1000 was taken.
  Registry::PRICE_SKIN_ITEM = 1500;  // arrives while the shop is open; the tags say 1000
  ASSERT_TRUE(shop.tap(Kind::Tiles, 1));
  EXPECT_TRUE(shop.p().hasTile1);
  EXPECT_EQ(shop.p().totalCoins, 0);
  // The second event is the coin spending, and its third field is the amount. Should fewer than
  // two events exist, at() throws instead of reading past the end.
  EXPECT_EQ(std::get<2>(shop.analytics->events.at(1)), 1000);
}

TEST(SkinScreen, ExactlyThePriceBuysAndEquipsWithSparkles) {
  for (Kind k : KINDS) {
    // A new shop for each list, since one purchase spends the whole balance.
    Shop shop(1000);
    shop.open();
    // Taken after opening, so saves made while the shop was set up do not count for the tap.
    int flushes = shop.store.store->flushes;
    ASSERT_TRUE(shop.tap(k, 2));
    EXPECT_EQ(shop.p().totalCoins, 0);
    EXPECT_EQ(shop.coinsShown(), "0");
    EXPECT_TRUE(shop.item(k, 2)->selected());
    EXPECT_FALSE(shop.item(k, 0)->selected());
    EXPECT_FALSE(shop.hasPrice(k, 2));
    EXPECT_GT(shop.store.store->flushes, flushes);
    const char* currency = k == Kind::Numbers  ? "skin_number"
                           : k == Kind::Colors ? "skin_color"
                                               : "skin_tile";
    // Comparing whole vectors checks number, order and content at once, so a purchase reported
    // twice would fail.
    EXPECT_EQ(shop.analytics->events,
              (std::vector<Event5>{{1, currency, 1, "SkinBuy", "buy1Skin"},
                                   {2, "coins", 1000, "SkinBuy", "buy1Skin"}}));
    // Looked up before any time passes, because the emitter is gone from the screen two seconds
    // later.
    auto sparkles = std::dynamic_pointer_cast<MvkEmitter>(shop.screen->getChildByName("sparkles"));
    ASSERT_TRUE(sparkles);
    EXPECT_EQ(sparkles->particles().size(), 40u);
    // Above the lists, below the OK button.
    EXPECT_LT(shop.screen->getChildIndex(sparkles.get()),
              shop.screen->getChildIndex(shop.screen->getChildByName("btnOK").get()));
    EXPECT_GT(shop.screen->getChildIndex(sparkles.get()),
              shop.screen->getChildIndex(shop.screen->getChildByName("listTiles").get()));
    shop.harness->wait(2);
    EXPECT_EQ(shop.screen->getChildByName("sparkles"), nullptr);
    // What was saved: the coins, the flag and the equipped index.
    const auto& saved = shop.store.store->onDisk["player0"];
    EXPECT_EQ(saved["totalCoins"], 0);
    // Each list has its own flag, saved key and live index. All three must agree, or the item
    // would be owned but not equipped now or after a restart.
    switch (k) {
      case Kind::Numbers:
        EXPECT_TRUE(shop.p().hasNumber2);
        EXPECT_EQ(saved["skinNumber"], 2);
        EXPECT_EQ(Skin::iNumber(), 2);
        break;
      case Kind::Colors:
        EXPECT_TRUE(shop.p().hasColor2);
        EXPECT_EQ(saved["skinColor"], 2);
        EXPECT_EQ(Skin::iColor, 2);
        break;
      case Kind::Tiles:
        EXPECT_TRUE(shop.p().hasTile2);
        EXPECT_EQ(saved["skinTile"], 2);
        EXPECT_EQ(Skin::iTile, 2);
        break;
    }
  }
}

TEST(SkinScreen, TooFewCoinsShakeThePriceTagRedAndChangeNothing) {
  // One coin short of the price of 1000, the closest balance that must still be refused.
  Shop shop(999);
  shop.open();
  // These raw pointers are used until the end of the test, which relies on a refusal animating the
  // existing nodes and not rebuilding the tag.
  auto tag = SkinScreen::priceTag(*shop.item(Kind::Colors, 3));
  ASSERT_EQ(tag.size(), 4u) << "the plate and the price, on both looks";
  std::vector<double> rest;
  for (Node* n : tag) rest.push_back(n->x);
  int flushes = shop.store.store->flushes;
  ASSERT_TRUE(shop.tap(Kind::Colors, 3));
  shop.harness->wait(PriceRefusal::TIME / 2 + 0.01);
  for (Node* n : tag) {
    EXPECT_LT(n->colorTransform.greenMultiplier, 0.5) << n->name << ": tinted red";
    EXPECT_GT(n->colorTransform.redOffset, 50) << n->name;
  }
  EXPECT_NE(tag[0]->x, rest[0]) << "shaking";
  // Another list's tag stays as it is.
  for (Node* n : SkinScreen::priceTag(*shop.item(Kind::Numbers, 1)))
    EXPECT_TRUE(n->colorTransform.isIdentity());
  // One and a half times the effect's length has now passed. The tag must be back at its exact
  // starting x, or repeated refusals would make it drift.
  shop.harness->wait(PriceRefusal::TIME);
  for (size_t k = 0; k < tag.size(); ++k) {
    EXPECT_TRUE(tag[k]->colorTransform.isIdentity()) << tag[k]->name;
    EXPECT_DOUBLE_EQ(tag[k]->x, rest[k]) << tag[k]->name;
  }
  // A second tap shakes it again.
  ASSERT_TRUE(shop.tap(Kind::Colors, 3));
  shop.harness->wait(PriceRefusal::TIME / 2);
  EXPECT_FALSE(tag[0]->colorTransform.isIdentity());
  shop.harness->wait(PriceRefusal::TIME);
  EXPECT_EQ(shop.p().totalCoins, 999);
  EXPECT_FALSE(shop.p().hasColor3);
  EXPECT_EQ(shop.p().skinColor, 0);
  EXPECT_TRUE(shop.item(Kind::Colors, 0)->selected());
  EXPECT_FALSE(shop.item(Kind::Colors, 3)->selected());
  EXPECT_TRUE(shop.hasPrice(Kind::Colors, 3));
  EXPECT_TRUE(shop.analytics->events.empty());
  EXPECT_EQ(shop.screen->getChildByName("sparkles"), nullptr);
  EXPECT_EQ(shop.store.store->flushes, flushes) << "nothing saved";
}

TEST(SkinScreen, EquippingAnOwnedItemTouchesOnlyItsListAndSaves) {
  Shop shop(0);
  // Set before opening so the list is built with this item owned. With no coins in the profile,
  // the tap below can succeed by equipping but not by buying.
  shop.p().hasNumber2 = true;
  shop.open();
  EXPECT_FALSE(shop.hasPrice(Kind::Numbers, 2));
  int flushes = shop.store.store->flushes;
  ASSERT_TRUE(shop.tap(Kind::Numbers, 2));
  EXPECT_TRUE(shop.item(Kind::Numbers, 2)->selected());
  EXPECT_FALSE(shop.item(Kind::Numbers, 0)->selected());
  EXPECT_EQ(shop.p().skinNumber, 2);
  EXPECT_EQ(Skin::iNumber(), 2);
  EXPECT_TRUE(shop.item(Kind::Colors, 0)->selected());
  EXPECT_TRUE(shop.item(Kind::Tiles, 0)->selected());
  EXPECT_EQ(shop.p().skinColor, 0);
  EXPECT_EQ(shop.p().skinTile, 0);
  // Exactly one save for each tap, where the purchase test accepts any increase.
  EXPECT_EQ(shop.store.store->flushes, flushes + 1);
  // The equipped item tapped again stays equipped, and is saved again.
  ASSERT_TRUE(shop.tap(Kind::Numbers, 2));
  EXPECT_TRUE(shop.item(Kind::Numbers, 2)->selected());
  EXPECT_EQ(shop.p().skinNumber, 2);
  EXPECT_EQ(shop.store.store->flushes, flushes + 2);
  EXPECT_TRUE(shop.analytics->events.empty());
}

TEST(SkinScreen, ADragAcrossAnyListNeverBuysAndAnotherListStillTakesATap) {
  // Enough for five items, so an accidental purchase would go through and show in the balance
  // instead of being refused.
  Shop shop(5000);
  shop.open();
  for (Kind k : KINDS) {
    // From item 1 leftwards by 60 points, released over the next item.
    Point from = shop.centre(k, 1);
    shop.harness->drag(from, {from.x - 60, from.y}, 0.3);
    shop.harness->wait(2);
    EXPECT_FALSE(shop.screen->scroller(k)->isTap());
  }
  EXPECT_EQ(shop.p().totalCoins, 5000);
  EXPECT_TRUE(shop.analytics->events.empty());
  for (Kind k : KINDS) EXPECT_TRUE(shop.item(k, 0)->selected());

  // A flick of the numbers, and at once a tap on a colour: the colour is bought.
  Point from = shop.centre(Kind::Numbers, 2);
  // 150 points in 0.1 seconds is 1500 points a second, against 200 for the drags above. No wait
  // follows, so the list is still gliding when the colour is tapped.
  shop.harness->drag(from, {from.x - 150, from.y}, 0.1);
  EXPECT_TRUE(shop.screen->scroller(Kind::Numbers)->isMoving());
  ASSERT_TRUE(shop.tap(Kind::Colors, 1));
  EXPECT_EQ(shop.p().totalCoins, 4000);
  EXPECT_TRUE(shop.p().hasColor1);
  EXPECT_FALSE(shop.p().hasNumber1 || shop.p().hasNumber2 || shop.p().hasNumber3);
}

TEST(SkinScreen, OkGoesBackToTheTitle) {
  Shop shop(0);
  shop.open();
  ASSERT_TRUE(shop.harness->tapNode("btnOK"));
  ASSERT_TRUE(MvkCore::currentScreen);
  EXPECT_NE(MvkCore::currentScreen->typeName(), "SkinScreen");
  EXPECT_EQ(shop.harness->find("skinScreen"), nullptr);
}

TEST(SkinScreen, ListsSpanTheDeviceAndItemsKeepTheirPlaceOnAWideScreen) {
  Shop shop(0, 1080, 1440);  // wider than the reference: the screen is centred
  shop.open();
  double s = MvkCore::scale;
  ASSERT_GT(shop.screen->x, 0);
  for (Kind k : KINDS) {
    // Measured on the stage and not in the screen, whose x is above 0 here. A band starting at 0
    // therefore reaches left past the centred screen to the device's edge.
    Rect band = shop.harness->find(Shop::list(k))->boundsIn(nullptr);
    EXPECT_NEAR(band.x, 0, 1e-6);
    EXPECT_NEAR(band.width, 1080 + 20 * s, 1);
    EXPECT_NEAR(band.height, 130 * s, 1);
    Rect first = shop.item(k, 0)->boundsIn(nullptr);
    // The first item sits 50 points from the device's edge, whatever the screen's offset: at scale
    // 2 that would be 100 pixels, give or take one.
    EXPECT_NEAR(first.x, 50 * s, 1);
  }
}

}  // namespace
