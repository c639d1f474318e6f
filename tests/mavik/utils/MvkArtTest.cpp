/*
 * Checks how MvkArt draws vector symbols into bitmaps and shares them between callers. A request
 * combines a symbol name, a frame, a factor and an optional colour transform; the factor times
 * MvkCore::scale gives the drawing scale, unless the caller asks to ignore the core scale. These
 * parts form a text key into two static maps, one for the bitmaps and one for the scale each was
 * drawn at, and the tests read both maps directly. Since the maps and the core scale outlive a
 * test, the fixture resets MvkArt before and after each one and puts the scale back. Other tests
 * cover failures, the text box of a symbol and reading ahead.
 */
#include "mavik/utils/MvkArt.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "mavik/core/MvkCore.h"
#include "platform/DataDir.h"
#include "platform/art/SvgSymbol.h"
#include "platform/render/Renderer.h"

namespace {

// Art of its own for the cases the game's art does not have: a symbol
// without a timeline, and one that draws left of and above its origin.
const char* kPlainSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20">
  <rect x="0" y="0" width="30" height="20" fill="#3366ff"/></svg>)";

const char* kOffsetSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">
  <g id="frame1">
    <rect x="-10" y="-10" width="20" height="20" fill="#ff0000"/>
    <rect x="20" y="20" width="10" height="10" fill="#00ff00"/>
  </g></svg>)";

class MvkArtTest : public ::testing::Test {
 protected:
  // The scale is saved but not set. Tests that expect _s1 in a key without choosing a scale rely
  // on it being 1 on entry. The reset makes cache sizes count from zero.
  void SetUp() override {
    savedScale_ = MvkCore::scale;
    MvkArt::resetForTests();
  }
  void TearDown() override {
    MvkCore::scale = savedScale_;
    MvkArt::resetForTests();
  }
  double savedScale_ = 1;
};

const MvkArtClass TileGray("TileGray");
const MvkArtClass BlackSquare("BlackSquare");

TEST_F(MvkArtTest, CacheKeysNameScaleFrameAndColourWithoutAlpha) {
  MvkCore::scale = 1.5;
  MvkArt::getArtBitmap(TileGray);
  // The parts of a key are name, _s scale, _f frame and _c colour, with null standing for no
  // transform.
  EXPECT_EQ(MvkArt::_artBitmapCache.count("TileGray_s1.5_f1_cnull"), 1u);

  ColorTransform grey = ColorTransform::fromColor(0x1C1C1C);
  grey.alphaMultiplier = 0.25;  // not part of the key
  grey.alphaOffset = 3;
  // The last argument leaves out the core scale of 1.5, so the key says s1.
  MvkArt::getArtBitmap(BlackSquare, 1, false, nullptr, grey, true);
  // Three multipliers of 0, then three offsets of 28, since 0x1C is 28. They are joined without
  // separators: 0 0 0 28 28 28.
  EXPECT_EQ(MvkArt::_artBitmapCache.count("BlackSquare_s1_f1_c000282828"), 1u);
  EXPECT_EQ(MvkArt::_artScaleCache.at("BlackSquare_s1_f1_c000282828"), 1);
  EXPECT_EQ(MvkArt::_artScaleCache.at("TileGray_s1.5_f1_cnull"), 1.5);
}

TEST_F(MvkArtTest, NumbersInKeysAreShortestRoundTripDecimals) {
  struct Case {
    double v;
    const char* text;
  };
  // The sum 0.1 + 0.2 needs 17 digits to read back as the same double, while whole numbers get no
  // decimal point. Two scales that differ in the last bit therefore get separate keys.
  for (auto c : {Case{1, "1"}, Case{1.5, "1.5"}, Case{0.75, "0.75"}, Case{0.3375, "0.3375"},
                 Case{0.1 + 0.2, "0.30000000000000004"}, Case{1.125, "1.125"}, Case{255, "255"},
                 Case{0, "0"}}) {
    EXPECT_EQ(MvkArt::formatNumber(c.v), c.text) << c.v;
  }
  ColorTransform half;
  half.redMultiplier = 0.5;
  half.blueOffset = 12.5;
  // Multipliers 0.5, 1, 1 and offsets 0, 0, 12.5, run together in that order.
  EXPECT_EQ(MvkArt::cacheKey("Star", 0.75, 3, half), "Star_s0.75_f3_c0.5110012.5");
}

