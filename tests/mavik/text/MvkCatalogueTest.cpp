/*
 * Checks the reading of gettext PO text: entries looked up by context and source text, plural
 * forms chosen by the header's rule, and malformed text refused. One sample catalogue serves the
 * lookup and plural tests, while short made-up texts cover other rules and errors. parse() reports
 * trouble by throwing with the line number in front, whereas load() returns false and fills in a
 * message.
 */
#include "mavik/text/MvkCatalogue.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const char* const PO = R"(# A comment
msgid ""
msgstr ""
"Language: pl\n"
"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\n"

msgctxt "YES"
msgid "Yes"
msgstr "Tak"

#. Two lines, escapes.
msgctxt "TWO"
msgid ""
"A \"quoted\"\n"
"line"
msgstr "Linia \\ \"cytat\"\n"
"druga"

msgctxt "MOVES"
msgid "+%d moves"
msgid_plural "+%d moves"
msgstr[0] "+%d ruch"
msgstr[1] "+%d ruchy"
msgstr[2] "+%d ruchów"

#, fuzzy
msgctxt "NO"
msgid "No"
msgstr "Nie"

msgctxt "EMPTY"
msgid "Empty"
msgstr ""

#~ msgctxt "OLD"
#~ msgid "Old"
#~ msgstr "Stary"
)";

}  // namespace

TEST(MvkCatalogue, ReadsEntriesByContextWithTheirEscapesAndContinuations) {
  MvkCatalogue c = MvkCatalogue::parse(PO);
  EXPECT_EQ(c.header("Language"), "pl");
  // The five are YES, TWO, MOVES, NO and EMPTY. The header is not counted, while the fuzzy and the
  // empty entry are kept here although find() passes them over.
  EXPECT_EQ(c.entries().size(), 5u);  // the obsolete one is left out
  ASSERT_NE(c.find("YES", "Yes"), nullptr);
  EXPECT_EQ(*c.find("YES", "Yes"), "Tak");
  EXPECT_EQ(c.find("OTHER", "Yes"), nullptr) << "the context is part of the key";
  EXPECT_EQ(c.find("YES", "Yes!"), nullptr) << "a changed source is not translated";
  ASSERT_NE(c.find("TWO", "A \"quoted\"\nline"), nullptr);
  EXPECT_EQ(*c.find("TWO", "A \"quoted\"\nline"), "Linia \\ \"cytat\"\ndruga");
  EXPECT_EQ(c.find("NO", "No"), nullptr) << "a fuzzy entry is not shown";
  EXPECT_EQ(c.find("EMPTY", "Empty"), nullptr) << "an empty one neither";
  EXPECT_EQ(c.find("OLD", "Old"), nullptr);
  // An entry's line is that of its msgctxt, not of the comment above it.
  EXPECT_EQ(c.findEntry("TWO", "A \"quoted\"\nline")->line, 12);
}

TEST(MvkCatalogue, ThePluralRulePicksTheForm) {
  MvkCatalogue c = MvkCatalogue::parse(PO);
  EXPECT_EQ(c.pluralCount(), 3);
  struct Case {
    long n;
    const char* form;
  };
  // For 22, 22 % 10 is 2 and 22 % 100 is at least 20, so form 1 is picked. For 12 and 112 the
  // remainder by 100 is 12, neither below 10 nor from 20 up, so they fall to form 2.
  for (auto k : {Case{1, "+%d ruch"}, Case{2, "+%d ruchy"}, Case{4, "+%d ruchy"},
                 Case{5, "+%d ruchów"}, Case{12, "+%d ruchów"}, Case{22, "+%d ruchy"},
                 Case{25, "+%d ruchów"}, Case{112, "+%d ruchów"}, Case{0, "+%d ruchów"}}) {
    ASSERT_NE(c.find("MOVES", "+%d moves", k.n), nullptr) << k.n;
    EXPECT_EQ(*c.find("MOVES", "+%d moves", k.n), k.form) << k.n;
  }
  // Other rules, and the English rule without a header.
  struct Rule {
    const char* header;
    long n;
    int index;
  };
  // A comparison used as the whole rule gives 0 or 1 as the index. In the last rule 21 ends in 1
  // and is not 11, so the bracket is true and its negation gives 0.
  for (auto r :
       {Rule{"nplurals=2; plural=(n > 1);", 0, 0}, Rule{"nplurals=2; plural=(n > 1);", 2, 1},
        Rule{"nplurals=2; plural=n != 1;", 0, 1}, Rule{"nplurals=1; plural=0;", 7, 0},
        Rule{"nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;", 3, 1},
        Rule{"nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;", 5, 2},
        Rule{"nplurals=2; plural=!(n % 10 == 1 && n % 100 != 11);", 21, 0}}) {
    // The header line needs an escaped line feed inside the quotes and a real one after them.
    std::string po = std::string("msgid \"\"\nmsgstr \"Plural-Forms: ") + r.header + "\\n\"\n";
    EXPECT_EQ(MvkCatalogue::parse(po).pluralIndex(r.n), r.index) << r.header << " n=" << r.n;
  }
  EXPECT_EQ(MvkCatalogue::parse("").pluralIndex(1), 0);
  EXPECT_EQ(MvkCatalogue::parse("").pluralIndex(3), 1);
}

TEST(MvkCatalogue, ATextThatIsNoCatalogueIsRefusedWithItsLine) {
  struct Case {
    const char* text;
    const char* line;
  };
  for (auto c :
       {Case{"msgid \"a\"\nmsgstr \"b", "line 2"}, Case{"msgid \"a\"\n\"x\" y\n", "line 2"},
        Case{"msgid \"a\"\nmsgstr \"b\"\nmsgtxt \"c\"\n", "line 3"},
        Case{"msgstr \"b\"\n", "line 1"}, Case{"msgid \"a\"\n", "line 1"},
        Case{"msgid \"a\\q\"\nmsgstr \"\"\n", "line 1"},
        Case{"msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[1] \"c\"\n", "line 3"}}) {
    try {
      MvkCatalogue::parse(c.text);
      // Reached only when parse() accepted the text; the failure is recorded and the loop goes on
      // to the next one.
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.line)) << e.what() << " for " << c.text;
    }
  }
  // A broken plural expression is refused while parsing, before any number is asked for.
  EXPECT_THROW(
      MvkCatalogue::parse("msgid \"\"\nmsgstr \"Plural-Forms: nplurals=2; plural=(n ? ;\\n\"\n"),
      std::runtime_error);
  std::string error;
  EXPECT_FALSE(MvkCatalogue::load("/nonexistent/x.po", error));
  EXPECT_FALSE(error.empty());
}
