// The help and options popup: the sound switch, the language switch that
// rebuilds the title with the popup open again, the privacy link, closing.
#include "game/hud/HelpPopup.h"

#include <gtest/gtest.h>

#include <map>

#include "game/AccessNames.h"
#include "game/ArtCatalogue.h"
#include "game/Assets.h"
#include "game/Languages.h"
#include "game/Locale.h"
#include "mavik/access/MvkAccess.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/ui/MvkFocus.h"
#include "mavik/utils/MvkArt.h"
#include "platform/sound/SoundGroup.h"
#include "support/HubFixture.h"
#include "support/OwnPages.h"

namespace {

// The flag the language button shows, in its up look.
const Bitmap* flagShown(HubFixture& hub) {
  // The flag is read as the second child of the up look, hence the count check. A missing button
  // gives nullptr, which makes the comparison in the test fail instead of crashing.
  auto* b = dynamic_cast<MvkButton*>(hub.harness->find("btnLang"));
  if (!b || b->upLayer()->numChildren() < 2) return nullptr;
  return b->upLayer()->getChildAt(1)->contentBitmap();
}

TEST(HelpPopup, TheSoundSwitchFlipsTheSettingAndSavesIt) {
  HubFixture hub;
  hub.openTitle(true);
  auto* sound = dynamic_cast<MvkButton*>(hub.harness->find("btnSound"));
  ASSERT_TRUE(sound);
  EXPECT_TRUE(sound->selected());  // pressed while the sound is on
  bool device = SoundGroup::deviceOpen();
  ASSERT_TRUE(hub.tap("btnSound"));
  EXPECT_TRUE(hub.player().isSoundOff);
  EXPECT_TRUE(Assets::sfxGroup().mute());
  // The device sleeps: nothing mixes, no audio thread wakes.
  EXPECT_EQ(SoundGroup::deviceAsleep(), device);
  EXPECT_FALSE(SoundGroup::deviceOpen());
  EXPECT_FALSE(sound->selected());
  EXPECT_EQ(hub.saved()["isSoundOff"], true);
  ASSERT_TRUE(hub.tap("btnSound"));
  EXPECT_FALSE(hub.player().isSoundOff);
  EXPECT_FALSE(Assets::sfxGroup().mute());
  EXPECT_EQ(SoundGroup::deviceOpen(), device);
  EXPECT_TRUE(sound->selected());
  EXPECT_EQ(hub.saved()["isSoundOff"], false);
  EXPECT_TRUE(hub.shown("HelpPopup"));
}

TEST(HelpPopup, TheFlagOpensTheChooserWhoseChoiceRebuildsTheTitleWithHelpOpen) {
  HubFixture hub;
  auto first = hub.openTitle(true);
  EXPECT_EQ(flagShown(hub), MvkArt::getBmpAtFrame(ArtCatalogue::Flag, 1, 2).get());
  EXPECT_EQ(hub.textOf("txtPlay"), "Level 1");

  ASSERT_TRUE(hub.tap("btnLang"));
  EXPECT_EQ(hub.title(), first) << "the chooser opens over the popup";
  EXPECT_TRUE(hub.shown("LanguagePopup"));
  ASSERT_TRUE(hub.tap("btnLang_fr"));
  auto second = hub.title();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(Locale::lang, 1);
  EXPECT_EQ(hub.player().locale, 1);
  EXPECT_EQ(hub.saved()["locale"], 1);
  EXPECT_TRUE(hub.shown("HelpPopup"));
  EXPECT_FALSE(hub.shown("LanguagePopup"));
  EXPECT_EQ(flagShown(hub), MvkArt::getBmpAtFrame(ArtCatalogue::Flag, 2, 2).get());
  EXPECT_EQ(hub.textOf("txtPlay"), "Niveau 1");
  EXPECT_EQ(hub.textOf("txtContent").rfind("Plus de 10", 0), 0u);

  // Polish: its flag, its rules.
  ASSERT_TRUE(hub.tap("btnLang"));
  ASSERT_TRUE(hub.tap("btnLang_pl"));
  EXPECT_EQ(hub.saved()["locale"], 7);
  EXPECT_EQ(flagShown(hub), MvkArt::getBmpAtFrame(ArtCatalogue::Flag, 8, 2).get());
  EXPECT_EQ(hub.textOf("txtPlay"), "Poziom 1");
  EXPECT_EQ(hub.textOf("txtContent").rfind("Więcej niż 10", 0), 0u);

  ASSERT_TRUE(hub.tap("btnLang"));
  ASSERT_TRUE(hub.tap("btnLang_en"));
  EXPECT_EQ(Locale::lang, 0);
  EXPECT_EQ(hub.saved()["locale"], 0);
  EXPECT_EQ(hub.textOf("txtPlay"), "Level 1");
  EXPECT_TRUE(hub.shown("HelpPopup"));
}

// The keyboard's focus and the game's accessible names, as the game sets them up.
struct ScreenReader {
  explicit ScreenReader(Stage& stage) {
    MvkFocus::install(stage);
    AccessNames::install();
  }
  ~ScreenReader() {
    MvkAccess::namer = nullptr;
    MvkFocus::uninstall();
  }
};

// The accessible tree's buttons by their names.
std::map<std::string, AccessItem> buttonsIn(const AccessSnapshot& tree) {
  std::map<std::string, AccessItem> out;
  for (const AccessItem& i : tree)
    if (i.role == AccessRole::PushButton) out[i.name] = i;
  return out;
}

// A screen reader sees the chooser as a dialog of the languages, each by its
// own name and the one in use selected, and its cross as "Close" in the
// player's language.
TEST(HelpPopup, TheChooserReadsAsADialogOfTheLanguagesByTheirOwnNames) {
  struct Case {
    int lang;
    const char *heading, *button, *current, *close;
  };
  for (const Case& c : {Case{0, "Language", "Language: English", "English", "Close"},
                        Case{1, "Langue", "Langue : français", "Français", "Fermer"}}) {
    HubFixture hub;
    Locale::lang = c.lang;
    hub.player().locale = c.lang;
    ScreenReader reader(hub.stage());
    hub.openTitle(true);
    EXPECT_TRUE(buttonsIn(MvkAccess::snapshot()).count(c.button)) << c.lang;
    ASSERT_TRUE(hub.tap("btnLang"));
    AccessSnapshot tree = MvkAccess::snapshot();
    auto buttons = buttonsIn(tree);
    ASSERT_GE(tree.size(), 2u);
    EXPECT_EQ(tree[1].role, AccessRole::Dialog);
    EXPECT_EQ(tree[1].name, c.heading);
    EXPECT_TRUE(buttons.count(c.close)) << c.lang;
    for (const Language& l : Languages::all()) {
      std::string name(l.name);
      ASSERT_TRUE(buttons.count(name)) << name;
      const AccessItem& b = buttons[name];
      EXPECT_EQ(b.parent, 1) << name;
      EXPECT_TRUE(b.pressable) << name;
      EXPECT_EQ((b.states & AccessState::SELECTED) != 0, name == c.current) << name;
    }
    EXPECT_EQ(buttons.size(), Languages::all().size() + 1);
  }
}

TEST(HelpPopup, PrivacyOpensTheConfiguredAddressAndStaysOpen) {
  HubFixture hub;
  hub.openTitle(true);
  // No address configured: the game's own page.
  ASSERT_TRUE(hub.tap("btnPrivacy"));
  ASSERT_EQ(hub.opened.size(), 1u);
  EXPECT_TRUE(isOwnPage(hub.opened[0], "privacy.en.html", "en")) << hub.opened[0];
  // Emptied so that the list compared below holds just the two taps that follow.
  hub.opened.clear();
  WebLinks::privacyPolicy = "https://example.org/privacy";
  // Tapped twice because the second tap can find its button only if the first left the popup open.
  ASSERT_TRUE(hub.tap("btnPrivacy"));
  ASSERT_TRUE(hub.tap("btnPrivacy"));
  EXPECT_EQ(hub.opened,
            (std::vector<std::string>{WebLinks::privacyPolicy, WebLinks::privacyPolicy}));
  EXPECT_TRUE(hub.shown("HelpPopup"));
}

TEST(HelpPopup, OkAndTheCloseCrossClose) {
  for (const char* closer : {"btnOK", "btnClose"}) {
    HubFixture hub;
    auto title = hub.openTitle(true);
    ASSERT_TRUE(hub.tap(closer));
    EXPECT_FALSE(hub.harness->find("HelpPopup")) << closer;
    // Closing uncovers the title that was there before; it does not build another one.
    EXPECT_EQ(hub.title(), title);
  }
}

TEST(HelpPopup, EveryLabelFitsItsButtonInBothLanguages) {
  for (int lang : {0, 1}) {
    HubFixture hub;
    // Set after the fixture and before the title is opened, because the labels take their words
    // while the popup is being built.
    Locale::lang = lang;
    hub.openTitle(true);
    for (const char* name : {"btnTuto", "btnPrivacy", "btnOK"}) {
      auto* b = dynamic_cast<MvkButton*>(hub.harness->find(name));
      ASSERT_TRUE(b) << name;
      // Child 0 of the up look is the button's plate. Both rectangles are taken in the same space,
      // so they can be compared directly.
      Rect plate = b->upLayer()->getChildAt(0)->boundsIn(nullptr);
      Rect label = b->upLayer()->getChildByName("txtLabel")->boundsIn(nullptr);
      // The glow's widening lies outside the letters: 4 points each side.
      EXPECT_GE(label.x + 4, plate.x) << name << " " << lang;
      // For example, with a plate from 100 to 300, a label at 96 that is 208 wide just passes: 96
      // + 4 = 100 and 96 + 208 - 4 = 300. The height gets no such allowance.
      EXPECT_LE(label.x + label.width - 4, plate.x + plate.width) << name << " " << lang;
      EXPECT_LE(label.height, plate.height) << name << " " << lang;
    }
  }
}

}  // namespace