TEST_F(MvkArtTest, SameRequestReturnsTheSameBitmapAndEachFactorAndFrameItsOwn) {
  MvkCore::scale = 2;
  auto a = MvkArt::getBmpAtFrame(TileGray, 1);
  auto b = MvkArt::getBmpAtFrame(TileGray, 1);
  // Without an instance or a frame, the request means frame 1, so it meets the entry made above.
  auto c = MvkArt::getArtBitmap(TileGray);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(MvkArt::_artBitmapCache.size(), 1u);

  // The key holds the product, 2 × 0.75 = 1.5, not the factor. Another pair with the same product
  // would share this entry.
  auto small = MvkArt::getBmpAtFrame(TileGray, 1, 0.75);
  auto second = MvkArt::getBmpAtFrame(TileGray, 2);
  EXPECT_NE(small, a);
  EXPECT_NE(second, a);
  EXPECT_EQ(MvkArt::_artBitmapCache.size(), 3u);
  EXPECT_EQ(MvkArt::_artBitmapCache.count("TileGray_s1.5_f1_cnull"), 1u);
  EXPECT_EQ(MvkArt::_artBitmapCache.count("TileGray_s2_f2_cnull"), 1u);
}

TEST_F(MvkArtTest, BitmapsAreTheArtSizeTimesTheScaleRoundedUp) {
  struct Case {
    double core, factor;
    int size;
  };
  // TileGray is 100 points square.
  for (auto c : {Case{1, 1, 100}, Case{2.25, 1, 225}, Case{1.35, 1, 135}, Case{2.25, 0.15, 34},
                 Case{1.5, 0.75, 113}, Case{3, 1, 300}}) {
    MvkCore::scale = c.core;
    auto bmp = MvkArt::getBmpAtFrame(TileGray, 1, c.factor);
    EXPECT_EQ(bmp->width(), c.size) << c.core << " x " << c.factor;
    EXPECT_EQ(bmp->height(), c.size) << c.core << " x " << c.factor;
  }
}

TEST_F(MvkArtTest, IgnoreCachingOnlyPreventsStoring) {
  MvkCore::scale = 1.25;
  auto first = MvkArt::getBmpAtFrame(TileGray, 4, 1, true);
  auto again = MvkArt::getBmpAtFrame(TileGray, 4, 1, true);
  // Both bitmaps are still held, so different pointers really mean two drawings and not one
  // address used twice.
  EXPECT_NE(first, again);
  EXPECT_TRUE(MvkArt::_artBitmapCache.empty());
  EXPECT_TRUE(MvkArt::_artScaleCache.empty());

  auto cached = MvkArt::getBmpAtFrame(TileGray, 4);
  // Once an ordinary request has stored the picture, one that ignores caching still finds and
  // returns it.
  auto shared = MvkArt::getBmpAtFrame(TileGray, 4, 1, true);
  EXPECT_EQ(shared, cached);
  EXPECT_EQ(MvkArt::_artBitmapCache.size(), 1u);
}

TEST_F(MvkArtTest, ColourTransformsDifferingOnlyInAlphaShareTheFirstDrawing) {
  ColorTransform opaque = ColorTransform::fromColor(0x3366FF);
  ColorTransform faded = opaque;
  // Alpha is left out of the key, so this request gets the opaque picture although it asks for
  // half. Whichever comes first decides the alpha for both.
  faded.alphaMultiplier = 0.5;
  auto a = MvkArt::getBmpAtFrame(BlackSquare, 1, 1, false, opaque);
  auto b = MvkArt::getBmpAtFrame(BlackSquare, 1, 1, false, faded);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->straightPixel(5, 5), 0xFF3366FFu);  // the first one's alpha
}

