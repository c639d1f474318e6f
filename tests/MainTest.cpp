// The application's start-up and lifecycle, in process: the first run's
// terms and language, the background, the remote prices, leaving and
// returning, the keys, and content the game can not use.
#include "Main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "game/ArtCatalogue.h"
#include "game/Assets.h"
#include "game/SharedBackground.h"
#include "game/hud/ConsentPopup.h"
#include "game/hud/PausePopup.h"
#include "game/screens/GameScreen.h"
#include "game/screens/Screens.h"
#include "game/screens/TitleScreen.h"
#include "mavik/fx/MvkEmitter.h"
#include "mavik/utils/MvkArt.h"
#include "platform/DataDir.h"
#include "platform/services/Analytics.h"
#include "support/AppWorld.h"
#include "support/OwnPages.h"
#include "support/SaveTestDir.h"

namespace {

// Analytics that starts and hands the listener the values the test gives.
class RemoteValues : public Analytics {
 public:
  // The map is kept by value, so one object can answer with the same prices however often a
  // listener is set.
  explicit RemoteValues(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  bool initialize(const AnalyticsConfig&) override { return true; }
  void addProgressionEvent(int, const std::string&) override {}
  void addResourceEvent(int, const std::string&, double, const std::string&,
                        const std::string&) override {}
  // Calls the listener at once, inside the call that sets it, instead of keeping it for later.
  // That is why the price test can read the prices straight after start(), with no frames in
  // between.
  void setRemoteConfigListener(RemoteConfigListener l) override { l(RemoteConfig(values_)); }

 private:
  std::map<std::string, std::string> values_;
};

// Each case runs the application twice on one save folder: first up to the accepted terms, then
// again to see what was kept.
TEST(Main, AFirstRunChoosesTheLanguageShowsOnlyTheTermsAndAcceptOpensTheTitle) {
  struct Case {
    std::string device;
    int saved;  // -1: never chosen
    int locale;
    std::string accept;
  };
  // "fr-FR" and "FR" both give 1, so neither the region nor the letter case matters. The last two
  // cases save a choice that contradicts the device: "fr-FR" with a saved 0 stays at 0, and
  // "en-GB" with a saved 1 stays at 1.
  for (auto c : {Case{"fr-FR", -1, 1, "Accepter"}, Case{"en-US", -1, 0, "Accept"},
                 Case{"FR", -1, 1, "Accepter"}, Case{"fr-FR", 0, 0, "Accept"},
                 Case{"en-GB", 1, 1, "Accepter"}}) {
    SaveTestDir dir;
    // With -1 no file is written and the start meets an empty folder. 0 is a real choice, hence >=
    // rather than >. The record holds no consent, so the terms still come up.
    if (c.saved >= 0)
      SaveTestDir::write(dir.file("Vessa.json"),
                         R"({"player0":{"locale":)" + std::to_string(c.saved) + "}}");
    {
      // The block destroys this world before the save is read back and the second world is built
      // on the same folder.
      AppWorld world(dir.path, 480, 800, c.device);
      Main& main = world.start();
      EXPECT_EQ(world.player().locale, c.locale) << c.device;
      EXPECT_EQ(Locale::lang, c.locale) << c.device;
      // The terms over the background, and no screen at all.
      EXPECT_EQ(world.screenName(), "<none>");
      auto consent = main.getChildByName("ConsentPopup");
      ASSERT_TRUE(consent) << c.device;
      // With the background at index 0 and two children in all, the popup is the only other thing
      // there.
      EXPECT_EQ(main.getChildIndex(Registry::globalBG.get()), 0);
      EXPECT_EQ(main.numChildren(), 2);
      Node* label = world.harness().find("txtLabel", true);
      // Both the node and its optional text have to be there before the text is dereferenced.
      ASSERT_TRUE(label && label->text());
      EXPECT_EQ(*label->text(), c.accept);
      // Tapping the terms link opens it and keeps the popup.
      WebLinks::termsOfService = "https://example.org/terms";
      EXPECT_TRUE(world.harness().tapNode("txtTerms"));
      EXPECT_EQ(world.opened, std::vector<std::string>{"https://example.org/terms"});
      EXPECT_TRUE(world.shown("ConsentPopup"));
      EXPECT_FALSE(world.player().hasValidatedConsent);
      // The link is static and would otherwise stay set for the next case and for later tests.
      WebLinks::termsOfService.clear();

      EXPECT_TRUE(world.harness().tapNode("btnAccept"));
      world.harness().frames(2);
      EXPECT_EQ(world.screenName(), "titleScreen");
      EXPECT_FALSE(main.getChildByName("ConsentPopup"));
    }
    // On disk: the language and the consent. The next run goes straight to the title.
    auto saved = nlohmann::json::parse(SaveTestDir::read(dir.file("Vessa.json")))["player0"];
    EXPECT_EQ(saved["locale"], c.locale);
    EXPECT_EQ(saved["hasValidatedConsent"], true);
    // The device now speaks the other language. The first case saved 1 and restarts under "en-US",
    // so a start that asked the device again would end at 0 and fail.
    AppWorld again(dir.path, 480, 800, c.locale == 1 ? "en-US" : "fr-FR");
    Main& main = again.start();
    EXPECT_EQ(again.screenName(), "titleScreen") << c.device;
    EXPECT_FALSE(main.getChildByName("ConsentPopup"));
    EXPECT_EQ(Locale::lang, c.locale) << "a saved choice outlives the device's language";
  }
}

TEST(Main, TheBackgroundCoversTheScreenFromItsTopLeftCorner) {
  for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{1536, 2048},
                      std::pair{480, 800}, std::pair{800, 480}}) {
    // A new folder for each size means a first run each time, so the background is measured while
    // the terms are up.
    SaveTestDir dir;
    AppWorld world(dir.path, w, h);
    world.start();
    auto bg = Registry::globalBG;
    ASSERT_TRUE(bg && bg->bitmap);
    double bw = bg->bitmap->width(), bh = bg->bitmap->height();
    // One factor scales both sides so that the picture fills the screen and only one side runs
    // over. A picture wider in proportion than the screen is fitted by height, any other by width.
    // A 1000 x 1000 picture on 480 x 800 has ratio 1 against 0.6, so k is 800 / 1000 = 0.8 and it
    // becomes 800 x 800 before the extra pixel.
    double k = bw / bh > double(w) / h ? h / bh : w / bw;
    // Each side is rounded to the nearest whole pixel and then gets one more, so rounding down can
    // not leave a bare edge: 800.4 becomes 800, then 801.
    EXPECT_NEAR(bg->width(), std::floor(bw * k + 0.5) + 1, 1e-6) << w << "x" << h;
    EXPECT_NEAR(bg->height(), std::floor(bh * k + 0.5) + 1, 1e-6) << w << "x" << h;
    EXPECT_GE(bg->width(), w);
    EXPECT_GE(bg->height(), h);
    EXPECT_EQ(bg->x, 0);
    EXPECT_EQ(bg->y, 0);
    // The frame count is that of BGLandscape for the upright sizes too, not just for 800 x 480.
    EXPECT_EQ(Registry::nbBGFrames, ArtCatalogue::BGLandscape.create()->totalFrames());
  }
}

