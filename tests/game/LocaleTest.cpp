/*
 * Checks the game's text table, the choice of language and how the texts draw. Two tests walk
 * Locale::entries(), one for unique keys, filled texts and the markup flag, the other to draw each
 * text in each language of Languages::all(). The drawing tests build an MvkText and read its
 * renderer and bitmap, so they judge real pixels and not only strings. The language and the help
 * text are static state of Locale, so a test that changes them has to put them back for the tests
 * after it.
 */
#include "game/Locale.h"

#include "game/Languages.h"

#include <gtest/gtest.h>

#include <set>

#include "mavik/text/MvkText.h"
#include "support/Ink.h"
#include "support/ScaleGuard.h"

namespace {

// chooseLanguage writes the static Locale::lang, which later tests would otherwise inherit. The
// destructor puts back -1 even when a failed ASSERT leaves the test early.
struct LangGuard {
  ~LangGuard() { Locale::lang = -1; }
};

}  // namespace

TEST(Locale, EntriesHoldBothLanguagesExactly) {
  // Spot checks of texts whose spaces and accents matter.
  EXPECT_EQ(Locale::DR_COMPLETED[0],
            "You already collected your free gift!\n\nA new one will be available in ");
  EXPECT_EQ(Locale::DR_COMPLETED[1],
            "Vous avez déjà récupéré votre cadeau !\n\nUn nouveau sera disponible dans");
  EXPECT_EQ(Locale::POINTS_SHORT[0], " points short!");
  EXPECT_EQ(Locale::POINTS_SHORT[1], " points !");
  EXPECT_EQ(Locale::SHUFFLE[1], "mélange!");
  EXPECT_EQ(Locale::TUTO_5_REMOVE_TILE[0], "10 = <font color='#f1c130' size='+16'>¼</font>");
  EXPECT_EQ(Locale::NOTIF_GIFT_CONTENT[1],
            "Une surprise t'attend dans Ondrix ! Qu'est-ce que c'est ?");
  // As written, the English text ends with a space and the French one does
  // not (the countdown joins either with one space: DailyRewardPopup).
  EXPECT_TRUE(Locale::DR_COMPLETED[0].ends_with("in "));
  EXPECT_TRUE(Locale::DR_COMPLETED[1].ends_with("dans"));

  auto& all = Locale::entries();
  EXPECT_EQ(all.size(), 87u);
  // insert() returns false in second for a key already in the set, so a duplicate is reported by
  // its name.
  std::set<std::string_view> keys;
  for (auto& e : all) {
    EXPECT_TRUE(keys.insert(e.key).second) << e.key;
    EXPECT_FALSE((*e.text)[0].empty()) << e.key;
    EXPECT_FALSE((*e.text)[1].empty()) << e.key;
    // Markup only where the texts carry it.
    bool tagged = (*e.text)[0].find('<') != std::string::npos;
    // The flag must agree with the presence of '<' in the English text. The drawing test below
    // passes the same flag on to MvkText.
    EXPECT_EQ(tagged, e.html) << e.key;
  }
}

TEST(Locale, TheHelpTextEndsWithTheMusicCredit) {
  Locale::creditMusic("Somebody");
  const std::string& en = Locale::HELP_POPUP[0];
  const std::string& fr = Locale::HELP_POPUP[1];
  // rfind takes the last match, since the credit closes the text. Both markers are 13 bytes long,
  // two line breaks and 11 characters ("Music from ", "Musique de "), hence e + 13 and f + 13.
  // Taking the rest of the string also proves that nothing follows the name.
  size_t e = en.rfind("\n\nMusic from "), f = fr.rfind("\n\nMusique de ");
  ASSERT_NE(e, std::string::npos);
  ASSERT_NE(f, std::string::npos);
  EXPECT_EQ(en.substr(e + 13), "Somebody");
  EXPECT_EQ(fr.substr(f + 13), "Somebody");
  // The first 41 characters, line break included, show that adding the credit left the start of
  // the text alone.
  EXPECT_EQ(en.substr(0, 41), "More than 10 = excess to the target tile\n");
  Locale::creditMusic("");
}

