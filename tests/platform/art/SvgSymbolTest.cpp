/*
 * Checks how SVG text turns into frames, bounds and text boxes, and how art that can't be used is
 * refused. Most tests hand a literal to fromData and read the result back by frame number, counted
 * from 1, with 0 for the whole document. The tests of refusals by file write into a SaveTestDir of
 * their own and go through fromFile, whose exception text must begin with the path.
 * declaresEntities is also asked directly, since it judges plain text without building a symbol.
 */
#include "platform/art/SvgSymbol.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/SaveTestDir.h"

namespace {

TEST(SvgSymbol, FramesAreTheNumberedTopLevelGroups) {
  auto art = SvgSymbol::fromData(R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="50">
    <g id="frame1"><rect x="5" y="5" width="10" height="20" fill="red"/></g>
    <g id="frame2"><circle cx="25" cy="25" r="25" fill="blue"/></g>
    <g id="frame4"><rect width="50" height="50" fill="green"/></g></svg>)");
  // Numbering must run without a gap: frame1 and frame2 count, then the missing frame3 ends the
  // timeline, so the answer is 2 and not 3 or 4.
  EXPECT_TRUE(art->hasTimeline());
  EXPECT_EQ(art->frameCount(), 2);  // frame4 does not follow frame2
  // Bounds come from the shapes drawn in the frame, not from the 50 by 50 page. The rect gives 5,
  // 10 and 20; the circle of radius 25 reaches from 0 to 50 both ways.
  Rect one = art->frameBounds(1), two = art->frameBounds(2);
  EXPECT_EQ(one.x, 5);
  EXPECT_EQ(one.width, 10);
  EXPECT_EQ(one.height, 20);
  EXPECT_EQ(two.width, 50);
  EXPECT_EQ(two.height, 50);
}

TEST(SvgSymbol, TextBoxesBelongToTheirFrame) {
  auto art =
      SvgSymbol::fromData(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">
    <g id="frame1"><rect width="200" height="100" fill="#222"/>
      <rect id="txtScore" x="10" y="20" width="150" height="40" fill="none" data-text="0"
            data-font="_Heavitas" data-size="36" data-color="#ffcc00" data-align="right"/></g>
    <g id="frame2"><rect width="200" height="100" fill="#444"/></g></svg>)");
  // Frame 1 holds two rects, but the background has no data-text and so makes no box. The size is
  // asserted first because reading boxes[0] of an empty list would be undefined.
  auto boxes = art->textBoxes(1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].id, "txtScore");
  EXPECT_EQ(boxes[0].box.x, 10);
  EXPECT_EQ(boxes[0].box.width, 150);
  EXPECT_EQ(boxes[0].font, "_Heavitas");
  EXPECT_EQ(boxes[0].size, 36);
  EXPECT_EQ(boxes[0].color, 0xFFCC00u);
  EXPECT_EQ(boxes[0].align, "right");
  EXPECT_TRUE(art->textBoxes(2).empty());
}

TEST(SvgSymbol, UnreadableArtIsAnErrorNamingTheFile) {
  EXPECT_THROW(SvgSymbol::fromData("<svg"), std::runtime_error);
  SaveTestDir dir;
  SaveTestDir::write(dir.file("broken.svg"), "<svg");
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here. The kind
  // of file has to be settled without such an open, or the test hangs.
  ASSERT_EQ(::mkfifo(dir.file("pipe.svg").c_str(), 0600), 0);
  // One byte past the limit, and only blanks: the message must speak of the size, not of a failed
  // parse.
  SaveTestDir::write(dir.file("huge.svg"), std::string(SvgSymbol::MAX_BYTES + 1, ' '));
  struct Case {
    std::string path, start;
  };
  for (auto c : {Case{"/nonexistent/art.svg", "/nonexistent/art.svg: the art file does not exist"},
                 Case{dir.file("broken.svg"), dir.file("broken.svg") + ": Can not read art: "},
                 Case{dir.file("pipe.svg"), dir.file("pipe.svg") + ": the art file is a FIFO"},
                 Case{dir.file("huge.svg"), dir.file("huge.svg") + ": the art file is larger"},
                 Case{dir.path, dir.path + ": the art file is a folder"}}) {
    try {
      SvgSymbol::fromFile(c.path);
      // Marks the test failed but lets the loop go on, so one file wrongly taken doesn't hide the
      // other cases.
      ADD_FAILURE() << c.path;
    } catch (const std::runtime_error& e) {
      std::string what = e.what();
      // Searching backwards from position 0 can only match at the very start, which makes this a
      // prefix test. The rest of the message is left open.
      EXPECT_EQ(what.rfind(c.start, 0), 0u) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;  // one line
    }
  }
}

