/*
 * Checks how a text is measured, placed, styled and drawn into its own bitmap, mostly by comparing
 * the ink found in that bitmap. Sizes given at creation are multiplied by the global
 * MvkCore::scale, so each test first sets a scale through ScaleGuard. Property setters replace the
 * bitmap when something changes, which lets the tests detect a redraw by comparing pointers. Later
 * tests cover glows, the HTML subset, fallback fonts, disposal, and pixels that are released and
 * brought back.
 */
#include "mavik/text/MvkText.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "support/Ink.h"
#include "support/ScaleGuard.h"

namespace {

const char* const FONT = "DejaVu Sans";

// A box of 0 × 0 turns auto size on, so the label takes the size of its text.
std::shared_ptr<MvkText> label(const std::string& s, double size = 20) {
  return MvkText::create(0, 0, s, FONT, size, 0xFFFFFF);
}

}  // namespace

TEST(MvkTextBox, PointsAreScaledUnlessFixed) {
  // At 1.5 the box of 400 × 200 becomes 600 × 300 and the font size 36 becomes 54.
  ScaleGuard g(1.5);
  auto boxed = MvkText::create(400, 200, "Hello", FONT, 36, 0xFFFFFF);
  EXPECT_EQ(boxed->boxWidth(), 600);
  EXPECT_EQ(boxed->boxHeight(), 300);
  EXPECT_EQ(boxed->bitmap()->width(), 600);
  EXPECT_EQ(boxed->bitmap()->height(), 300);
  EXPECT_DOUBLE_EQ(boxed->fontSize(), 54);
  EXPECT_FALSE(boxed->autoSize());

  // After the bold flag come two flags that keep the width or the height as given, each without
  // touching the other side.
  auto fixedW = MvkText::create(400, 200, "Hello", FONT, 36, 0xFFFFFF, false, true);
  EXPECT_EQ(fixedW->boxWidth(), 400);
  EXPECT_EQ(fixedW->boxHeight(), 300);
  auto fixedH = MvkText::create(400, 200, "Hello", FONT, 36, 0xFFFFFF, false, false, true);
  EXPECT_EQ(fixedH->boxWidth(), 600);
  EXPECT_EQ(fixedH->boxHeight(), 200);
  // 33 × 1.35 = 44.55: truncated.
  MvkCore::scale = 1.35;
  EXPECT_EQ(MvkText::create(33, 33, "x", FONT)->boxWidth(), 44);
}

TEST(MvkTextBox, AutoSizeFitsTheTextAndNeverWraps) {
  ScaleGuard g(1);
  auto ok = label("OK");
  EXPECT_TRUE(ok->autoSize());
  // The text's size is rounded up and gains 2 pixels on each side: a width of 27.3 would give 28 +
  // 4 = 32.
  EXPECT_EQ(ok->boxWidth(), int(std::ceil(ok->textWidth())) + 4);
  EXPECT_EQ(ok->boxHeight(), int(std::ceil(ok->textHeight())) + 4);
  EXPECT_EQ(ok->width(), ok->boxWidth());
  EXPECT_EQ(ok->height(), ok->boxHeight());

  std::string longText(300, 'w');
  // A space after every 20 letters gives a wrapping layout plenty of places to break, so staying
  // on one line means something.
  for (int i = 20; i < 300; i += 21) longText[i] = ' ';
  auto wide = label(longText);
  EXPECT_EQ(wide->boxHeight(), ok->boxHeight());  // still one line
  EXPECT_GT(wide->boxWidth(), 2000);
  // Only line feeds break lines.
  auto two = label("OK\nOK");
  EXPECT_GT(two->boxHeight(), ok->boxHeight() + ok->textHeight() * 0.9);
  // Either side 0 or less turns auto size on.
  EXPECT_TRUE(MvkText::create(-1, 100, "x", FONT)->autoSize());
  EXPECT_TRUE(MvkText::create(100, 0, "x", FONT)->autoSize());
}

