// Every text of every language in its real place, at 480 × 800 and
// 1080 × 1920: the title, help and its chooser, the gift (both faces), the
// shop's titles, the end of a game won and lost, pause, exit, the terms,
// the messages, the notifications' request, the share and save notices and
// the tutorial's bubbles. A text must draw every glyph in the game's fonts,
// fit its box (no line cut off, no word run past it), keep its ink on its
// button or on its popup's plate, and leave every other text of its place alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/Languages.h"
#include "game/Locale.h"
#include "game/Registry.h"
#include "game/hud/ConsentPopup.h"
#include "game/hud/DailyRewardPopup.h"
#include "game/hud/DisplayCoins.h"
#include "game/hud/EndGamePopup.h"
#include "game/hud/LanguagePopup.h"
#include "game/hud/OkPopup.h"
#include "game/hud/PausePopup.h"
#include "game/hud/Score.h"
#include "game/hud/SmallMessage.h"
#include "game/hud/TextNotice.h"
#include "game/hud/TutoBubble.h"
#include "game/screens/GameScreen.h"
#include "game/screens/SkinScreen.h"
#include "game/screens/TitleScreen.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "platform/time/WallClock.h"
#include "support/GameWorld.h"
#include "support/Ink.h"

namespace {

struct Placed {
  const MvkText* text;
  Rect ink;
};

template <class T>
T* ancestorOf(const Node& n) {
  for (Node* p = n.parent(); p; p = p->parent())
    if (auto* t = dynamic_cast<T*>(p)) return t;
  return nullptr;
}

// A button's face: the picture of the look it shows, without its label.
Rect faceOf(const MvkButton& b) {
  Node* look = b.shownLayer();
  if (!look || look->children().empty()) return b.boundsIn(nullptr);
  return look->children().front()->boundsIn(nullptr);
}

bool inside(const Rect& a, const Rect& b) {
  return a.x >= b.x - 1 && a.y >= b.y - 1 && a.right() <= b.right() + 1 &&
         a.bottom() <= b.bottom() + 1;
}

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.right() - 1 && b.x < a.right() - 1 && a.y < b.bottom() - 1 && b.y < a.bottom() - 1;
}

void collect(Node& n, std::vector<Placed>& out) {
  if (!n.visible) return;
  if (auto* t = dynamic_cast<MvkText*>(&n); t && t->bitmap() && t->bitmapNode()->stage()) {
    Ink ink = Ink::of(*t->bitmap());
    if (ink.any()) {
      Rect b = t->bitmapNode()->boundsIn(nullptr);
      double k = b.width / t->bitmap()->width();
      out.push_back({t, Rect{b.x + ink.left * k, b.y + ink.top * k, (ink.right - ink.left + 1) * k,
                             (ink.bottom - ink.top + 1) * k}});
    }
  }
  for (auto& c : n.children()) collect(*c, out);
}

bool within(const Node& n, const Node* root) {
  for (const Node* p = &n; p; p = p->parent())
    if (p == root) return true;
  return false;
}

// The texts that share a place must not overlap: those of one popup, or of
// the message or bubble shown over a screen (which covers the screen's own).
const Node* placeOf(const MvkText& t, const Node* shown) {
  if (auto* p = ancestorOf<MvkPopup>(t)) return p;
  return shown && within(t, shown) ? shown : nullptr;
}

// Every shown text under the stage, as the rules above say.
void expectTextsFit(Node& stage, const std::string& where, const Node* shown) {
  std::vector<Placed> all;
  collect(stage, all);
  EXPECT_FALSE(all.empty()) << where;
  for (size_t i = 0; i < all.size(); ++i) {
    const MvkText& t = *all[i].text;
    std::string what = where + ": \"" + t.text().value_or("") + "\"";
    EXPECT_EQ(t.renderer()->missingGlyphs(), 0) << what;
    EXPECT_FALSE(t.renderer()->usedDeviceFonts()) << what;
    if (!t.autoSize()) {
      EXPECT_FALSE(t.renderer()->overflowsWidth()) << what << " runs past its box";
      EXPECT_GE(t.textTop() + t.renderer()->inkTop(), -0.5) << what << " is cut off at the top";
      EXPECT_LE(t.textTop() + t.renderer()->inkBottom(), t.boxHeight() + 0.5)
          << what << " is cut off at the bottom";
    }
    if (auto* b = ancestorOf<MvkButton>(t)) {
      EXPECT_TRUE(inside(all[i].ink, faceOf(*b))) << what << " leaves its button";
    } else if (auto* p = ancestorOf<MvkPopup>(t); p && p->popupBG()) {
      EXPECT_TRUE(inside(all[i].ink, p->popupBG()->boundsIn(nullptr)))
          << what << " leaves its popup";
    }
    for (size_t j = i + 1; j < all.size(); ++j) {
      const Node* place = placeOf(t, shown);
      if (!place || place != placeOf(*all[j].text, shown)) continue;
      EXPECT_FALSE(overlap(all[i].ink, all[j].ink))
          << what << " overlaps \"" << all[j].text->text().value_or("") << "\"";
    }
  }
}

