// ONDRIX_GALLERY=<folder> writes screenshots of the heads-up pieces there,
// at 480 × 800 and 1080 × 1920, in English and French, for review: the
// coin counter and its fly-in, the thanks popup, the notice and the
// tutorial bubbles, the simulated advertisement.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/Locale.h"
#include "game/Registry.h"
#include "game/hud/DisplayCoins.h"
#include "game/hud/OkPopup.h"
#include "game/hud/SmallMessage.h"
#include "game/hud/TutoBubble.h"
#include "mavik/core/MvkScreen.h"
#include "mavik/meta/MvkAdOverlay.h"
#include "mavik/utils/MvkArt.h"
#include "support/Headless.h"

namespace {

// A stage dressed for one picture: a player with 1250 coins, the landscape behind, and a centred
// screen to put pieces on. It sets the global language and player, so one Look has to end before
// the next begins; the blocks in the test see to that.
struct Look : Headless {
  Look(int w, int h, int lang) : Headless(w, h) {
    Locale::lang = lang;
    Registry::player = std::make_shared<Player>();
    Registry::player->totalCoins = 1250;
    auto bg = BitmapNode::create(MvkArt::getBmpNamedAtFrame("BGLandscape", 1));
    // One pixel wider than the stage, so that rounding leaves no gap at the edge. Copying scaleX
    // to scaleY then keeps the picture's proportions.
    bg->setWidth(w + 1);
    bg->scaleY = bg->scaleX;
    core->addChildAt(bg, 0);
    screen = std::make_shared<MvkScreen>();
    MvkCore::switchToScreen(screen);
    // Centres the 480 × 800 layout on the stage. At 1080 × 1920 with a scale of 2.25 it fills the
    // width, so x is 0, and y is (1920 - 1800) / 2 = 60.
    screen->x = (w - 480 * MvkCore::scale) / 2;
    screen->y = (h - 800 * MvkCore::scale) / 2;
  }
  // Puts the globals back before the Headless base is destroyed, so that the next Look or test
  // does not inherit this one's player or language.
  ~Look() {
    MvkCore::shutdown();
    Registry::resetForTests();
    Locale::lang = -1;
  }
  // Takes x and y in layout units and scales them, so one set of positions serves both sizes: 270
  // becomes 540 at a scale of 2. It returns the node for further use.
  template <class N>
  std::shared_ptr<N> put(std::shared_ptr<N> n, double x, double y) {
    n->x = x * MvkCore::scale, n->y = y * MvkCore::scale;
    screen->addChild(n);
    return n;
  }
  // Runs one frame first, so the latest changes are drawn and time moves on a little with each
  // shot. ONDRIX_GALLERY must be set, which the test checks before it starts. A failed ASSERT
  // leaves this method alone, and the caller goes on to its next shot. A typical file is
  // hud-coins-rest-480-en.png.
  void shot(const std::string& name) {
    app->frame();
    std::string lang = Locale::lang ? "fr" : "en";
    auto px = app->screenshot();
    ASSERT_TRUE(px);
    EXPECT_TRUE(px->writePng(std::string(std::getenv("ONDRIX_GALLERY")) + "/hud-" + name + "-" +
                             std::to_string(px->width()) + "-" + lang + ".png"));
  }
  std::shared_ptr<MvkScreen> screen;
};

const std::pair<int, int> SIZES[] = {{480, 800}, {1080, 1920}};

}  // namespace

TEST(HudLooks, SheetsOnRequest) {
  if (!std::getenv("ONDRIX_GALLERY")) GTEST_SKIP() << "set ONDRIX_GALLERY to write the shots";
  for (auto [w, h] : SIZES)
    for (int lang : {0, 1}) {
      {
        // The game screen's counter and the end-of-game amount flying into it.
        Look l(w, h, lang);
        auto total = l.put(DisplayCoins::create(1250, 1.25, 22, 0xFFFFFF, 150, 40, "", 3), 270, 92);
        auto title = l.put(DisplayCoins::create(1250, 1.5, 32, 0xFFFFFF, 150, 40, "", 4), 300, 10);
        auto won = l.put(DisplayCoins::create(10, 1.5, 48, 0xFFFFFF, 0, 0, "+", 4), 180, 430);
        l.shot("coins-rest");
        // The target is handed over in global coordinates, because the flying amount and the
        // counter are separate nodes with their own origins.
        won->launchAddCoinFX(10, total->localToGlobal(total->getPointCoins()), total,
                             total->txtTotalCoins());
        // The test raises the profile's total itself, to 1260, in step with the 10 coins in
        // flight.
        Registry::player->totalCoins += 10;
        // The steps add up from the launch: the burst after 12 frames, the flight 30 frames later,
        // the bounce 0.35 s after that. Changing one wait shifts all the later pictures.
        l.harness->frames(12);
        l.shot("coins-burst");
        l.harness->frames(30);
        l.shot("coins-flight");
        l.harness->wait(0.35);
        l.shot("coins-bounce");
        l.harness->wait(1);
        l.shot("coins-done");
      }
      {
        Look l(w, h, lang);
        for (auto* text : {&Locale::DOUBLE_REWARD}) {
          auto p = OkPopup::create(Locale::REWARD_WATCHED[lang], (*text)[lang]);
          l.screen->addChild(p);
        }
        l.shot("okpopup");
        // A press without a release, so the button keeps its pressed look for the next shot; a
        // full tap would close the popup. The point is given inside the button and then turned
        // into stage coordinates.
        l.harness->press(
            l.harness->find("btnOK")->localToGlobal({90 * MvkCore::scale, 40 * MvkCore::scale}));
        l.shot("okpopup-pressed");
      }
      {
        Look l(w, h, lang);
        auto m = l.put(SmallMessage::create(), 90, 40);
        l.put(TutoBubble::create(Locale::TUTO_1_MAKE_3[lang], TutoBubble::SMALL,
                                 TutoBubble::TOP_RIGHT_BOTTOM_RIGHT),
              40, 180);
        l.put(TutoBubble::create(Locale::TUTO_2_MOVE_8[lang], TutoBubble::SMALL,
                                 TutoBubble::BOTTOM_CENTER_BOTTOM_LEFT),
              100, 300);
        l.put(TutoBubble::create(Locale::TUTO_4_MAKE_10[lang], TutoBubble::SMALL,
                                 TutoBubble::BOTTOM_LEFT_BOTTOM_RIGHT),
              100, 420);
        l.put(TutoBubble::create(Locale::TUTO_3_DISPLAY_REST[lang], TutoBubble::BIG,
                                 TutoBubble::NONE),
              60, 540);
        l.put(TutoBubble::create(Locale::TUTO_6_BOOM[lang], TutoBubble::BIG, TutoBubble::NONE), 60,
              670);
        // One wait serves the message and all five bubbles, which share a single picture.
        l.harness->wait(1.3);
        l.shot("bubbles");
      }
      {
        Look l(w, h, lang);
        // Goes on the stage and not on the centred screen, and takes the unscaled width and
        // height, because it has to cover the whole surface.
        l.stage().addChild(std::make_shared<MvkAdOverlay>(w, h, "_Heavitas", nullptr));
        l.harness->wait(2);
        l.shot("ad");
      }
    }
}
