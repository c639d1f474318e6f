// The first run's terms: the two links open their addresses and leave the
// popup open; only Accept records anything, once.
#include "game/hud/ConsentPopup.h"

#include <gtest/gtest.h>

#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "support/HubFixture.h"
#include "support/OwnPages.h"

namespace {

// A hub with the consent popup already on the root node. Its callback only counts, so a test can
// tell whether and how often the terms were accepted.
struct ConsentFixture : HubFixture {
  int accepted = 0;
  std::shared_ptr<ConsentPopup> popup;
  explicit ConsentFixture(int lang = 0) {
    // The language is set before the popup is built, so that its texts and its links' pages can
    // follow it.
    Locale::lang = lang;
    popup = std::make_shared<ConsentPopup>([this] { ++accepted; }, 18);
    // The first run shows it on the application's root node, before any screen.
    core->addChild(popup);
    harness->frames(1);
  }
};

TEST(ConsentPopup, TheLinksOpenTheirAddressesAndLeaveThePopupOpen) {
  ConsentFixture hub;
  WebLinks::termsOfService = "https://example.org/terms";
  WebLinks::privacyPolicy = "https://example.org/privacy";
  ASSERT_TRUE(hub.tap("txtTerms"));
  // The second tap on the same link must open the address again: a link is not used up by its
  // first tap.
  ASSERT_TRUE(hub.tap("txtTerms"));
  ASSERT_TRUE(hub.tap("txtPrivacy"));
  EXPECT_EQ(hub.opened,
            (std::vector<std::string>{"https://example.org/terms", "https://example.org/terms",
                                      "https://example.org/privacy"}));
  ASSERT_TRUE(hub.tap("txtAnd"));  // not a link
  EXPECT_EQ(hub.opened.size(), 3u);
  EXPECT_TRUE(hub.shown("ConsentPopup"));
  EXPECT_EQ(hub.accepted, 0);
}

TEST(ConsentPopup, WithoutAddressesTheLinksOpenTheGamesOwnPagesInThePlayersLanguage) {
  for (int lang : {0, 1}) {
    ConsentFixture hub(lang);
    ASSERT_TRUE(hub.tap("txtTerms"));
    ASSERT_TRUE(hub.tap("txtPrivacy"));
    // The opened page depends on the language: with lang 1 the terms link must give terms.fr.html.
    std::string suffix = lang ? ".fr.html" : ".en.html";
    ASSERT_EQ(hub.opened.size(), 2u);
    for (auto [url, page] :
         {std::pair{hub.opened[0], "terms"}, std::pair{hub.opened[1], "privacy"}})
      EXPECT_TRUE(isOwnPage(url, std::string(page) + suffix, lang ? "fr" : "en")) << url;
    EXPECT_TRUE(hub.shown("ConsentPopup"));
    EXPECT_EQ(hub.accepted, 0);
  }
}

TEST(ConsentPopup, AcceptRunsTheCallbackOnceAndCloses) {
  ConsentFixture hub;
  bool shownDuringCallback = false;
  // The fixture's own popup goes first, both the pointer and the node. Otherwise two popups of the
  // same name would be on the stage, and a lookup or a tap could reach the wrong one.
  hub.popup = nullptr;
  hub.core->removeChildren();
  auto popup = std::make_shared<ConsentPopup>(
      [&] {
        ++hub.accepted;
        shownDuringCallback = hub.shown("ConsentPopup");
      },
      18);
  hub.core->addChild(popup);
  ASSERT_TRUE(hub.tap("btnAccept"));
  EXPECT_EQ(hub.accepted, 1);
  // The callback runs while the popup is still on the stage; the removal comes after it. Code run
  // by the callback can therefore still find the popup.
  EXPECT_TRUE(shownDuringCallback);
  EXPECT_FALSE(hub.harness->find("ConsentPopup"));
  // With the popup gone the tap finds no button and reports false, so the count stays at one.
  EXPECT_FALSE(hub.tap("btnAccept"));
  EXPECT_EQ(hub.accepted, 1);
}

TEST(ConsentPopup, TextsInEachLanguage) {
  struct Case {
    int lang;
    std::string accept, andText;
  };
  for (auto c : {Case{0, "Accept", "and"}, Case{1, "Accepter", "et"}}) {
    ConsentFixture hub(c.lang);
    auto* accept = dynamic_cast<MvkButton*>(hub.harness->find("btnAccept"));
    ASSERT_TRUE(accept);
    // The label belongs to the button's up layer, so it is read through the button and not by a
    // stage-wide search, as the plain texts are.
    EXPECT_EQ(*accept->upLayer()->getChildByName("txtLabel")->text(), c.accept);
    EXPECT_EQ(hub.textOf("txtAnd"), c.andText);
    EXPECT_EQ(hub.textOf("txtTerms"), Locale::CONSENT_TERMS[c.lang]);
    // The content area's origin stands 50 pixels above the popup's centre.
    EXPECT_DOUBLE_EQ(hub.popup->containerContent->y, -50);
    // The three lines follow each other 23 points apart.
    EXPECT_DOUBLE_EQ(hub.harness->find("txtAnd")->y - hub.harness->find("txtTerms")->y, 23);
    EXPECT_DOUBLE_EQ(hub.harness->find("txtPrivacy")->y - hub.harness->find("txtAnd")->y, 23);
  }
}

}  // namespace
