/*
 * Checks the conversion of a small HTML subset into Pango markup. Exact results are compared in a
 * table, and outputs are also given to Pango's own parser, which rejects anything not well formed.
 * Input that is not understood is either dropped or shown as text, but must never break the
 * markup. Sizes come out in Pango units, 1024 to a pixel here.
 */
#include "mavik/text/HtmlToPango.h"

#include <gtest/gtest.h>
#include <pango/pango.h>

namespace {

// Only success matters, so all results and the error are passed as null. The length -1 means that
// the text ends at its null character.
bool parses(const std::string& markup) {
  return pango_parse_markup(markup.c_str(), -1, 0, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

TEST(HtmlToPango, ConvertsTheSubsetAndEscapesEverythingElse) {
  struct Case {
    const char* html;
    const char* markup;
  };
  // An unusable attribute is dropped but its font tag still opens a span, so the closing tag has a
  // partner. For crossed tags, closing the outer one also closes the inner one, which is opened
  // again after it. A tag that never reaches its ">" is shown as text.
  const Case cases[] = {
      // The game's own markup.
      {"1<font color='#665bf7' size='+4'>1</font> !",
       "1<span foreground=\"#665bf7\" size=\"24576\">1</span> !"},
      {"<font color='#9999ff'><u>terms</u></font>",
       "<span foreground=\"#9999ff\"><u>terms</u></span>"},
      {"a<br>b<BR/>c", "a\nb\nc"},
      {"<b>x</b><i>y</i>", "<b>x</b><i>y</i>"},
      // Characters that mean something in markup are shown as written.
      {"Tom & Jerry", "Tom &amp; Jerry"},
      {"1 < 2 > 0", "1 &lt; 2 &gt; 0"},
      {"<", "&lt;"},
      {"a <3 b", "a &lt;3 b"},
      {"\"q\" 'a'", "&quot;q&quot; &apos;a&apos;"},
      {"&amp;&lt;&#65;&#x42;&bogus; &", "&amp;&lt;AB&amp;bogus; &amp;"},
      {"&#0;&#xD800;x", "x"},
      // Unknown tags are dropped, their content kept.
      {"<script>alert(1)</script>", "alert(1)"},
      {"<span foreground='red'>x</span>", "x"},
      {"<font onclick='x'>y</font>", "<span>y</span>"},
      // Unbalanced and crossed tags still make well-formed markup.
      {"<u>open", "<u>open</u>"},
      {"close</u>", "close"},
      {"<b><u>x</b>y</u>", "<b><u>x</u></b><u>y</u>"},
      {"<font color='#12345'>bad colour</font>", "<span>bad colour</span>"},
      {"<font size='huge'>x</font>", "<span>x</span>"},
      {"<font color=\"#ABCDEF\">x</font>", "<span foreground=\"#ABCDEF\">x</span>"},
      {"<font face='A\"B'>x</font>", "<span font_family=\"A&quot;B\">x</span>"},
      {"<u", "&lt;u"},
      {"<font color='#fff", "&lt;font color=&apos;#fff"},
  };
  for (auto& c : cases) {
    // The current size is 20 pixels at scale 1, so size='+4' gives 24 pixels, written as 24 * 1024
    // = 24576.
    std::string out = HtmlToPango::convert(c.html, 20, 1);
    EXPECT_EQ(out, c.markup) << c.html;
    EXPECT_TRUE(parses(out)) << c.html << " -> " << out;
  }
}

// A relative size is multiplied by the scale and added to the enclosing size: 10 + 4 = 14 pixels
// gives 14336, and a further 4 gives 18432. For '-50' the sum is -40, which is raised to 1 pixel,
// or 1024.
TEST(HtmlToPango, SizesArePointsScaledAndRelativeToTheCurrentOne) {
  // +16 points at scale 2 on a 40-pixel field: 72 pixels.
  EXPECT_EQ(HtmlToPango::convert("<font size='+16'>x</font>", 40, 2),
            "<span size=\"73728\">x</span>");
  // Nested relative sizes add up; an absolute size replaces.
  EXPECT_EQ(HtmlToPango::convert("<font size='+4'><font size='+4'>x</font></font>", 10, 1),
            "<span size=\"14336\"><span size=\"18432\">x</span></span>");
  // 30 * 1.5 = 45 pixels, or 46080; the field's own size of 10 plays no part.
  EXPECT_EQ(HtmlToPango::convert("<font size='30'>x</font>", 10, 1.5),
            "<span size=\"46080\">x</span>");
  // A size can not fall below one pixel.
  EXPECT_EQ(HtmlToPango::convert("<font size='-50'>x</font>", 10, 1),
            "<span size=\"1024\">x</span>");
}

TEST(HtmlToPango, HostileInputAlwaysMakesValidMarkup) {
  // For these only validity is checked, not the exact text. The numeric references include one
  // just past the last Unicode code point, 10FFFF, and one too large for 32 bits.
  const char* inputs[] = {
      "<<<>>>",
      "</font></font><font>",
      "<font color='#ffffff' size='+4'><u><b>",
      "&#x110000;&#99999999999;&#;&#x;&",
      "<a href=\"javascript:x\">link</a>",
      "<!-- comment -->",
      "<![CDATA[x]]>",
      "<?xml version='1.0'?>",
      "<font color=#ff0000>x",
      "<font size=+4 color='#00ff00'>x</font>",
      "<b attr>x</b>",
      "\xC3\xA9\xE2\x82\xAC",
      "<br><br/><br />",
      "<u><u><u>deep</u>",
      "</>",
      "< b>",
      "<1>x</1>",
      "<font\ncolor='#000000'>y",
  };
  for (const char* in : inputs) {
    std::string out = HtmlToPango::convert(in, 12, 1);
    EXPECT_TRUE(parses(out)) << in << " -> " << out;
  }
}

TEST(HtmlToPango, EscapeCoversTheFiveMarkupCharacters) {
  EXPECT_EQ(HtmlToPango::escape("<a href=\"x\">&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&amp;&apos;&lt;/a&gt;");
  // Doubled characters must be escaped one by one, since a single bare "<" or "&" makes the parser
  // fail.
  EXPECT_TRUE(parses(HtmlToPango::escape("<<&&>>\"'")));
}