TEST(Main, RemotePricesReachTheNextGameScreen) {
  struct Case {
    std::map<std::string, std::string> values;
    int shuffle, skin;
  };
  // Values arrive as text. "abc" is no number and gives 0, "250.9" loses its fraction and gives
  // 250, and a key that is absent leaves the price at 100 for a shuffle or 1000 for a skin.
  for (auto c :
       {Case{{{"COST_SHUFFLE", "150"}}, 150, 1000},
        Case{{{"COST_SHUFFLE", "abc"}, {"COST_SKIN", "250.9"}}, 0, 250}, Case{{}, 100, 1000},
        // Below 0 counts as 0: a shuffle never pays the player.
        Case{{{"COST_SHUFFLE", "-1000"}, {"COST_SKIN", "-99999999999"}}, 0, 0}}) {
    SaveTestDir dir;
    SaveTestDir::write(
        dir.file("Vessa.json"),
        R"({"player0":{"hasValidatedConsent":true,"hasSeenTuto":true,"totalCoins":500}})");
    // Put in place before the world is built and started, because the prices are expected as soon
    // as start() returns.
    Services::analytics = std::make_shared<RemoteValues>(c.values);
    AppWorld world(dir.path);
    world.start();
    EXPECT_EQ(Registry::PRICE_JOKER_SHUFFLE, c.shuffle);
    EXPECT_EQ(Registry::PRICE_SKIN_ITEM, c.skin);
    ASSERT_TRUE(world.harness().tapNode("btnPlay"));
    world.harness().wait(1);
    auto game = std::dynamic_pointer_cast<GameScreen>(MvkCore::currentScreen);
    ASSERT_TRUE(game);
    game->onJokerShuffle();
    // A price of 150 leaves 350 of the 500 coins; a price of 0 leaves all 500.
    EXPECT_EQ(world.player().totalCoins, 500 - c.shuffle);
  }
}

