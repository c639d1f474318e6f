// Where a shared picture went, read whole at every size and in both
// languages, even for a long folder, and clear of the end-of-game popup's
// texts.
#include "game/hud/ShareNotice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "game/hud/EndGamePopup.h"
#include "game/hud/Score.h"
#include "game/screens/GameScreen.h"
#include "mavik/text/MvkText.h"
#include "platform/services/Services.h"
#include "support/GameWorld.h"

namespace {

// The share sheet of the desktop, without the file: it answers what it is told.
struct FakeShare : Share {
  // Set by the test before the picture is shared. The arguments of share are ignored, so nothing
  // is written to disk.
  ShareOutcome outcome;
  ShareOutcome share(const std::string&, const Bitmap&) override { return outcome; }
};

// Points HOME at a made-up folder for one test and puts it back at the end, even when an ASSERT
// returns early. The old value is copied into a string, because setenv can invalidate what getenv
// returned. An empty optional means HOME was not set at all, and then it is unset again.
struct HomeGuard {
  std::optional<std::string> saved;
  explicit HomeGuard(const std::string& home) {
    if (const char* h = std::getenv("HOME")) saved = h;
    setenv("HOME", home.c_str(), 1);
  }
  ~HomeGuard() {
    if (saved)
      setenv("HOME", saved->c_str(), 1);
    else
      unsetenv("HOME");
  }
};

// The text as a player reads it: without the breaks allowed after each folder.
std::string shown(const MvkText& t) {
  // The zero-width space takes three bytes in UTF-8, so the whole sequence is erased, not a single
  // char. Each pass shortens the string, so the loop ends.
  std::string s = *t.text(), zwsp = "\u200B";
  for (size_t at; (at = s.find(zwsp)) != std::string::npos;) s.erase(at, zwsp.size());
  return s;
}

// Has to stay above LONG_FOLDER, which is built from it; constants in one file are initialised in
// the order they are written.
const std::string HOME = "/home/camille";
// 120 characters from the home folder on.
const std::string LONG_FOLDER =
    HOME + "/Pictures/" + std::string(60, 'a') + "/screenshots-of-games-" + std::string(28, 'b');

// The first node of that name under node, depth first.
Node* find(Node& node, const std::string& name) {
  // The given node's own name is not tested. A child's whole subtree is searched before the next
  // sibling, and the pointer returned is borrowed from the tree.
  for (auto& c : node.children()) {
    if (c->name == name) return c.get();
    if (Node* hit = find(*c, name)) return hit;
  }
  return nullptr;
}

// Rectangles that merely touch do not overlap: one ending at x = 10 and another starting there are
// clear of one another.
bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

}  // namespace

// The home folder is shortened to "~" with or without a slash at its end, but only as a whole
// folder: /home/camillex starts with the same letters and stays as it is. With an empty home the
// path is left whole.
TEST(ShareNotice, NamesTheFileAsAPlayerKnowsIt) {
  EXPECT_EQ(ShareNotice::playersName(HOME + "/Pictures/a.png", HOME), "~/Pictures/a.png");
  EXPECT_EQ(ShareNotice::playersName(HOME + "/Pictures/a.png", HOME + "/"), "~/Pictures/a.png");
  EXPECT_EQ(ShareNotice::playersName("/home/camillex/a.png", HOME), "/home/camillex/a.png");
  EXPECT_EQ(ShareNotice::playersName("/tmp/a.png", HOME), "/tmp/a.png");
  EXPECT_EQ(ShareNotice::playersName("/tmp/a.png", ""), "/tmp/a.png");
}