TEST_F(MvkArtTest, ColourTransformReachesEveryPixel) {
  MvkCore::scale = 1.5;
  auto plain = MvkArt::getBmpAtFrame(TileGray, 1);
  // The same scale as the plain picture, so the two can be compared pixel by pixel.
  auto tinted = MvkArt::getBmpAtFrame(TileGray, 1, 1, false, ColorTransform::fromColor(0x25AD5F));
  ASSERT_EQ(plain->width(), tinted->width());
  int opaque = 0;
  for (int y = 0; y < plain->height(); ++y) {
    for (int x = 0; x < plain->width(); ++x) {
      uint32_t p = plain->straightPixel(x, y), t = tinted->straightPixel(x, y);
      ASSERT_EQ(p >> 24, t >> 24) << x << "," << y;  // the shape keeps its transparency
      // Exact colour is asked of fully opaque pixels; for the others the test compares just the
      // alpha.
      if ((t >> 24) == 255) {
        ++opaque;
        ASSERT_EQ(t & 0xFFFFFFu, 0x25AD5Fu) << x << "," << y;
      }
    }
  }
  // Keeps the loop from passing on an empty picture, where no pixel would reach the colour check.
  EXPECT_GT(opaque, plain->width() * plain->height() / 2);
}

TEST_F(MvkArtTest, IgnoringTheCoreScaleUsesTheFactorAlone) {
  MvkCore::scale = 2.25;
  auto bmp = MvkArt::getBmpAtFrame(BlackSquare, 1, 1, false, std::nullopt, true);
  EXPECT_EQ(MvkArt::_artBitmapCache.count("BlackSquare_s1_f1_cnull"), 1u);
  // BlackSquare is 20 points wide. With the core scale it would have come out at 45 pixels.
  EXPECT_EQ(bmp->width(), 20);
  MvkArt::getArtBitmap(BlackSquare, 3, false, nullptr, std::nullopt, true);
  EXPECT_EQ(MvkArt::_artBitmapCache.count("BlackSquare_s3_f1_cnull"), 1u);
}

TEST_F(MvkArtTest, AllFramesComeInOrderEachUnderItsOwnKey) {
  MvkCore::scale = 1;
  auto frames = MvkArt::getArtBitmaps(TileGray);
  ASSERT_EQ(frames.size(), 12u);
  // Frames are numbered from 1 but the vector from 0, so frame k is at k - 1.
  for (int k = 1; k <= 12; ++k) {
    std::string key = "TileGray_s1_f" + std::to_string(k) + "_cnull";
    ASSERT_EQ(MvkArt::_artBitmapCache.count(key), 1u) << key;
    EXPECT_EQ(MvkArt::_artBitmapCache.at(key), frames[k - 1]) << key;
  }
  // Index 2 is frame 3, an empty cell: unlike frame 1 it has no opaque face.
  EXPECT_EQ(frames[0]->straightPixel(50, 40) >> 24, 255u);
  EXPECT_LT(frames[2]->straightPixel(50, 40) >> 24, 255u);
}

TEST_F(MvkArtTest, TheInstanceGivenDecidesTheFrame) {
  auto instance = TileGray.create();
  EXPECT_EQ(instance->currentFrame(), 1);
  // Moving the instance is what selects the frame here, as getArtBitmap takes no frame number.
  instance->gotoAndStop(9);
  auto bmp = MvkArt::getArtBitmap(TileGray, 1, false, instance.get());
  EXPECT_EQ(bmp, MvkArt::getBmpAtFrame(TileGray, 9));
  EXPECT_EQ(MvkArt::_artBitmapCache.count("TileGray_s1_f9_cnull"), 1u);
  // Out of range, the instance shows the nearest frame and the key says so.
  MvkArt::getBmpAtFrame(TileGray, 40);
  // TileGray has 12 frames, so 40 becomes 12 before the key is made. Requests past the end thus
  // share one entry.
  EXPECT_EQ(MvkArt::_artBitmapCache.count("TileGray_s1_f12_cnull"), 1u);
}