// A save holding what the game never makes (edited, or damaged into a
// valid record): the values come back within bounds, said once on
// standard error, and nothing built from them overflows.
TEST(Main, ASavedValueAtTheIntegerMaximumIsClampedAndSaidOnce) {
  SaveTestDir dir;
  // 2147483647 is the largest 32-bit integer, where adding one overflows. -2147482648 lies 1000
  // above the smallest.
  SaveTestDir::write(dir.file("Vessa.json"),
                     R"({"player0":{"hasValidatedConsent":true,"hasSeenTuto":true,)"
                     R"("lastUnlockedLevel":2147483647,"nbTotalGames":2147483647,)"
                     R"("totalCoins":-2147482648,"skinTile":2147483647}})");
  // Capturing begins before the world is built, so the message is caught whether building or
  // starting it loads the save.
  testing::internal::CaptureStderr();
  AppWorld world(dir.path);
  world.start();
  std::string err = testing::internal::GetCapturedStderr();
  // Four values are corrected but there is a single line end: they share one message.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err,
            "ondrix: the save held values the game never makes, kept within bounds: totalCoins "
            "-2147482648 -> 0; lastUnlockedLevel 2147483647 -> 999999; skinTile 2147483647 -> 3; "
            "nbTotalGames 2147483647 -> 999999999\n");
  EXPECT_EQ(world.player().totalCoins, 0);
  Node* label = world.harness().find("txtPlay");
  ASSERT_TRUE(label && label->text());
  // The label shows one more than the stored level, so the bound 999999 reads as 1000000.
  EXPECT_EQ(*label->text(), "Level 1000000");
  ASSERT_TRUE(world.harness().tapNode("btnPlay"));
  world.harness().wait(1);
  EXPECT_EQ(world.screenName(), "gameScreen");
  // The count was loaded at its upper bound and must still be there after a level has been opened.
  EXPECT_EQ(world.player().nbTotalGames, Player::MAX_GAMES);
  // Read from disk, to see that the bounded values replaced the bad ones in the file and not just
  // in memory.
  auto saved = nlohmann::json::parse(SaveTestDir::read(dir.file("Vessa.json")))["player0"];
  EXPECT_EQ(saved["lastUnlockedLevel"], Player::MAX_LEVEL);
  EXPECT_EQ(saved["totalCoins"], 0);
}