TEST(Locale, LanguageComesFromTheDeviceOnceThenFromTheSavedChoice) {
  LangGuard guard;
  struct Case {
    const char* device;
    int lang;
  };
  // Tags come with '-' or '_', in either case and with an encoding after a dot. French is also
  // found inside a tag ("x-fr-y"), while "dea" must not pass for "de". The codes nb, nn and no
  // share number 10, and a language without texts gives English, 0.
  for (auto c : {Case{"fr-CA", 1},
                 Case{"FR", 1},
                 Case{"x-fr-y", 1},
                 Case{"en-US", 0},
                 Case{"", 0},
                 Case{"de", 2},
                 Case{"de-DE", 2},
                 Case{"de_AT.UTF-8", 2},
                 Case{"es_MX", 3},
                 Case{"it-IT", 4},
                 Case{"pt-BR", 5},
                 Case{"pt_PT", 5},
                 Case{"nl_BE.UTF-8", 6},
                 Case{"pl-PL", 7},
                 Case{"sv_SE", 8},
                 Case{"da-DK", 9},
                 Case{"nb-NO", 10},
                 Case{"no", 10},
                 Case{"nn_NO", 10},
                 Case{"fi-FI", 11},
                 Case{"ja-JP", 0},
                 Case{"C", 0},
                 Case{"tr-TR", 0},
                 Case{"dea", 0}}) {
    // -1 stands for no choice yet. chooseLanguage takes it by reference and stores the result
    // there, so each case needs a fresh one, or the first answer would win over every later tag.
    int saved = -1;
    EXPECT_EQ(Locale::chooseLanguage(saved, c.device), c.lang) << c.device;
    EXPECT_EQ(saved, c.lang) << c.device;
    EXPECT_EQ(Locale::lang, c.lang) << c.device;
  }
  // The player chose a language: later runs keep it whatever the device says.
  int saved = 0;
  // The overload taking a number records the player's choice over the saved 0. The tag "fr-FR"
  // then changes nothing, and only another number, 1, replaces the 7.
  EXPECT_EQ(Locale::chooseLanguage(saved, 7), 7);
  EXPECT_EQ(saved, 7);
  EXPECT_EQ(Locale::chooseLanguage(saved, "fr-FR"), 7);
  EXPECT_EQ(Locale::chooseLanguage(saved, 1), 1);
  EXPECT_EQ(Locale::chooseLanguage(saved, "de"), 1);
  // A number this version does not know (a later one's language) reads as
  // English, and stays saved for that later version.
  saved = 99;
  EXPECT_EQ(Locale::chooseLanguage(saved, "de"), 0);
  EXPECT_EQ(saved, 99);
  EXPECT_EQ(Locale::YES[99], "Yes");
  // A number outside the table reads as English on both sides of the range. -1 is also the value
  // LangGuard leaves in Locale::lang.
  EXPECT_EQ(Locale::YES[-1], "Yes");
}

TEST(Locale, EveryTextOfEveryLanguageDrawsInTheGameFontWithoutMissingGlyphs) {
  ScaleGuard g(1);
  for (auto& e : Locale::entries()) {
    for (auto& language : Languages::all()) {
      int lang = language.number;
      const std::string& s = (*e.text)[lang];
      // The help text is set in the rules font, every other in the display font.
      const char* font = e.key == "HELP_POPUP" ? "_Station" : "_Heavitas";
      auto t = MvkText::create(0, 0, s, font, 20, 0xFFFFFF, false, false, false, e.html);
      EXPECT_FALSE(t->renderer()->usedDeviceFonts()) << e.key << " " << lang;
      EXPECT_EQ(t->renderer()->missingGlyphs(), 0) << e.key << " " << lang;
      // A text could look complete with some glyphs taken from another font, so each family the
      // renderer used must be the one asked for.
      for (auto& family : t->renderer()->familiesUsed())
        EXPECT_EQ(family, font) << e.key << " " << lang;
      // Catches a text that is laid out without errors but leaves its bitmap blank.
      EXPECT_GT(Ink::of(*t->bitmap()).count, 20) << e.key << " " << lang;
    }
  }
}

TEST(Locale, TheMarkupTextsShowTheirColoursAndSizes) {
  ScaleGuard g(1);
  auto html = [](const std::string& s) {
    return MvkText::create(0, 0, s, "_Heavitas", 24, 0xFFFFFF, false, false, false, true);
  };
  // Counts only fully opaque pixels of exactly this colour. The blended edges of the letters are
  // left out, so the count is lower than the area the eye sees.
  auto pixelsOf = [](const Bitmap& b, uint32_t rgb) {
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x) {
        uint32_t p = b.straightPixel(x, y);
        if ((p >> 24) == 255 && (p & 0xFFFFFF) == rgb) ++n;
      }
    return n;
  };
  struct Case {
    const LocaleText* text;
    uint32_t color;
  };
  for (auto c :
       {Case{&Locale::TUTO_3_DISPLAY_REST, 0x665BF7}, Case{&Locale::TUTO_5_REMOVE_TILE, 0xF1C130},
        Case{&Locale::TUTO_6_BOOM, 0xF1C130}, Case{&Locale::CONSENT_TERMS, 0x9999FF},
        Case{&Locale::CONSENT_PRIVACY, 0x9999FF}}) {
    for (int lang : {0, 1}) {
      // The base colour is white, so pixels of the expected colour can come only from the markup.
      auto t = html((*c.text)[lang]);
      EXPECT_GT(pixelsOf(*t->bitmap(), c.color), 30) << (*c.text)[lang];
    }
  }
  // The star is drawn 16 points bigger than the text around it.
  auto star = html(Locale::TUTO_5_REMOVE_TILE[0]);
  // The same characters without tags. The star is set at 24 + 16 = 40 points, about 1.67 times the
  // base size, so the limit of 1.4 leaves room for the font's line metrics.
  auto flat = MvkText::create(0, 0, "10 = ¼", "_Heavitas", 24, 0xFFFFFF);
  EXPECT_GT(star->textHeight(), flat->textHeight() * 1.4);
  // The links are underlined: more ink than the same words without markup.
  auto link = html(Locale::CONSENT_TERMS[0]);
  // Equal box widths show that the markup adds nothing to the layout, so the extra ink comes from
  // the line under the words.
  auto words = MvkText::create(0, 0, "terms of service", "_Heavitas", 24, 0xFFFFFF);
  EXPECT_EQ(link->boxWidth(), words->boxWidth());
  EXPECT_GT(Ink::of(*link->bitmap()).count, Ink::of(*words->bitmap()).count + 50);
}
