// The pages the links open: the configured addresses, else the game's own
// pages of the data folder, which say what this build does.
#include "game/WebLinks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "game/Languages.h"
#include "game/Locale.h"
#include "platform/DataDir.h"
#include "support/OwnPages.h"
#include "support/SaveTestDir.h"

namespace {

// The two addresses and the language are static, so the destructor resets them even after a failed
// ASSERT. A leftover address would hide the game's own page from the next test.
struct LinksGuard {
  ~LinksGuard() {
    WebLinks::termsOfService.clear();
    WebLinks::privacyPolicy.clear();
    Locale::lang = -1;
  }
};

// A file that can not be opened gives an empty string and no error. Callers notice it because no
// fact is found in the text, or by checking for empty first.
std::string read(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(WebLinks, EachLinkOpensItsAddressElseTheOwnPageInTheLanguage) {
  LinksGuard guard;
  using Page = WebLinks::Page;
  struct Case {
    Page page;
    int lang;
    const char* file;
    const char* pageLang;
  };
  // A language the game does not know opens the English page.
  for (Case c : {Case{Page::TermsOfService, 0, "terms.en.html", "en"},
                 Case{Page::TermsOfService, 1, "terms.fr.html", "fr"},
                 Case{Page::TermsOfService, 2, "terms.de.html", "de"},
                 Case{Page::PrivacyPolicy, 0, "privacy.en.html", "en"},
                 Case{Page::PrivacyPolicy, 1, "privacy.fr.html", "fr"},
                 Case{Page::PrivacyPolicy, 3, "privacy.es.html", "es"},
                 Case{Page::PrivacyPolicy, 11, "privacy.fi.html", "fi"},
                 Case{Page::PrivacyPolicy, 99, "privacy.en.html", "en"},
                 Case{Page::HowToPlay, 0, "howto.en.html", "en"},
                 Case{Page::HowToPlay, 1, "howto.fr.html", "fr"},
                 Case{Page::HowToPlay, 4, "howto.it.html", "it"}}) {
    // address() is called without a language and follows Locale::lang, so it is set before each
    // call. Number 99 has no page of its own and must lead to privacy.en.html.
    Locale::lang = c.lang;
    EXPECT_TRUE(isOwnPage(WebLinks::address(c.page), c.file, c.pageLang)) << c.file;
  }
  // A configured address wins over the own page, whatever the language. How to play stays on
  // howto.fr.html even while both others are configured.
  WebLinks::termsOfService = "https://example.org/terms";
  WebLinks::privacyPolicy = "https://example.org/privacy";
  EXPECT_EQ(WebLinks::address(Page::TermsOfService), "https://example.org/terms");
  EXPECT_EQ(WebLinks::address(Page::PrivacyPolicy), "https://example.org/privacy");
  Locale::lang = 1;
  EXPECT_TRUE(isOwnPage(WebLinks::address(Page::HowToPlay), "howto.fr.html", "fr"))
      << "how to play is always the game's own page";
}

TEST(WebLinks, AFileAddressIsAbsoluteWithEveryOddByteEscaped) {
  SaveTestDir dir;
  // A space, '#', '?', '&' and an accented letter, in a folder name as well as in the file name.
  // Left as they are, '#' and '?' would end the path part of the address early. The test creates
  // no such file, as only the path matters.
  std::string odd = dir.path + "/a folder/été #1?&.html";
  EXPECT_EQ(filePathOf(WebLinks::fileAddress(odd)), odd);
  std::string url = WebLinks::fileAddress(odd);
  // The round trip above would also pass with nothing escaped, so this looks for the raw bytes
  // themselves. find_first_of treats its argument as a set, and \xc3 is the first UTF-8 byte of
  // "é".
  EXPECT_EQ(url.find_first_of(" #?&\xc3"), std::string::npos) << url;
  // A relative path is taken from where the program runs.
  auto here = std::filesystem::current_path().string();
  // The "./" step disappears and the current folder is put in front.
  EXPECT_EQ(filePathOf(WebLinks::fileAddress("pages/./x.html")), here + "/pages/x.html");
}

TEST(WebLinks, NoPageInTheDataFolderOpensNothing) {
  LinksGuard guard;
  SaveTestDir dir;
  // The data folder's root is shared by the whole program, so it is kept here and restored at the
  // end. Otherwise the tests below would look for their pages in the temporary folder.
  std::string saved = DataDir::root();
  DataDir::setRoot(dir.path);
  Locale::lang = 0;
  // The empty string is the answer for a page that does not exist, even though a language is set.
  EXPECT_EQ(WebLinks::address(WebLinks::Page::PrivacyPolicy), "");
  DataDir::setRoot(saved);
}

TEST(WebLinks, TheOwnPagesSayWhatThisBuildDoes) {
  // Each fact in both languages: where the progress is kept, that nothing
  // is sent, the shared pictures, the analytics log only when asked, the
  // simulated videos.
  for (auto& language : Languages::all()) {
    std::string lang(language.code);
    // The file names are built from the language's code, so a language added to Languages::all()
    // needs both a privacy and a terms page for this test to pass.
    std::string privacy = read(DataDir::path(std::string("pages/privacy.") + lang + ".html"));
    std::string terms = read(DataDir::path(std::string("pages/terms.") + lang + ".html"));
    // These are file names, paths and options, which stay the same in every translation, so one
    // list serves all the pages.
    for (const char* fact : {"Vessa.json", ".local/share/Ondrix/Ondrix", "--save-dir",
                             "ondrix-share-", "--analytics-log", "--ads simulated"})
      EXPECT_NE(privacy.find(fact), std::string::npos) << lang << ": " << fact;
    for (const char* fact : {"--ads simulated", "Advertisement (simulated)"})
      EXPECT_NE(terms.find(fact), std::string::npos) << lang << ": " << fact;
    EXPECT_NE(privacy.find("style.css"), std::string::npos);
  }
  // The pages only name the style sheet, so its presence in the data folder is checked separately.
  EXPECT_TRUE(std::filesystem::is_regular_file(DataDir::path("pages/style.css")));
}

TEST(WebLinks, HowToPlayTellsTheRulesAndEveryControlInBothLanguages) {
  struct Case {
    const char* lang;
    std::vector<const char*> facts;
  };
  // The search is exact, down to case and accents, so rewording a page means changing its list
  // here too. "8 + 3 leaves 1" is the rule of the excess: 11 is 1 more than 10.
  for (const Case& c : {Case{"en",
                             {"8 + 3 leaves 1", "9 + 1", "explodes", "eight cells", "board is full",
                              "Mouse", "Touch", "Keyboard", "Game controller", "F11", "Alt+Enter",
                              "Escape", "F1", "Tab", "arrow keys"}},
                        Case{"fr",
                             {"8 + 3 donne 1", "9 + 1", "explose", "huit cases",
                              "grille est pleine", "Souris", "tactile", "Clavier", "Manette", "F11",
                              "Alt+Entrée", "Échap", "F1", "Tab", "flèches"}}}) {
    std::string page = read(DataDir::path(std::string("pages/howto.") + c.lang + ".html"));
    // Stops at a missing or empty page with one clear failure, instead of one for each fact.
    ASSERT_FALSE(page.empty()) << c.lang;
    for (const char* fact : c.facts)
      EXPECT_NE(page.find(fact), std::string::npos) << c.lang << ": " << fact;
    EXPECT_NE(page.find("style.css"), std::string::npos);
  }
}