TEST(Main, LeavingPausesTheTickTheSoundsAndSchedulesTheNotices) {
  SaveTestDir dir;
  SaveTestDir::write(dir.file("Vessa.json"), R"({"player0":{"hasValidatedConsent":true}})");
  AppWorld world(dir.path);
  world.start();
  auto title = std::dynamic_pointer_cast<TitleScreen>(MvkCore::currentScreen);
  ASSERT_TRUE(title && title->giftSparkles()) << "a new player has a gift waiting";
  world.harness().frames(20);
  auto sparkles = title->giftSparkles();
  // Takes the height of each particle. A particle added or removed changes the length of the list,
  // so comparing two lists catches that as well as movement.
  auto positions = [&] {
    std::vector<double> ys;
    for (int i = 0; i < sparkles->numChildren(); ++i) ys.push_back(sparkles->getChildAt(i)->y);
    return ys;
  };
  // Without particles two empty lists would compare equal, and the standstill below would prove
  // nothing.
  ASSERT_GT(sparkles->numChildren(), 0);
  // The start may have cancelled notices already, so the checks count from here: one more on
  // leaving, a second on returning.
  int cancelsBefore = world.notifications->cancelAlls;

  world.harness().background();
  EXPECT_TRUE(MvkCore::paused());
  EXPECT_EQ(world.notifications->cancelAlls, cancelsBefore + 1);
  ASSERT_TRUE(world.notifications->pendingWith(LocalNotifications::ID_48));
  EXPECT_EQ(world.notifications->pendingWith(LocalNotifications::ID_48)->delaySeconds,
            LocalNotifications::DELAY_48);
  EXPECT_FALSE(world.notifications->pendingWith(LocalNotifications::ID_GIFT))
      << "a gift already due gets no notice";
  // Checked only where a sound device is open and the cue exists; on a silent machine the rest of
  // the test still counts.
  if (SoundGroup::deviceOpen() && Assets::sfxGroup().hasCue("sndBGM")) {
    EXPECT_TRUE(Assets::sfxGroup().isPaused("sndBGM"));
  }
  auto frozen = positions();
  world.harness().frames(30);
  EXPECT_EQ(positions(), frozen) << "the particles stand still in the background";

  world.harness().foreground();
  EXPECT_FALSE(MvkCore::paused());
  EXPECT_EQ(world.notifications->cancelAlls, cancelsBefore + 2);
  EXPECT_TRUE(world.notifications->pending.empty());
  if (SoundGroup::deviceOpen() && Assets::sfxGroup().hasCue("sndBGM")) {
    EXPECT_FALSE(Assets::sfxGroup().isPaused("sndBGM"));
  }
  world.harness().frames(5);
  EXPECT_NE(positions(), frozen) << "and move again on return";
}

TEST(Main, TheBackKeyActsOnTheTitleAndTheGameOnlyAndNeverEndsTheProgram) {
  SaveTestDir dir;
  AppWorld world(dir.path);
  Main& main = world.start();
  // Keys stop at the application: a listener after it hears none.
  int heard = 0;
  // Both listeners are added after start(), when the application's own handling is already in
  // place.
  world.headless.stage().on(EventType::KeyDown, [&](Event&) { ++heard; });
  world.headless.stage().on(EventType::KeyUp, [&](Event&) { ++heard; });

  world.harness().back();  // the terms: nothing
  EXPECT_TRUE(main.getChildByName("ConsentPopup"));
  world.harness().tapNode("btnAccept");
  world.harness().frames(1);

  world.harness().back();  // the title: the exit question, then gone
  EXPECT_TRUE(world.shown("ExitPopup"));
  world.harness().back();
  EXPECT_FALSE(world.harness().find("ExitPopup"));

  Screens::openCurrentLevel(false);
  world.harness().frames(1);
  auto game = std::dynamic_pointer_cast<GameScreen>(MvkCore::currentScreen);
  ASSERT_TRUE(game);
  world.harness().back();  // the game: the pause popup, then hidden
  ASSERT_TRUE(game->pausePopup());
  EXPECT_TRUE(game->pausePopup()->visible);
  world.harness().back();
  // The pause popup stays with its screen and only turns invisible, so its flag is checked. The
  // exit question leaves the tree, so above it is searched for.
  EXPECT_FALSE(game->pausePopup()->visible);

  Screens::openSkins();  // any other screen: nothing
  world.harness().frames(1);
  // Comparing the whole tree as text shows any change the key makes in it, not only a popup
  // someone thought to look for.
  std::string before = world.harness().tree().dump();
  world.harness().back();
  EXPECT_EQ(world.harness().tree().dump(), before);

  // An ordinary letter must be stopped as well as the back key. The counter is not reset, so it
  // covers the earlier presses too.
  world.headless.stage().keyDown(SDLK_a);
  world.headless.stage().keyUp(SDLK_a);
  EXPECT_EQ(heard, 0);
  EXPECT_FALSE(world.headless.app->quitRequested());
}