std::shared_ptr<EndGamePopup> endGame(bool won) {
  auto coins = std::make_shared<DisplayCoins>(Registry::player->totalCoins, 1.25, 22, 0xFFFFFF, 150,
                                              40, "", 3);
  auto score = std::make_shared<Score>(true, 120);
  score->setValue(won ? 130 : 37);
  return std::make_shared<EndGamePopup>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, coins, score, false, won);
}

}  // namespace

TEST(TextFit, EveryTextOfEveryLanguageFitsItsPlaceAtBothSizes) {
  for (auto [w, h] : {std::pair{480, 800}, std::pair{1080, 1920}}) {
    for (auto& language : Languages::all()) {
      GameWorld world(w, h, language.number);
      Locale::useLanguage(language.number);
      auto& harness = *world.headless.harness;
      Node& stage = world.headless.stage();
      std::string at =
          std::string(language.code) + " " + std::to_string(w) + "x" + std::to_string(h) + " ";
      auto look = [&](const std::string& what, const NodePtr& extra) {
        if (extra) MvkCore::currentScreen->addChild(extra);
        harness.frames(2);
        expectTextsFit(stage, at + what, extra.get());
        if (extra) extra->removeFromParent();
      };

      auto title = std::make_shared<TitleScreen>(true);
      MvkCore::switchToScreen(title);
      look("title with help", nullptr);
      look("chooser", std::make_shared<LanguagePopup>());
      title->handleExit();
      look("exit", nullptr);
      title->handleExit();
      look("gift", std::make_shared<DailyRewardPopup>(title->coins()));
      world.player().hasRetrievedDailyReward = true;
      world.player().latestUpdateOnDailyReward = static_cast<double>(WallClock::nowMs());
      look("gift taken", std::make_shared<DailyRewardPopup>(title->coins()));
      look("notifications' request",
           OkPopup::create("", Locale::NOTIF_REQ_GIFT[language.number], nullptr, 22));
      look("terms", std::make_shared<ConsentPopup>(nullptr, 18));

      MvkCore::switchToScreen(std::make_shared<SkinScreen>());
      look("shop", nullptr);

      MvkCore::switchToScreen(std::make_shared<GameScreen>(false, 3, world.row(3)));
      look("game", nullptr);
      look("won", endGame(true));
      look("lost", endGame(false));
      look("pause", std::make_shared<PausePopup>(nullptr, nullptr, nullptr));
      look("message", std::make_shared<SmallMessage>());
      int lang = language.number;
      for (auto [title, message] :
           {std::pair{Locale::PICTURE_SAVED[lang], std::string("~/Pictures/Ondrix/ondrix-1.png")},
            std::pair{Locale::PICTURE_NOT_SAVED[lang], std::string("~/Pictures/Ondrix")},
            std::pair{Locale::NO_FOLDER[lang], Locale::NO_FOLDER_FOUND[lang]},
            std::pair{Locale::NOT_SAVED[lang], Locale::DISK_FULL[lang]},
            std::pair{Locale::NOT_SAVED[lang], Locale::READ_ONLY[lang]},
            std::pair{Locale::NOT_SAVED[lang], Locale::DISK_ERROR[lang]}})
        look("notice " + title, std::make_shared<TextNotice>(title, message));
      struct Bubble {
        const LocaleText* text;
        const char* size;
      };
      for (auto b :
           {Bubble{&Locale::TUTO_1_MAKE_3, "small"}, Bubble{&Locale::TUTO_2_MOVE_8, "small"},
            Bubble{&Locale::TUTO_3_DISPLAY_REST, "big"}, Bubble{&Locale::TUTO_4_MAKE_10, "small"},
            Bubble{&Locale::TUTO_5_REMOVE_TILE, "big"}, Bubble{&Locale::TUTO_6_BOOM, "big"}})
        look(std::string("bubble ") + b.size,
             std::make_shared<TutoBubble>((*b.text)[lang], b.size, "none"));
    }
  }
}