TEST(ShareNotice, ReadsWholeInItsPlateClearOfThePopupsTexts) {
  // Guards the length the layout test depends on: 10 + 60 + 22 + 28 = 120 characters.
  ASSERT_EQ(LONG_FOLDER.size() - HOME.size(), 120u);
  HomeGuard home(HOME);
  struct Size {
    int w, h;
  };
  struct Picture {
    ShareOutcome outcome;
    const char* en;
    const char* fr;
  };
  // The cases run from a short path to the longest one, for both outcomes. The last has no file at
  // all, so its title ends in a colon and the message has to give something other than a path.
  const Picture pictures[] = {
      {{ShareOutcome::Saved, HOME + "/Pictures/ondrix-share-1.png"},
       "Picture saved in",
       "Image enregistrée dans"},
      {{ShareOutcome::Saved, LONG_FOLDER + "/ondrix-share-12.png"},
       "Picture saved in",
       "Image enregistrée dans"},
      {{ShareOutcome::Unsaved, LONG_FOLDER + "/ondrix-share-1.png"},
       "The picture could not be saved in",
       "L'image n'a pas pu être enregistrée dans"},
      {{ShareOutcome::Unsaved, ""},
       "The picture could not be saved:",
       "L'image n'a pas pu être enregistrée :"},
  };
  for (Size size : {Size{480, 800}, Size{1080, 1920}})
    for (int lang : {0, 1})
      for (bool won : {true, false})
        for (const Picture& p : pictures) {
          SCOPED_TRACE(std::to_string(size.w) + (lang ? " fr " : " en ") +
                       (won ? "won " : "lost ") + p.outcome.file);
          // A new world for each of the 2 × 2 × 2 × 4 = 32 combinations, so no popup or notice is
          // left over from the one before.
          GameWorld world(size.w, size.h, lang);
          auto share = std::make_shared<FakeShare>();
          share->outcome = p.outcome;
          Services::share = share;
          auto screen = std::make_shared<GameScreen>(false, 3, world.row(3));
          MvkCore::switchToScreen(screen);
          world.wait(1);
          // A win is scored at exactly the objective, the least that reaches it; a loss has a
          // single point.
          screen->setCurrentScore(won ? screen->scoreObjective() : 1);
          screen->endGame();
          world.wait(GameScreen::END_POPUP_DELAY + 0.1);
          auto popup = screen->endGamePopup();
          ASSERT_TRUE(popup);
          screen->onShare();
          auto* notice = dynamic_cast<ShareNotice*>(screen->getChildByName("ShareNotice").get());
          ASSERT_TRUE(notice);
          // The notice takes no clicks, so it does not block the buttons of the popup it appears
          // with.
          EXPECT_FALSE(notice->mouseEnabled || notice->mouseChildren);
          double s = MvkCore::scale;

          // The texts: the title, and the whole file named from "~".
          EXPECT_EQ(*notice->txtTitle->text(), lang ? p.fr : p.en);
          // With the allowed breaks taken out, the file must read in full, with the home folder
          // replaced: /home/camille/Pictures/ondrix-share-1.png becomes
          // ~/Pictures/ondrix-share-1.png.
          std::string message = shown(*notice->txtMessage);
          if (!p.outcome.file.empty())
            EXPECT_EQ(message, "~" + p.outcome.file.substr(HOME.size()));
          else
            EXPECT_FALSE(message.empty());
          // Each text's lines within its box and the plate, the plate within the screen.
          Rect plate = notice->plate->boundsIn(screen.get());
          EXPECT_LE(plate.width, TextNotice::MAX_WIDTH * s + 1);
          for (auto* t : {notice->txtTitle.get(), notice->txtMessage.get()}) {
            // The lines start textTop below the box's upper edge, so only the rest of the box is
            // theirs to fill.
            EXPECT_LE(t->textHeight(), t->boxHeight() - t->textTop() + 1) << *t->text();
            Rect box = t->boundsIn(screen.get());
            // Measures the lines themselves, since the box may be larger than its text. They are
            // centred: 200 wide in a box 300 wide at x = 50, they start at 50 + 50 = 100.
            double top = box.y + t->textTop(), left = box.x + (box.width - t->textWidth()) / 2;
            EXPECT_GE(top, plate.y) << *t->text();
            EXPECT_LE(top + t->textHeight(), plate.bottom()) << *t->text();
            EXPECT_GE(left, plate.x) << *t->text();
            EXPECT_LE(left + t->textWidth(), plate.right()) << *t->text();
          }
          // Long paths may be set smaller, but not below the least size. The tiny allowance covers
          // floating-point error.
          EXPECT_GE(notice->txtMessage->fontSize(), TextNotice::LEAST_SIZE * s - 1e-9);
          // The whole surface in the screen's coordinates. The screen is shifted to centre it, so
          // the surface starts at minus that shift: a screen at y = 60 sees its top edge at -60.
          Rect device{-screen->x, -screen->y, double(size.w), double(size.h)};
          EXPECT_GE(plate.x, device.x);
          EXPECT_LE(plate.right(), device.right());
          EXPECT_GE(plate.y, device.y);
          EXPECT_LE(plate.bottom(), device.bottom());
          // Clear of the popup's headline and of every text under it.
          for (const char* name : {"txtResult", "txtPointsShort", "txtGainedCoins"})
            if (Node* text = find(*popup, name); text && text->visible) {
              // A text that is absent or hidden is passed over, so one list of names serves both a
              // win and a loss. The lines are compared, not the boxes, which may reach over the
              // plate without any letters there.
              auto* t = dynamic_cast<MvkText*>(text);
              Rect box = text->boundsIn(screen.get());
              Rect lines{box.x + (box.width - t->textWidth()) / 2, box.y + t->textTop(),
                         t->textWidth(), t->textHeight()};
              EXPECT_FALSE(overlaps(plate, lines)) << name;
            }
          // It goes after 2.5 s.
          world.wait(2.6);
          EXPECT_FALSE(screen->getChildByName("ShareNotice"));
          // The share service is global, so the fake is taken out before the next combination sets
          // its own.
          Services::reset();
        }
}