// F1 opens how to play in the player's language wherever the player is: over
// the terms, on the title, in a level, in the shop.
TEST(Main, F1OpensHowToPlayInThePlayersLanguageOnEveryScreen) {
  SaveTestDir dir;
  AppWorld world(dir.path, 480, 800, "fr-FR");
  Main& main = world.start();
  // Forgets earlier pages, then wants exactly one new one. A failed ASSERT leaves only this
  // lambda, so the test still goes on to the next screen.
  auto pressHelp = [&] {
    world.opened.clear();
    world.headless.app->pressKey(KEY_HELP);
    ASSERT_EQ(world.opened.size(), 1u);
    EXPECT_TRUE(isOwnPage(world.opened[0], "howto.fr.html", "fr")) << world.opened[0];
  };
  pressHelp();
  EXPECT_TRUE(main.getChildByName("ConsentPopup")) << "the terms stay until accepted";
  world.harness().tapNode("btnAccept");
  world.harness().frames(1);
  pressHelp();
  EXPECT_EQ(world.screenName(), "titleScreen");
  Screens::openCurrentLevel(false);
  world.harness().frames(1);
  pressHelp();
  auto game = std::dynamic_pointer_cast<GameScreen>(MvkCore::currentScreen);
  ASSERT_TRUE(game);
  // The popup may not have been made yet, so the pointer is tested before its flag.
  EXPECT_FALSE(game->pausePopup() && game->pausePopup()->visible) << "F1 is not the back key";
  Screens::openSkins();
  world.harness().frames(1);
  pressHelp();
}

// The carried data with one file replaced: everything else links to the real one.
struct DataCopy {
  explicit DataCopy(const SaveTestDir& dir) : root(dir.path + "/data") {
    namespace fs = std::filesystem;
    fs::path real = DataDir::root();
    fs::create_directories(root);
    for (const char* sub : {"fonts", "sounds", "levels.tsv"})
      fs::create_symlink(real / sub, fs::path(root) / sub);
    // art is a real folder holding one link per file, so a single picture can be replaced while
    // the others stay linked.
    fs::create_directories(fs::path(root) / "art");
    for (const auto& f : fs::directory_iterator(real / "art"))
      fs::create_symlink(f.path(), fs::path(root) / "art" / f.path().filename());
    // The root is static: it is remembered here for the destructor to put back, or later tests
    // would read from this copy.
    saved = DataDir::root();
    DataDir::setRoot(root);
  }
  ~DataCopy() {
    DataDir::setRoot(saved);
    MvkArt::resetForTests();
  }
  // relative may name levels.tsv or a file in art. fonts and sounds are links to whole folders, so
  // a path inside them would reach the real files.
  void replace(const std::string& relative, const std::string& text) {
    // The link goes first: opening it for writing would follow it and overwrite the real file.
    std::filesystem::remove(root + "/" + relative);
    SaveTestDir::write(root + "/" + relative, text);
  }
  std::string root, saved;
};

TEST(Main, ContentTheGameCanNotUseStopsTheStartBeforeAnythingIsShown) {
  struct Case {
    std::string file, text, names;
  };
  std::string table = SaveTestDir::read(DataDir::path("levels.tsv"));
  // The real header is kept with its line end, so the row after it is the only thing wrong with
  // the table.
  std::string badRow = table.substr(0, table.find('\n') + 1) + "0\tnot a map\n";
  // The last picture is well-formed SVG and is refused all the same: being readable is not enough
  // for BtnClose.
  for (auto c :
       {Case{"levels.tsv", badRow, "levels.tsv"}, Case{"art/BtnClose.svg", "<svg", "BtnClose.svg"},
        Case{"art/BtnClose.svg",
             "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
             "<rect width='10' height='10'/></svg>",
             "BtnClose.svg"}}) {
    SaveTestDir dir;
    // Art held from an earlier case or test could otherwise stand in for the bad file.
    MvkArt::resetForTests();
    DataCopy data(dir);
    data.replace(c.file, c.text);
    // Declared after the copy and so destroyed before it: the copy is still the data root while
    // the world is taken down.
    AppWorld world(dir.path);
    try {
      world.start();
      // Reached only when start() returns normally. An exception of another kind is not caught
      // below and fails the test by itself.
      ADD_FAILURE() << c.file << ": the start went on";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
    }
    EXPECT_EQ(world.screenName(), "<none>") << c.file;
    EXPECT_FALSE(Registry::globalBG) << c.file;
  }
}

}  // namespace
