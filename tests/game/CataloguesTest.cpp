// The gettext catalogues against the text table: every language's catalogue
// holds every text, a faulty one is named by the tool and fails the build's
// check, an untranslated text shows in English and is reported once, and
// the texts that count take their language's plural forms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/Languages.h"
#include "game/Locale.h"
#include "mavik/text/MvkCatalogue.h"
#include "platform/DataDir.h"
#include "support/Scratch.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path catalogueOf(const Language& l) {
  return fs::path(ONDRIX_SOURCE_DATA_DIR) / "locale" / (std::string(l.code) + ".po");
}

// The catalogues read from another data folder for as long as it lives.
struct DataRoot {
  explicit DataRoot(const fs::path& dir) : before(DataDir::root()) {
    DataDir::setRoot(dir.string());
    Locale::forgetCatalogues();
  }
  ~DataRoot() {
    DataDir::setRoot(before);
    Locale::forgetCatalogues();
    Locale::lang = -1;
  }
  std::string before;
};

// The text with its first `from` replaced by `to`.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
  if (size_t at = s.find(from); at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// One single-line entry's msgstr replaced, found by its context.
std::string withTranslation(const std::string& po, const std::string& key,
                            const std::string& msgstr) {
  size_t at = po.find("msgctxt \"" + key + "\"\n");
  if (at == std::string::npos) return po;
  size_t str = po.find("\nmsgstr \"", at), end = po.find('\n', str + 1);
  return po.substr(0, str) + "\nmsgstr \"" + msgstr + "\"" + po.substr(end);
}

}  // namespace

TEST(Catalogues, EveryLanguageTranslatesEveryTextOfTheTable) {
  EXPECT_GE(Languages::all().size(), 12u);
  for (auto& l : Languages::all()) {
    if (l.number < 2) continue;
    std::string error;
    auto c = MvkCatalogue::load(catalogueOf(l).string(), error);
    ASSERT_TRUE(c) << l.code << ": " << error;
    for (auto& fault : Locale::faultsOf(*c)) ADD_FAILURE() << l.code << ": " << fault;
    EXPECT_EQ(c->header("Language"), l.code);
    // Nothing shipped falls back to English.
    testing::internal::CaptureStderr();
    Locale::forgetCatalogues();
    Locale::useLanguage(l.number);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << l.code;
    EXPECT_NE(Locale::YES[l.number], "Yes") << l.code;
    EXPECT_NE(Locale::LANGUAGE[l.number], "Language") << l.code;
  }
  Locale::lang = -1;
  // English and French stay the table's own texts.
  EXPECT_EQ(Locale::YES[0], "Yes");
  EXPECT_EQ(Locale::YES[1], "Oui");
}

TEST(Catalogues, TheToolNamesWhatACatalogueLacksOrKeepsBeyondTheTable) {
  std::string de = readFile(catalogueOf(Languages::byNumber(2)));
  auto faults = [](const std::string& po) { return Locale::faultsOf(MvkCatalogue::parse(po)); };
  auto mentions = [](const std::vector<std::string>& all, const std::string& what) {
    for (auto& f : all)
      if (f.find(what) != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(faults(de).empty());
  // An entry removed: missing.
  std::string lacking = replaced(de, "msgctxt \"YES\"\nmsgid \"Yes\"\nmsgstr \"Ja\"\n", "");
  ASSERT_NE(lacking, de);
  EXPECT_TRUE(mentions(faults(lacking), "missing YES"));
  // An English source the table no longer has: stale, and the real one missing.
  std::string stale = replaced(de, "msgid \"Yes\"", "msgid \"Yes!\"");
  EXPECT_TRUE(mentions(faults(stale), "YES is not in the text table"));
  EXPECT_TRUE(mentions(faults(stale), "missing YES"));
  // A counting text with one form where Plural-Forms says two.
  std::string oneForm = replaced(de, "msgstr[1] \"+%d Züge\"\n", "");
  ASSERT_NE(oneForm, de);
  EXPECT_TRUE(mentions(faults(oneForm), "MORE_MOVES has 1 plural forms"));
  // Markup lost in a translation.
  std::string plain = replaced(de, "<u>die Nutzungsbedingungen</u>", "die Nutzungsbedingungen");
  EXPECT_TRUE(mentions(faults(plain), "CONSENT_TERMS loses or adds markup"));
}

TEST(Catalogues, TheBuildsCheckFailsOnABrokenOrIncompleteCatalogue) {
  fs::path dir = scratchFolder("catalogues", "build-check");
  std::string de = readFile(catalogueOf(Languages::byNumber(2)));
  auto check = [&](const std::string& po) {
    std::ofstream(dir / "de.po", std::ios::binary) << po;
    std::string cmd = std::string(ONDRIX_CMAKE) + " -DMSGFMT=" + ONDRIX_MSGFMT +
                      " -DTOOL=" + ONDRIX_CATALOGUE_TOOL + " -DDIR=" + dir.string() + " -P " +
                      ONDRIX_SOURCE_DATA_DIR + "/../tools/locale/CheckCatalogues.cmake >" +
                      (dir / "log").string() + " 2>&1";
    return std::system(cmd.c_str()) == 0;
  };
  EXPECT_TRUE(check(de)) << readFile(dir / "log");
  // Broken for gettext itself: a quote left open, a c-format translation that drops its %d.
  EXPECT_FALSE(check(replaced(de, "msgstr \"Ja\"", "msgstr \"Ja")));
  EXPECT_NE(readFile(dir / "log").find("de.po"), std::string::npos);
  EXPECT_FALSE(check(replaced(de, "+%d Züge", "+ Züge")));
  // Whole for gettext, but an entry of the table missing.
  EXPECT_FALSE(check(replaced(de, "msgctxt \"YES\"\nmsgid \"Yes\"\nmsgstr \"Ja\"\n", "")));
  EXPECT_NE(readFile(dir / "log").find("missing YES"), std::string::npos);
  // An untranslated entry is no fault: it shows in English.
  EXPECT_TRUE(check(withTranslation(de, "YES", ""))) << readFile(dir / "log");
}

TEST(Catalogues, AnUntranslatedTextShowsInEnglishAndIsReportedOnce) {
  fs::path dir = scratchFolder("catalogues", "untranslated");
  fs::create_directories(dir / "locale");
  std::string de = readFile(catalogueOf(Languages::byNumber(2)));
  std::string po = withTranslation(withTranslation(de, "YES", ""), "SHARE", "");
  ASSERT_NE(po, de);
  std::ofstream(dir / "locale" / "de.po", std::ios::binary) << po;
  DataRoot root(dir);
  testing::internal::CaptureStderr();
  int saved = -1;
  Locale::chooseLanguage(saved, "de-DE");
  EXPECT_EQ(Locale::YES[2], "Yes");
  EXPECT_EQ(Locale::SHARE[2], "Share");
  EXPECT_EQ(Locale::NO[2], "Nein");
  EXPECT_EQ(Locale::YES[2], "Yes");
  Locale::useLanguage(2);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "ondrix: locale/de.po: not translated, shown in English: SHARE, YES\n");
  // A catalogue that is missing altogether: English, said once.
  fs::remove(dir / "locale" / "de.po");
  Locale::forgetCatalogues();
  testing::internal::CaptureStderr();
  EXPECT_EQ(Locale::NO[2], "No");
  EXPECT_EQ(Locale::YES[2], "Yes");
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("locale/de.po"), std::string::npos) << err;
}

