#include "platform/art/SvgSymbol.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(SvgSymbol, FramesAreTheNumberedTopLevelGroups) {
  auto art = SvgSymbol::fromData(R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="50">
    <g id="frame1"><rect x="5" y="5" width="10" height="20" fill="red"/></g>
    <g id="frame2"><circle cx="25" cy="25" r="25" fill="blue"/></g>
    <g id="frame4"><rect width="50" height="50" fill="green"/></g></svg>)");
  EXPECT_TRUE(art->hasTimeline());
  EXPECT_EQ(art->frameCount(), 2);  // frame4 does not follow frame2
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

TEST(SvgSymbol, UnreadableArtIsAnError) {
  EXPECT_THROW(SvgSymbol::fromData("<svg"), std::runtime_error);
  EXPECT_THROW(SvgSymbol::fromFile("/nonexistent/art.svg"), std::runtime_error);
}

}  // namespace