TEST_F(MvkArtTest, SymbolWithoutTimelineHasTheSingleFrameOne) {
  MvkArt::defineSymbol("PlainCard", SvgSymbol::fromData(kPlainSvg));
  MvkArtClass plain("PlainCard");
  auto frames = MvkArt::getArtBitmaps(plain, 2);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0]->width(), 60);
  EXPECT_EQ(frames[0]->height(), 40);
  // The last pixel of 60 × 40 is fully covered, so the drawing was enlarged along with the bitmap.
  EXPECT_EQ(frames[0]->straightPixel(59, 39), 0xFF3366FFu);
  // Whatever frame is asked for, it is frame 1.
  EXPECT_EQ(MvkArt::getBmpAtFrame(plain, 5, 2), frames[0]);
  EXPECT_EQ(MvkArt::_artBitmapCache.count("PlainCard_s2_f1_cnull"), 1u);
}

TEST_F(MvkArtTest, ArtLeftOfOrAboveTheOriginIsCut) {
  MvkArt::defineSymbol("OffsetCard", SvgSymbol::fromData(kOffsetSvg));
  auto bmp = MvkArt::getBmpAtFrame(MvkArtClass("OffsetCard"), 1, 2);
  // Bounds run from -10 to 30: 40 points, 80 pixels, counted from the origin.
  ASSERT_EQ(bmp->width(), 80);
  ASSERT_EQ(bmp->height(), 80);
  // At two pixels per point, the red square reaches from the origin to pixel 19 and the green one
  // covers 40 to 59. The bitmap is still sized for the full bounds, which leaves 20 blank pixels
  // at the right and bottom.
  EXPECT_EQ(bmp->straightPixel(0, 0), 0xFFFF0000u);  // the red square's visible quarter
  EXPECT_EQ(bmp->straightPixel(19, 19), 0xFFFF0000u);
  EXPECT_EQ(bmp->straightPixel(21, 21) >> 24, 0u);     // its other three quarters are gone
  EXPECT_EQ(bmp->straightPixel(50, 50), 0xFF00FF00u);  // the green square, in place
  EXPECT_EQ(bmp->straightPixel(70, 70) >> 24, 0u);     // room left by the cut-off width
}

TEST_F(MvkArtTest, UnknownSymbolNameFailsForTheCaller) {
  // The third name would lead back to a file that exists, yet it is refused like an unknown one: a
  // name is not a path. The empty name is refused too.
  for (const char* name : {"NoSuchSymbol", "IconGift7", "../art/TileGray", ""}) {
    EXPECT_THROW(MvkArt::getBmpNamedAtFrame(name, 1, 1.8, true), std::invalid_argument) << name;
  }
  EXPECT_TRUE(MvkArt::_artBitmapCache.empty());
  for (const char* name : {"IconGift0", "IconGift1", "IconGift2"}) {
    auto closed = MvkArt::getBmpNamedAtFrame(name, 1, 1.8, true);
    auto opened = MvkArt::getBmpNamedAtFrame(name, 2, 1.8, true);
    EXPECT_EQ(closed->width(), opened->width()) << name;
  }
  // The final true ignores caching, so successful drawings leave no entries either.
  EXPECT_TRUE(MvkArt::_artBitmapCache.empty());
}

