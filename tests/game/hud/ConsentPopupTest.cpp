// The first run's terms: the two links open their addresses and leave the
// popup open; only Accept records anything, once.
#include "game/hud/ConsentPopup.h"

#include <gtest/gtest.h>

#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "support/HubFixture.h"
#include "support/OwnPages.h"

namespace {

// Shows the popup in the given language and counts in accepted how often its callback runs. The
// addresses the links ask for are gathered in opened, which comes from HubFixture. The callback
// holds a pointer to the fixture, so it must not run after the fixture is gone.
struct ConsentFixture : HubFixture {
  int accepted = 0;
  std::shared_ptr<ConsentPopup> popup;
  explicit ConsentFixture(int lang = 0) {
    // Set before the popup is built, so that its texts are made in this language.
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
  // The second tap shows that a link keeps working after its first use.
  ASSERT_TRUE(hub.tap("txtTerms"));
  ASSERT_TRUE(hub.tap("txtPrivacy"));
  EXPECT_EQ(hub.opened,
            (std::vector<std::string>{"https://example.org/terms", "https://example.org/terms",
                                      "https://example.org/privacy"}));
  // The tap finds the text and so returns true, but the list of opened addresses must stay at
  // three.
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
    std::string suffix = lang ? ".fr.html" : ".en.html";
    // An ASSERT, because the loop below reads both entries and would run past the end of a shorter
    // list.
    ASSERT_EQ(hub.opened.size(), 2u);
    for (auto [url, page] :
         {std::pair{hub.opened[0], "terms"}, std::pair{hub.opened[1], "privacy"}})
      EXPECT_TRUE(isOwnPage(url, std::string(page) + suffix, lang ? "fr" : "en")) << url;
    EXPECT_TRUE(hub.shown("ConsentPopup"));
    EXPECT_EQ(hub.accepted, 0);
  }
}

// Where the introduction wraps (at 480 x 800 the box holds "By clicking
// accept, you acknowledge you have"), no word is left alone on a line.
TEST(ConsentPopup, TheIntroductionLeavesNoWordAloneOnALine) {
  for (int lang : {0, 1}) {
    SCOPED_TRACE(lang);
    ConsentFixture hub(lang);
    auto* intro = dynamic_cast<MvkText*>(hub.harness->find("txtContent"));
    ASSERT_TRUE(intro && intro->renderer());
    std::vector<std::string> lines = intro->renderer()->lines();
    // With a single line nothing has wrapped, and the check below would prove nothing about lone
    // words.
    ASSERT_GE(lines.size(), 2u);
    // A line holding one word has no space in it.
    for (const std::string& line : lines) EXPECT_NE(line.find(' '), std::string::npos) << line;
  }
}

TEST(ConsentPopup, ALinkNoBrowserCanOpenSaysSoOnStandardErrorAndOnScreen) {
  ConsentFixture hub;
  WebLinks::termsOfService = "https://example.org/terms";
  // Stands in for a browser that fails to start: it notes the address and answers false, which
  // must lead to both the message on standard error and the notice on screen.
  WebLinks::browser = [&](const std::string& url) {
    hub.opened.push_back(url);
    return false;
  };
  // Capturing starts just before the tap, so the exact comparison below sees only what this tap
  // writes.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(hub.tap("txtTerms"));
  std::string err = testing::internal::GetCapturedStderr();
  WebLinks::termsOfService.clear();
  EXPECT_EQ(err,
            "ondrix: can not open https://example.org/terms: no web browser could be started "
            "(open the address in one by hand)\n");
  Node* title = hub.harness->find("SmallMessage/txtTitle");
  Node* address = hub.harness->find("SmallMessage/txtMessage");
  ASSERT_TRUE(title && address);
  EXPECT_EQ(*title->text(), Locale::NO_BROWSER[0]);
  std::string shown = *address->text(), plain;  // the address may break anywhere
  // Removes the zero-width spaces that let the address wrap. U+200B takes three bytes in UTF-8:
  // the loop skips two and its own ++k the third. With one at byte 1, k goes to 3 and then to 4,
  // the next visible character. Near the end compare() looks only at the bytes left, so it can not
  // run past the string.
  for (size_t k = 0; k < shown.size(); ++k)
    if (shown.compare(k, 3, "\u200B") == 0)
      k += 2;
    else
      plain += shown[k];
  EXPECT_EQ(plain, "https://example.org/terms");
  EXPECT_TRUE(hub.shown("ConsentPopup"));
  // A tenth of a second beyond the notice's time, so the check does not fall on the very moment it
  // goes.
  hub.harness->wait(WebLinks::NOTICE_TIME + 0.1);
  EXPECT_FALSE(hub.harness->find("SmallMessage")) << "the notice goes by itself";
}

TEST(ConsentPopup, AcceptRunsTheCallbackOnceAndCloses) {
  ConsentFixture hub;
  bool shownDuringCallback = false;
  // The fixture's popup is let go and taken off the stage, so that the one built below is the only
  // ConsentPopup the searches can find.
  hub.popup = nullptr;
  hub.core->removeChildren();
  auto popup = std::make_shared<ConsentPopup>(
      [&] {
        ++hub.accepted;
        // Looks for the popup from inside the callback, which proves the order: the callback runs
        // first and the popup closes after it.
        shownDuringCallback = hub.shown("ConsentPopup");
      },
      18);
  hub.core->addChild(popup);
  ASSERT_TRUE(hub.tap("btnAccept"));
  EXPECT_EQ(hub.accepted, 1);
  EXPECT_TRUE(shownDuringCallback);
  EXPECT_FALSE(hub.harness->find("ConsentPopup"));
  // The button is gone with its popup, so the tap finds nothing and returns false, and the count
  // stays at 1.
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
    // The label is looked up inside the layer the button shows when it is up, as the button itself
    // is not the text.
    EXPECT_EQ(*accept->upLayer()->getChildByName("txtLabel")->text(), c.accept);
    EXPECT_EQ(hub.textOf("txtAnd"), c.andText);
    // Compared with the table's entry as it stands, markup included, and not with the words seen
    // on screen.
    EXPECT_EQ(hub.textOf("txtTerms"), Locale::CONSENT_TERMS[c.lang]);
    // The content area's origin stands 50 pixels above the popup's centre.
    EXPECT_DOUBLE_EQ(hub.popup->containerContent->y, -50);
    // The three lines follow each other 23 points apart.
    EXPECT_DOUBLE_EQ(hub.harness->find("txtAnd")->y - hub.harness->find("txtTerms")->y, 23);
    EXPECT_DOUBLE_EQ(hub.harness->find("txtPrivacy")->y - hub.harness->find("txtAnd")->y, 23);
  }
}

}  // namespace
