// Our art against the places the code gives it, at 480 × 800 and 1080 × 1920:
// the score's bar and the level's coin counter lie on their plates, the
// popups' plates have no edge behind the lines of text near their top, the
// three gifts stand centred in their popup, and the second tutorial bubble
// stays on the board's panel.
#include <gtest/gtest.h>

#include <cmath>

#include "game/ArtCatalogue.h"
#include "game/hud/DailyRewardPopup.h"
#include "game/screens/GameScreen.h"
#include "game/screens/TitleScreen.h"
#include "game/tilemap/GameMap.h"
#include "mavik/utils/MvkArt.h"
#include "support/GameWorld.h"
#include "support/HubFixture.h"
#include "support/Ink.h"
#include "support/ScaleGuard.h"

namespace {

const std::pair<int, int> SIZES[] = {{480, 800}, {1080, 1920}};

std::string sizeName(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// The first node of that name under root, depth first.
Node* findIn(Node& root, const std::string& name) {
  for (auto& c : root.children()) {
    if (c->name == name) return c.get();
    if (Node* n = findIn(*c, name)) return n;
  }
  return nullptr;
}

// On the stage; empty when there is no such node.
Rect boundsOf(Node& root, const std::string& name) {
  Node* n = findIn(root, name);
  return n ? n->boundsIn(nullptr) : Rect{};
}

// Half a pixel of rounding either way.
void expectInside(const Rect& inner, const Rect& outer, const std::string& what) {
  ASSERT_FALSE(inner.empty()) << what;
  EXPECT_GE(inner.x, outer.x - 0.5) << what;
  EXPECT_GE(inner.y, outer.y - 0.5) << what;
  EXPECT_LE(inner.right(), outer.right() + 0.5) << what;
  EXPECT_LE(inner.bottom(), outer.bottom() + 0.5) << what;
}

TEST(ArtFit, TheScoreBarAndTheLevelsCoinsLieOnTheirPlatesClearOfTheEndPopup) {
  for (auto [w, h] : SIZES) {
    GameWorld world(w, h);
    auto screen = std::make_shared<GameScreen>(false, 3, world.row(3));
    MvkCore::switchToScreen(screen);
    world.headless.harness->frames(1);
    std::string at = sizeName(w, h);
    Node& stage = world.headless.stage();
    expectInside(boundsOf(stage, "objectiveBar"), boundsOf(stage, "bgScore"), "bar, " + at);
    Rect plate = boundsOf(stage, "bgLevel");
    // The counter's number is right-aligned in a wide box: its coin and its
    // box's height must lie on the plate.
    expectInside(boundsOf(stage, "icoCoin"), plate, "coin, " + at);
    Rect counter = boundsOf(stage, "DisplayCoins");
    EXPECT_GE(counter.y, plate.y - 0.5) << at;
    EXPECT_LE(counter.bottom(), plate.bottom() + 0.5) << at;
    // A won game raises the score plate over the end-of-game popup, centred
    // on the stage: the plate must end above the popup's top.
    auto popup = MvkArt::getBmpAtFrame(ArtCatalogue::PopupEndGameGraph, 1);
    double popupTop = (h - popup->height()) / 2.0;
    EXPECT_LT(boundsOf(stage, "bgScore").bottom(), popupTop - 4 * MvkCore::scale) << at;
  }
}

// Texts of the popups start from 20 points below a plate's top (the pause
// heading, the thanks, the loss headline, the rules); a band drawn there
// would cut through them. Down each plate, every row of its body must blend
// into the next: no step of more than 3 levels of 255 in any channel.
TEST(ArtFit, PopupPlatesHaveNoEdgeWhereTheirTextsBegin) {
  for (double scale : {1.0, 2.25}) {
    ScaleGuard guard(scale);
    for (const auto* art : {&ArtCatalogue::PopupGraph, &ArtCatalogue::PopupEndGameGraph,
                            &ArtCatalogue::PopupSmallGraph}) {
      auto bmp = MvkArt::getBmpAtFrame(*art, 1);
      ASSERT_TRUE(bmp);
      int top = int(18 * scale), bottom = int(90 * scale);
      for (double across : {0.3, 0.5, 0.7}) {
        int x = int(bmp->width() * across);
        for (int y = top; y < bottom; ++y) {
          uint32_t a = bmp->straightPixel(x, y), b = bmp->straightPixel(x, y + 1);
          for (int shift : {16, 8, 0}) {
            int step = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
            ASSERT_LE(step, 3) << art->name() << " at scale " << scale << ", x " << x << ", y "
                               << y / scale << " points";
          }
        }
      }
    }
  }
}

TEST(ArtFit, TheThreeGiftsStandCentredInTheirPopup) {
  for (auto [w, h] : SIZES) {
    HubFixture hub(w, h);
    auto title = hub.openTitle();
    auto popup = std::make_shared<DailyRewardPopup>(title->coins());
    title->addChild(popup);
    hub.harness->frames(1);
    std::string at = sizeName(w, h);
    Rect plate = popup->popupBG()->boundsIn(nullptr);
    Rect first = boundsOf(*popup, "gift0"), middle = boundsOf(*popup, "gift1"),
         last = boundsOf(*popup, "gift2");
    EXPECT_NEAR(middle.x + middle.width / 2, plate.x + plate.width / 2, 1) << at;
    EXPECT_NEAR(first.x - plate.x, plate.right() - last.right(), 1) << at;
    // Each gift is drawn in the middle of its picture, so the row you see is centred too.
    auto picture = MvkArt::getBmpNamedAtFrame("IconGift0", 1, 1.8, true);
    Ink ink = Ink::of(*picture);
    EXPECT_NEAR((ink.left + ink.right + 1) / 2.0, picture->width() / 2.0, 1) << at;
  }
}

TEST(ArtFit, TheSecondTutorialBubbleStaysOnTheBoardsPanel) {
  for (auto [w, h] : SIZES) {
    GameWorld world(w, h);
    auto screen = std::make_shared<GameScreen>(true, 0, world.row(0));
    MvkCore::switchToScreen(screen);
    GameMap& board = *screen->gameMap();
    board.pressTile(board.getTile(2, 1));
    board.dragTile(board.getTile(2, 2));
    world.wait(GameMap::MOVE_TIME + 0.05);
    ASSERT_EQ(board.tutoStep, 2);
    std::string at = sizeName(w, h);
    auto bubble = board.getChildByName("TutoBubble");
    ASSERT_TRUE(bubble) << at;
    Rect plate = boundsOf(*bubble, "plate");
    expectInside(plate, boundsOf(world.headless.stage(), "bgGameMap"), "bubble, " + at);
  }
}

}  // namespace