TEST(MvkTextBox, ATextTooBigForItsBoxIsDrawnSmallerUntilItsInkFits) {
  ScaleGuard g(1);
  auto box = MvkText::create(120, 40, "one two three four five six", FONT, 20, 0xFFFFFF);
  EXPECT_EQ(box->bitmap()->width(), 120);
  EXPECT_EQ(box->bitmap()->height(), 40);
  EXPECT_EQ(box->fontSize(), 20);
  // fontSize() keeps the size asked for, while shownFontSize() tells the reduced one really drawn.
  EXPECT_LT(box->shownFontSize(), 20);
  EXPECT_GE(box->shownFontSize(), 10);
  // The renderer measures ink from the top of the text, so textTop() is added to get box
  // coordinates. Half a pixel is allowed for soft edges.
  EXPECT_GE(box->textTop() + box->renderer()->inkTop(), -0.5);
  EXPECT_LE(box->textTop() + box->renderer()->inkBottom(), 40.5);
  EXPECT_FALSE(box->renderer()->overflowsWidth());
  // A text that fits keeps its size.
  auto fits = MvkText::create(120, 40, "one", FONT, 20, 0xFFFFFF);
  EXPECT_EQ(fits->shownFontSize(), 20);
  // Half the size is the least: a text still too long is then cut at the box.
  std::string words = "one two three four five six seven eight nine ten eleven twelve";
  // Thirty-six words do not fit even at size 10, so the text stays taller than its box while the
  // bitmap keeps the box's 40 pixels.
  auto cut = MvkText::create(120, 40, words + " " + words + " " + words, FONT, 20, 0xFFFFFF);
  EXPECT_EQ(cut->shownFontSize(), 10);
  EXPECT_EQ(cut->bitmap()->height(), 40);
  EXPECT_GT(cut->textHeight(), 40);
}

TEST(MvkTextPlacement, VerticalAlignmentsFollowTheMarginRule) {
  ScaleGuard g(1);
  auto t = MvkText::create(200, 100, "Ag", FONT, 20, 0xFFFFFF);
  double th = t->textHeight();
  // The offset is cut to a whole pixel. With a text height of 23.4 the middle is int(38.3) = 38
  // and the bottom int(74.6) = 74, while the top is a fixed 2.
  EXPECT_EQ(t->textTop(), int(100 / 2.0 - th / 2));
  // Read now, because the next setVAlign replaces the bitmap.
  int middleInk = Ink::of(*t->bitmap()).top;

  t->setVAlign("top");
  EXPECT_EQ(t->textTop(), 2);
  int topInk = Ink::of(*t->bitmap()).top;
  t->setVAlign("bottom");
  EXPECT_EQ(t->textTop(), int(100 - th - 2));
  int bottomInk = Ink::of(*t->bitmap()).top;
  // The drawn text moves by exactly the placement difference.
  EXPECT_EQ(middleInk - topInk, int(100 / 2.0 - th / 2) - 2);
  EXPECT_EQ(bottomInk - topInk, int(100 - th - 2) - 2);
  // Its logical top and bottom edges sit 2 pixels inside the box.
  EXPECT_LE(100 - (t->textTop() + th), 3);
  // Cutting the offset can only widen the gap at the bottom: at a height of 23.4 the text ends at
  // 97.4, which leaves 2.6, so the gap lies between 2 and 3.
  EXPECT_GE(100 - (t->textTop() + th), 2);
}

TEST(MvkTextPlacement, HorizontalAlignmentIsDoneInsideTheBox) {
  ScaleGuard g(1);
  auto t = MvkText::create(300, 60, "Hi", FONT, 20, 0xFFFFFF);
  t->setHAlign("left");
  Ink left = Ink::of(*t->bitmap());
  t->setHAlign("center");
  Ink centre = Ink::of(*t->bitmap());
  t->setHAlign("right");
  Ink right = Ink::of(*t->bitmap());
  EXPECT_LE(left.left, 5);
  EXPECT_GE(right.right, 300 - 6);
  // Glyphs carry uneven blank space at their sides, so the middle of the ink may miss 150 by a few
  // pixels.
  EXPECT_NEAR((centre.left + centre.right) / 2.0, 150, 3);
}