// An entity block (a billion laughs) is refused before the XML parser sees
// it: no memory spent expanding it, none left behind by the parser.
TEST(SvgSymbol, DoctypeAndEntityDeclarationsAreRefusedBeforeParsing) {
  // Each entity is ten of the one before: lol1 is 10 copies of "lol", lol2 is 100, and lol9 is 1
  // 000 000 000, about 3 GB of text from a file under 1 KB.
  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY lol \"lol\">\n";
  for (int k = 1; k < 10; ++k) {
    std::string prev = k == 1 ? "lol" : "lol" + std::to_string(k - 1);
    laughs += "<!ENTITY lol" + std::to_string(k) + " \"";
    for (int n = 0; n < 10; ++n) laughs += "&" + prev + ";";
    laughs += "\">\n";
  }
  laughs += "]>\n<svg xmlns=\"http://www.w3.org/2000/svg\"><text>&lol9;</text></svg>\n";
  SaveTestDir dir;
  SaveTestDir::write(dir.file("laughs.svg"), laughs);
  try {
    SvgSymbol::fromFile(dir.file("laughs.svg"));
    ADD_FAILURE() << "taken";
  } catch (const std::runtime_error& e) {
    // The whole message is compared, so a complaint from the XML parser would not pass for the
    // early refusal.
    EXPECT_EQ(std::string(e.what()),
              dir.file("laughs.svg") +
                  ": the art file holds a DOCTYPE or ENTITY declaration (art may hold none)");
  }
  // The spelling may be in either case, the ENTITY may stand inside the root without a DOCTYPE,
  // and a comment may come first.
  for (std::string svg :
       {std::string("<!doctype svg><svg/>"), std::string("<svg><!ENTITY x 'y'></svg>"),
        std::string("<!-- note --><!DocType svg SYSTEM 'x.dtd'><svg/>")})
    EXPECT_TRUE(SvgSymbol::declaresEntities(svg)) << svg;
  // Comments and CDATA also open with "<!", and the bare words may appear as text: neither is a
  // declaration.
  for (std::string svg : {std::string("<svg><!-- a comment --><![CDATA[x]]></svg>"),
                          std::string("<svg><text>DOCTYPE ENTITY</text></svg>")})
    EXPECT_FALSE(SvgSymbol::declaresEntities(svg)) << svg;
  // The game's own art holds none.
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(ONDRIX_SOURCE_DATA_DIR) + "/art"))
    if (entry.path().extension() == ".svg") {
      std::ifstream in(entry.path(), std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), {});
      EXPECT_FALSE(SvgSymbol::declaresEntities(text)) << entry.path();
    }
}

// The text-box scan visits each tag once: a long comment full of '<' (valid
// XML) neither hides the boxes after it nor costs its length squared.
TEST(SvgSymbol, ACommentFullOfOpeningBracketsIsReadOnce) {
  // With 400 000 brackets, a scan that searched to the end from each one would take some 160 000
  // 000 000 steps, and the test would seem to hang.
  std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><!-- " +
      std::string(400000, '<') +
      " --><g id=\"frame1\"><rect data-text=\"x\" width=\"4\" height=\"2\"/></g></svg>";
  auto art = SvgSymbol::fromData(svg);
  ASSERT_EQ(art->textBoxes(1).size(), 1u);
  EXPECT_EQ(art->textBoxes(1)[0].box.width, 4);
}

// A document that claims no size or an absurd one draws nothing rather than
// asking for a picture no memory holds.
TEST(SvgSymbol, SizesThatAreNoSizesDrawNothing) {
  auto art = SvgSymbol::fromData(
      "<svg xmlns='http://www.w3.org/2000/svg' width='1e30' height='10'>"
      "<g id='frame1'><rect width='5' height='5'/></g>"
      "<rect data-text='a' data-size='nan' width='inf' height='2'/></svg>");
  EXPECT_EQ(art->frameCount(), 1);
  // An infinity or a NaN here would spread into every size computed from it.
  Rect whole = art->frameBounds(0);
  EXPECT_TRUE(std::isfinite(whole.width) && std::isfinite(whole.height));
  auto boxes = art->textBoxes(0);
  ASSERT_EQ(boxes.size(), 1u);
  // An unusable number falls back by attribute: the size "nan" becomes 12 and the width "inf"
  // becomes 0, while the box itself is still listed.
  EXPECT_EQ(boxes[0].size, 12);
  EXPECT_EQ(boxes[0].box.width, 0);
}

}  // namespace