// Art too large for any picture is a clear error, not a request for
// gigabytes; a missing file is named.
TEST_F(MvkArtTest, ArtPastTheLargestPictureOrWithoutAFileSaysSo) {
  MvkArt::defineSymbol("Huge",
                       SvgSymbol::fromData(
                           R"(<svg xmlns="http://www.w3.org/2000/svg" width="40000" height="10">
      <rect width="40000" height="10"/></svg>)"));
  // The message is compared as well as the type, so the exception is caught by hand. Without
  // ADD_FAILURE a call that didn't throw would pass.
  try {
    MvkArt::getBmpNamedAtFrame("Huge", 1, 1, true);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Art symbol Huge would be 40000 x 10 pixels, past the largest picture (32767 "
              "pixels a side)");
  }
  try {
    MvkArt::getBmpNamedAtFrame("NoSuchSymbol", 1, 1, true);
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), "Unknown art symbol: NoSuchSymbol (no file " +
                                         DataDir::path("art/NoSuchSymbol.svg") + ")");
  }
}

TEST_F(MvkArtTest, SharedPictureKeepsItsScoreBox) {
  auto pic = MvkArtClass("SharedPicFromGame").create();
  const SvgTextBox* box = pic->textBox("txtScore");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->font, "_Heavitas");
  EXPECT_GT(box->size, 0);
  EXPECT_GT(box->box.width, 0);
  EXPECT_GT(box->box.height, 0);
  EXPECT_LE(box->box.x + box->box.width, pic->artWidth());
  // The text box is also present as a child of the same name and position, so code that walks the
  // nodes can find the place for the score.
  auto holder = pic->getChildByName("txtScore");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->x, box->box.x);
  EXPECT_EQ(holder->y, box->box.y);
  // As a node it shows its picture at one pixel per point, as the share
  // picture draws it.
  ASSERT_NE(pic->contentBitmap(), nullptr);
  EXPECT_EQ(pic->contentBitmap()->width(), static_cast<int>(std::ceil(pic->artWidth())));
  auto renderer = Renderer::createSoftware(64, 64);
  // This size is cut down to whole pixels while the content bitmap is rounded up. Both start at
  // the top left corner, so the same coordinates can be compared.
  auto out = Bitmap::create(static_cast<int>(pic->artWidth()), static_cast<int>(pic->artHeight()));
  renderer->drawToBitmap(*pic, *out, Matrix{});
  EXPECT_EQ(out->straightPixel(out->width() / 2, out->height() / 2),
            pic->contentBitmap()->straightPixel(out->width() / 2, out->height() / 2));
  // Two transparent pixels would also be equal, so the one compared must be opaque.
  EXPECT_EQ(out->straightPixel(out->width() / 2, out->height() / 2) >> 24, 255u);
}

}  // namespace

namespace {

TEST_F(MvkArtTest, ArtReadAheadIsTheArtReadWhenFirstUsedAndMissingArtStillSaysSo) {
  // Names that can't be read are accepted here without an error. The failure comes later, when
  // findSymbol is asked for them.
  MvkArt::readAhead({"TileGray", "Star", "NoSuchSymbol", "../levels"});
  auto star = MvkArt::findSymbol("Star");
  ASSERT_TRUE(star);
  EXPECT_EQ(star, MvkArt::findSymbol("Star"));  // read once
  EXPECT_EQ(MvkArt::findSymbol("TileGray")->frameCount(),
            SvgSymbol::fromFile(DataDir::path("art/TileGray.svg"))->frameCount());
  EXPECT_THROW(MvkArt::findSymbol("NoSuchSymbol"), std::invalid_argument);
  EXPECT_THROW(MvkArt::findSymbol("../levels"), std::invalid_argument);
  // Forgotten by a reset while still reading: nothing of it stays.
  MvkArt::readAhead({"Numbers"});
  MvkArt::resetForTests();
  // The definition made after the reset must win over the read begun before it. It is recognised
  // by having no timeline.
  MvkArt::defineSymbol("Numbers", SvgSymbol::fromData(kPlainSvg));
  EXPECT_FALSE(MvkArt::findSymbol("Numbers")->hasTimeline());
}

}  // namespace