TEST(MvkTextPlacement, BadAlignmentsRaiseTheFixedMessageAndChangeNothing) {
  ScaleGuard g(1);
  auto t = MvkText::create(200, 100, "x", FONT);
  t->setVAlign("top");
  // Holding the old bitmap keeps its address from being reused, so equal pointers at the end prove
  // that nothing was redrawn.
  auto before = t->bitmap();
  struct Case {
    std::function<void()> set;
    std::string message;
  };
  // Names are case-sensitive and belong to one axis: "middle" is vertical only, "center"
  // horizontal only. An empty name is refused as well, with a message that ends after the colon
  // and space.
  const Case cases[] = {
      {[&] { t->setHAlign("middle"); }, "Invalid horizontal align: middle"},
      {[&] { t->setHAlign(""); }, "Invalid horizontal align: "},
      {[&] { t->setHAlign("Left"); }, "Invalid horizontal align: Left"},
      {[&] { t->setVAlign("center"); }, "Invalid vertical align: center"},
      {[&] { t->setVAlign("TOP"); }, "Invalid vertical align: TOP"},
  };
  for (auto& c : cases) {
    try {
      c.set();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_EQ(t->hAlign(), "center");
  EXPECT_EQ(t->vAlign(), "top");
  EXPECT_EQ(t->bitmap(), before);
}

TEST(MvkTextProperties, RedrawOnlyOnARealChange) {
  ScaleGuard g(1);
  auto t = MvkText::create(200, 60, "12", FONT, 20, 0xFFFFFF);
  struct Case {
    const char* name;
    std::function<void()> same, different;
  };
  // The cases run in order on one text and their changes add up. Each "same" setter must therefore
  // match the state at its turn: most read the current value, while "12" and FONT hold because no
  // earlier case changes them.
  const Case cases[] = {
      {"text", [&] { t->setText("12"); }, [&] { t->setText("13"); }},
      {"fontName", [&] { t->setFontName(FONT); }, [&] { t->setFontName("DejaVu Serif"); }},
      {"fontSize", [&] { t->setFontSize(t->fontSize()); }, [&] { t->setFontSize(31); }},
      {"color", [&] { t->setColor(t->color()); }, [&] { t->setColor(0x123456); }},
      {"hAlign", [&] { t->setHAlign(t->hAlign()); }, [&] { t->setHAlign("left"); }},
      {"vAlign", [&] { t->setVAlign(t->vAlign()); }, [&] { t->setVAlign("bottom"); }},
      {"bold", [&] { t->setBold(t->bold()); }, [&] { t->setBold(!t->bold()); }},
      {"italic", [&] { t->setItalic(t->italic()); }, [&] { t->setItalic(!t->italic()); }},
      {"underline", [&] { t->setUnderline(t->underline()); },
       [&] { t->setUnderline(!t->underline()); }},
      {"kerning", [&] { t->setKerning(t->kerning()); }, [&] { t->setKerning(!t->kerning()); }},
  };
  for (auto& c : cases) {
    // The old bitmap is held across both setters; if it were freed, a new one could land at the
    // same address and pass for no redraw.
    auto before = t->bitmap();
    c.same();
    EXPECT_EQ(t->bitmap(), before) << c.name << " redrew for the same value";
    c.different();
    EXPECT_NE(t->bitmap(), before) << c.name << " did not redraw";
  }
  EXPECT_EQ(t->text(), "13");
  EXPECT_DOUBLE_EQ(t->fontSize(), 31);  // pixels, not scaled again
}

TEST(MvkTextProperties, StylesChangeWhatIsDrawn) {
  ScaleGuard g(1);
  auto plain = label("Word");
  auto bold = MvkText::create(0, 0, "Word", FONT, 20, 0xFFFFFF, true);
  EXPECT_GT(Ink::of(*bold->bitmap()).count, Ink::of(*plain->bitmap()).count);
  auto underlined = label("Word");
  underlined->setUnderline(true);
  // The margin of 20 pixels asks for a real line under the word, not a slight change in soft
  // edges.
  EXPECT_GT(Ink::of(*underlined->bitmap()).count, Ink::of(*plain->bitmap()).count + 20);
  // The colour is the text's: white text, white pixels.
  auto* b = plain->bitmap().get();
  Ink ink = Ink::of(*b, 255);
  ASSERT_TRUE(ink.any());
  EXPECT_EQ(b->straightPixel(ink.left, ink.top) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(MvkTextGlow, WidensTheBitmapByTwiceTheLastBlurAndShiftsTheText) {
  ScaleGuard g(1);
  auto t = MvkText::create(200, 60, "Glow", FONT, 24, 0xFFFFFF);
  Ink bare = Ink::of(*t->bitmap());
  // A glow of no opacity only moves the text.
  t->addGlowFilter(0x000000, 0, 4, 4, 100);
  // The widening is twice the horizontal blur: 200 + 2 × 4 = 208. The height stays as it was, and
  // the text moves right by one blur, 4 pixels.
  EXPECT_EQ(t->bitmap()->width(), 208);
  EXPECT_EQ(t->bitmap()->height(), 60);
  EXPECT_EQ(t->width(), 208);
  Ink shifted = Ink::of(*t->bitmap());
  EXPECT_EQ(shifted.left, bare.left + 4);
  EXPECT_EQ(shifted.top, bare.top);

  // The usual outline: dark pixels around the white text.
  t->addGlowFilter(0x000000, 0.7, 3, 3, 100);
  EXPECT_EQ(t->glows().size(), 2u);
  // Widenings do not add up: with a last blur of 3 the width is 200 + 2 × 3 = 206, not 214.
  EXPECT_EQ(t->bitmap()->width(), 206);  // the last glow sets the widening
  Ink outlined = Ink::of(*t->bitmap(), 32);
  // The text now starts 3 pixels in instead of 4, which is exactly shifted.left - 1. Ink further
  // left than that can only be the glow.
  EXPECT_LT(outlined.left, shifted.left - 1);
  EXPECT_GT(outlined.count, shifted.count);
  uint32_t rim = t->bitmap()->straightPixel(outlined.left, (outlined.top + outlined.bottom) / 2);
  EXPECT_LT(rim & 0xFF, 0x40u);

  // An auto-sized label widens the same way.
  auto l = label("OK");
  // Taken before the glow, since boxWidth() leaves the widening out and only the bitmap grows, by
  // 8.
  int w = l->boxWidth();
  l->addGlowFilter(0x000000, 0.7, 4, 4, 100);
  EXPECT_EQ(l->bitmap()->width(), w + 8);
  EXPECT_EQ(l->boxWidth(), w);
}

TEST(MvkTextMarkup, TheHtmlSubsetSetsColoursSizesAndUnderlines) {
  ScaleGuard g(1);
  auto coloured = MvkText::create(0, 0, "A<font color='#ff0000'>B</font>", FONT, 30, 0x000000,
                                  false, false, false, true);
  // text() gives back the markup as it was set, not the visible letters.
  EXPECT_EQ(coloured->text(), "A<font color='#ff0000'>B</font>");
  int red = 0, black = 0;
  auto& b = *coloured->bitmap();
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      uint32_t p = b.straightPixel(x, y);
      // Soft edge pixels are skipped, because rounding in nearly clear pixels can shift their
      // colour; only almost opaque ones are counted by exact colour.
      if ((p >> 24) < 250) continue;
      if ((p & 0xFFFFFF) == 0xFF0000) ++red;
      if ((p & 0xFFFFFF) == 0) ++black;
    }
  EXPECT_GT(red, 20);
  EXPECT_GT(black, 20);

  auto small = MvkText::create(0, 0, "10 = x", FONT, 20, 0, false, false, false, true);
  auto big = MvkText::create(0, 0, "10 = <font size='+16'>x</font>", FONT, 20, 0, false, false,
                             false, true);
  EXPECT_GT(big->textHeight(), small->textHeight() * 1.5);

  auto plainU = MvkText::create(0, 0, "terms", FONT, 20, 0, false, false, false, true);
  auto htmlU = MvkText::create(0, 0, "<u>terms</u>", FONT, 20, 0, false, false, false, true);
  // Underlining adds ink but no width.
  EXPECT_EQ(htmlU->boxWidth(), plainU->boxWidth());
  EXPECT_GT(Ink::of(*htmlU->bitmap()).count, Ink::of(*plainU->bitmap()).count + 20);
}

TEST(MvkTextMarkup, HostileTextIsShownAsWritten) {
  ScaleGuard g(1);
  // Without the HTML flag markup is only text.
  auto tagged = label("<b>x</b>");
  // All eight characters of the tagged text are drawn, so it is far wider than the single letter.
  EXPECT_GT(tagged->textWidth(), label("x")->textWidth() * 4);
  struct Case {
    const char* html;
    const char* shownAs;
  };
  // Unknown tags vanish but their content stays, a lone & or < is kept as a character, an unclosed
  // tag or a wrong closing one does no harm, and <br> acts as a line feed.
  const Case cases[] = {
      {"<script>alert(1)</script>", "alert(1)"},
      {"Tom & Jerry", "Tom & Jerry"},
      {"1 < 2", "1 < 2"},
      {"<u>open", "open"},
      {"<font color='#ff0000'>x</b>", "x"},
      {"a<br>b", "a\nb"},
  };
  for (auto& c : cases) {
    auto html = MvkText::create(0, 0, c.html, FONT, 20, 0, false, false, false, true);
    auto plain = label(c.shownAs);
    // Measured sizes are compared instead of pixels, so the underline and the colour left on by
    // the markup do not disturb the match.
    EXPECT_NEAR(html->textWidth(), plain->textWidth(), 0.01) << c.html;
    EXPECT_NEAR(html->textHeight(), plain->textHeight(), 0.01) << c.html;
  }
  // Bytes that are not UTF-8 are repaired, not refused.
  EXPECT_GT(label("ab\xFF\xFE")->textWidth(), label("ab")->textWidth());
}

TEST(MvkTextFonts, MissingFontsFallBackToDeviceFonts) {
  ScaleGuard g(1);
  auto t = MvkText::create(0, 0, "Fallback", "No Such Font Anywhere", 20, 0xFFFFFF);
  EXPECT_TRUE(t->renderer()->usedDeviceFonts());
  EXPECT_GT(Ink::of(*t->bitmap()).count, 50);
  // An empty text still makes a valid, empty picture.
  auto empty = label("");
  EXPECT_EQ(empty->text(), "");
  // No letters leave just the two side margins of 2 pixels, yet the height still has room for a
  // line.
  EXPECT_EQ(empty->boxWidth(), 4);
  EXPECT_GT(empty->boxHeight(), 4);
  EXPECT_FALSE(Ink::of(*empty->bitmap(), 1).any());
}

TEST(MvkTextLifecycle, DisposeFreesTheBitmapAndLeavesASafeShell) {
  ScaleGuard g(1);
  auto t = label("bye");
  // A weak pointer watches the bitmap without keeping it alive, so its expiry shows that dispose()
  // let go of the last owner.
  std::weak_ptr<Bitmap> bmp = t->bitmap();
  EXPECT_FALSE(t->mouseEnabled);
  EXPECT_FALSE(t->mouseChildren);
  EXPECT_EQ(t->typeName(), "MvkText");
  t->dispose();
  EXPECT_TRUE(bmp.expired());
  EXPECT_EQ(t->numChildren(), 0);
  EXPECT_EQ(t->renderer(), nullptr);
  t->setText("again");  // nothing to draw with: ignored
  EXPECT_EQ(t->bitmap(), nullptr);
}

TEST(MvkTextLifecycle, APictureLetGoComesBackAsDrawnEvenAfterTheTextChanged) {
  ScaleGuard g(1);
  auto t = label("Score", 30);
  t->addGlowFilter(0x000000, 0.7, 3, 3, 100);
  // Holding the picture keeps it alive after the text has moved on to a new one.
  BitmapPtr first = t->bitmap();
  const Bitmap& reader = *first;
  size_t n = size_t(first->width()) * first->height();
  // A copy made before anything changes, to compare with the pixels read again after the release.
  std::vector<uint32_t> drawn(reader.data(), reader.data() + n);
  EXPECT_GT(Ink::of(*first, 1).count, 0);
  // Once a renderer holds its texture a text keeps no second copy.
  EXPECT_TRUE(first->canReleasePixels());
  // The changes come before the release on purpose: pixels rebuilt from the text's current state
  // would show "Level 12" at size 18, not the "Score" first drawn.
  t->setText("Level 12");
  t->setFontSize(18);
  first->releasePixels();
  EXPECT_FALSE(first->holdsPixels());
  // Reading the data after the release brings the pixels back, and they must match exactly.
  EXPECT_EQ(std::vector<uint32_t>(reader.data(), reader.data() + n), drawn);
  EXPECT_NE(t->bitmap(), first);
  EXPECT_NE(t->bitmap()->width(), first->width());
}

TEST(MvkTextFonts, LabelsLeaveRoomForTheirOutline) {
  ScaleGuard g(1);
  // The display font's own line box hugs its capitals; lines are made at
  // least 1.2 em high, the room shared above and below.
  for (const char* font : {"_Heavitas", "_Station"}) {
    auto t = MvkText::create(0, 0, "NEXT", font, 100, 0xFFFFFF);
    Ink ink = Ink::of(*t->bitmap(), 1);
    // At size 100 the least line height is 1.2 × 100 = 120; the small slack allows for rounding in
    // the measurement.
    EXPECT_GE(t->textHeight(), 119.9) << font;
    EXPECT_GE(ink.top, 10) << font;
    // The last row is boxHeight() - 1, so this counts the empty rows below the ink, just as
    // ink.top counts those above it.
    EXPECT_GE(t->boxHeight() - 1 - ink.bottom, 10) << font;
  }
}