TEST(Catalogues, TextsThatCountTakeTheirLanguagesPluralForms) {
  struct Case {
    int lang;
    long n;
    const char* shown;
  };
  for (auto c : {Case{7, 1, " punktu!"}, Case{7, 2, " punktów!"}, Case{7, 22, " punktów!"},
                 Case{2, 1, " Punkt!"}, Case{2, 12, " Punkte!"}, Case{5, 1, " ponto da meta!"},
                 Case{5, 0, " ponto da meta!"}, Case{11, 3, " pistettä!"},
                 Case{0, 1, " points short!"}, Case{1, 1, " points !"}})
    EXPECT_EQ(Locale::POINTS_SHORT.forCount(c.lang, c.n), c.shown) << c.lang << " " << c.n;
  EXPECT_EQ(Locale::MORE_MOVES[0], "+5 moves");
  EXPECT_EQ(Locale::MORE_MOVES[1], "+5 coups");
  EXPECT_EQ(Locale::MORE_MOVES[7], "+5 ruchów");
  EXPECT_EQ(Locale::MORE_MOVES[2], "+5 Züge");
  EXPECT_EQ(Locale::MORE_MOVES.forCount(7, 3), "+3 ruchy");
  EXPECT_EQ(Locale::TILES_CLEANED[7], "Usunięto 5 kafelków!");
  // The music's credit follows the translated rules.
  Locale::creditMusic("Somebody");
  EXPECT_TRUE(Locale::HELP_POPUP[2].starts_with("Über 10 = "));
  EXPECT_TRUE(Locale::HELP_POPUP[2].ends_with("\n\nMusik von Somebody"));
  Locale::creditMusic("");
  EXPECT_FALSE(Locale::HELP_POPUP[2].ends_with("Somebody"));
}

TEST(Catalogues, TheTemplateHoldsEveryTextOnceAsTranslatorsToolsReadIt) {
  // A template leaves Plural-Forms for each language to write.
  std::string text = replaced(Locale::catalogueTemplate(), "nplurals=INTEGER; plural=EXPRESSION;",
                              "nplurals=2; plural=(n != 1);");
  MvkCatalogue pot = MvkCatalogue::parse(text);
  EXPECT_EQ(pot.entries().size(), Locale::entries().size());
  for (auto& e : Locale::entries()) {
    bool found = false;
    for (auto& p : pot.entries()) found = found || p.context == e.key;
    EXPECT_TRUE(found) << e.key;
  }
  // Every source is the table's English, the count written %d.
  EXPECT_NE(pot.findEntry("MORE_MOVES", "+%d moves"), nullptr);
  EXPECT_NE(pot.findEntry("DR_COMPLETED", Locale::DR_COMPLETED[0]), nullptr);
}
