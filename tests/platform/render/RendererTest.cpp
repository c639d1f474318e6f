/*
 * Builds small scenes of bitmap nodes, draws them with a software renderer and checks the pixels
 * that come out, along with the draw calls, damage rectangles and texture bytes the renderer
 * reports. Most tests go through a helper that renders a tree and reads the output back, then
 * probe points just inside and just outside where a picture should lie. Later tests set two ways
 * of drawing the same picture against each other: painted and plain, opaque and blended, clipped
 * and whole, or the renderer and SDL itself. Frames that change nothing are skipped, so tests that
 * count frames or calls must move something or invalidate first.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/render/Renderer.h"
#include "support/Headless.h"

namespace {

// Compares straight colours channel by channel, within a tolerance for rounding.
::testing::AssertionResult near(uint32_t got, uint32_t want, int tol = 3) {
  // Alpha is compared like the colours, so a pixel of the right colour but the wrong coverage
  // fails too.
  for (int shift : {24, 16, 8, 0}) {
    // Held as signed ints so that the difference below may be negative before its absolute value
    // is taken.
    int g = (got >> shift) & 0xFF, w = (want >> shift) & 0xFF;
    if (std::abs(g - w) > tol)
      return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
  }
  return ::testing::AssertionSuccess();
}

// Each scene has a renderer of its own, so textures and the memory of the last frame do not carry
// over from one scene to the next.
struct Scene {
  std::unique_ptr<Renderer> r = Renderer::createSoftware(100, 100);
  std::shared_ptr<Node> root = Node::create();
  BitmapPtr draw(uint32_t clear = 0x000000) {
    // Whether the frame was drawn is ignored here: when nothing changed it is skipped, and the
    // output read next still holds the last picture.
    r->renderFrame(*root, clear);
    return r->readOutput();
  }
};

// The 10 × 10 square at (20, 30), twice as wide, covers x 20 to 40 and y 30 to 40. The probes lie
// a pixel inside two opposite corners, then just past the right and the lower side.
TEST(Renderer, PlacesBitmapsByTheirTransform) {
  Scene s;
  auto red = BitmapNode::create(solid(10, 10, 0xFFFF0000), false);
  red->x = 20, red->y = 30, red->scaleX = 2;
  s.root->addChild(red);
  auto out = s.draw();
  EXPECT_TRUE(near(out->straightPixel(21, 31), 0xFFFF0000));
  EXPECT_TRUE(near(out->straightPixel(39, 39), 0xFFFF0000));
  EXPECT_TRUE(near(out->straightPixel(41, 35), 0xFF000000));  // past the scaled width
  EXPECT_TRUE(near(out->straightPixel(25, 41), 0xFF000000));

  // Now x runs from 20 back to 0. The probe at x 25 lies where the square was a frame ago, so it
  // also shows that the old picture is gone.
  red->scaleX = -2;  // a mirrored copy extends to the left of its origin
  out = s.draw();
  EXPECT_TRUE(near(out->straightPixel(5, 35), 0xFFFF0000));
  EXPECT_TRUE(near(out->straightPixel(25, 35), 0xFF000000));
}

TEST(Renderer, RotatedQuadsAreExactAffine) {
  Scene s;
  auto bar = BitmapNode::create(solid(40, 10, 0xFF00FF00), false);
  bar->x = 50, bar->y = 10, bar->rotation = 90;  // now runs down from (50, 10), to the left of x 50
  s.root->addChild(bar);
  auto out = s.draw();
  EXPECT_TRUE(near(out->straightPixel(45, 30), 0xFF00FF00));
  EXPECT_TRUE(near(out->straightPixel(55, 30), 0xFF000000));
  // The bar is 40 long from y 10, so it ends at y 50 and y 55 is bare again.
  EXPECT_TRUE(near(out->straightPixel(45, 55), 0xFF000000));
  EXPECT_EQ(s.r->quadsDrawn(), 1);
}

// White loses its green to the child's multiplier and half its strength to the parent's alpha: 255
// × 0.5 over black gives 0x80 in red and blue. The output's own alpha stays 0xFF because the clear
// is opaque.
TEST(Renderer, AlphaAndColourMultipliersCompose) {
  Scene s;
  auto holder = Node::create();
  holder->alpha = 0.5;
  auto white = BitmapNode::create(solid(10, 10, 0xFFFFFFFF));
  white->colorTransform.greenMultiplier = 0;  // magenta
  holder->addChild(white);
  s.root->addChild(holder);
  auto out = s.draw(0x000000);
  EXPECT_TRUE(near(out->straightPixel(5, 5), 0xFF800080));
  // Hiding the parent must hide the child, whose own visible flag is untouched.
  holder->visible = false;
  out = s.draw(0x000000);
  EXPECT_TRUE(near(out->straightPixel(5, 5), 0xFF000000));
}

TEST(Renderer, OffsetsWashTowardsAColour) {
  Scene s;
  auto blue = BitmapNode::create(solid(10, 10, 0xFF0000FF));
  ColorTransform wash;  // halfway to white
  wash.redMultiplier = wash.greenMultiplier = wash.blueMultiplier = 0.5;
  // Offsets are on the 0 to 255 scale, while multipliers are factors. For blue, 255 × 0.5 + 127.5
  // = 255, and red and green go from 0 to 127.5, hence 0xFF8080FF.
  wash.redOffset = wash.greenOffset = wash.blueOffset = 127.5;
  blue->colorTransform = wash;
  s.root->addChild(blue);
  auto silhouette = BitmapNode::create(solid(10, 10, 0x80FFFFFF));
  silhouette->x = 20;
  silhouette->colorTransform = ColorTransform::fromColor(0xFF8000);
  s.root->addChild(silhouette);
  auto out = s.draw(0x000000);
  EXPECT_TRUE(near(out->straightPixel(5, 5), 0xFF8080FF));
  // Only where there is content: half covered, so half the orange over black.
  EXPECT_TRUE(near(out->straightPixel(25, 5), 0xFF804000));
  // The silhouette ends at x 30. An offset added without regard to the picture's alpha or bounds
  // would show here.
  EXPECT_TRUE(near(out->straightPixel(35, 5), 0xFF000000));
}

// Multiplying takes 0x80FF40 by 0xFF8000 channel by channel: red stays 0x80, green halves to 0x80,
// blue falls to 0. Where the tint is partly transparent it counts only for its share, so black at
// half alpha halves the base instead of blackening it.
TEST(Renderer, MultiplyBlending) {
  Scene s;
  auto base = BitmapNode::create(solid(20, 20, 0xFF80FF40));
  auto tint = BitmapNode::create(solid(10, 10, 0xFFFF8000));
  tint->blendMode = BlendMode::Multiply;
  auto halfTint = BitmapNode::create(solid(10, 10, 0x80000000));  // black at half alpha
  halfTint->x = 10;
  halfTint->blendMode = BlendMode::Multiply;
  s.root->addChild(base);
  s.root->addChild(tint);
  s.root->addChild(halfTint);
  auto out = s.draw();
  EXPECT_TRUE(near(out->straightPixel(5, 5), 0xFF808000));
  EXPECT_TRUE(near(out->straightPixel(15, 5), 0xFF408020));  // halfway to black
  EXPECT_TRUE(near(out->straightPixel(5, 15), 0xFF80FF40));  // untouched
}

// The tint's colour comes from its offsets, not from its pixels, and must still act as a factor.
// 0xC8 × 0x80 / 255 is 0x64, and on the darker half 0x64 becomes 0x32. Were the wash simply added
// on top, both halves would drift towards one flat colour.
TEST(Renderer, MultiplyingByAWashedLayerKeepsTheShadingBeneath) {
  Scene s;
  auto base = BitmapNode::create(solid(20, 10, 0xFFC86432));
  auto dark = BitmapNode::create(solid(10, 10, 0xFF643219));  // a shaded part of the face
  dark->x = 10;
  auto tint = BitmapNode::create(solid(20, 10, 0xFFFFFFFF));
  tint->blendMode = BlendMode::Multiply;
  tint->colorTransform = ColorTransform::fromColor(0x80FF00);
  s.root->addChild(base);
  s.root->addChild(dark);
  s.root->addChild(tint);
  auto out = s.draw();
  EXPECT_TRUE(near(out->straightPixel(5, 5), 0xFF646400));   // 0xC86432 × 0x80FF00
  EXPECT_TRUE(near(out->straightPixel(15, 5), 0xFF323200));  // the shading shows through
}

TEST(Renderer, ClipRectanglesNest) {
  Scene s;
  auto outer = Node::create();
  outer->clipRect = Rect{0, 0, 50, 50};
  auto inner = Node::create();
  inner->x = 20;
  inner->clipRect = Rect{0, 0, 50, 10};  // 20..70 wide in stage space, cut to 20..50
  auto fill = BitmapNode::create(solid(100, 100, 0xFFFFFFFF));
  // Moves the fill back to stage x 0, so it would cover the whole output. What is missing at x 10,
  // x 55 and y 15 is therefore cut by the clips and not by the picture's own edge.
  fill->x = -20;
  inner->addChild(fill);
  outer->addChild(inner);
  s.root->addChild(outer);
  auto out = s.draw();
  EXPECT_TRUE(near(out->straightPixel(25, 5), 0xFFFFFFFF));
  EXPECT_TRUE(near(out->straightPixel(45, 5), 0xFFFFFFFF));
  EXPECT_TRUE(near(out->straightPixel(55, 5), 0xFF000000));
  EXPECT_TRUE(near(out->straightPixel(10, 5), 0xFF000000));
  EXPECT_TRUE(near(out->straightPixel(25, 15), 0xFF000000));
}

TEST(Renderer, AClipEndsWithItsNode) {
  Scene s;
  auto band = Node::create();
  band->clipRect = Rect{0, 0, 100, 20};
  band->addChild(BitmapNode::create(solid(100, 100, 0xFFFF0000)));
  auto below = BitmapNode::create(solid(100, 50, 0xFF00FF00));  // a sibling drawn after it
  below->y = 50;
  s.root->addChild(band);
  s.root->addChild(below);
  // Nothing changes between the two rounds, so the second checks that the output keeps the
  // picture, with the clip still confined to the band.
  for (int frame = 0; frame < 2; ++frame) {
    auto out = s.draw();
    EXPECT_TRUE(near(out->straightPixel(10, 10), 0xFFFF0000)) << frame;
    EXPECT_TRUE(near(out->straightPixel(10, 30), 0xFF000000)) << frame;
    EXPECT_TRUE(near(out->straightPixel(10, 70), 0xFF00FF00)) << frame;
  }
}

TEST(Renderer, ChangedBitmapsAreUploadedAgain) {
  Scene s;
  auto bmp = solid(10, 10, 0xFFFF0000);
  s.root->addChild(BitmapNode::create(bmp));
  EXPECT_TRUE(near(s.draw()->straightPixel(5, 5), 0xFFFF0000));
  // The node and the bitmap object stay the same. The renderer can learn of the new colour only
  // from the bitmap's own record of changes.
  bmp->fill(Bitmap::premultiply(0xFF0000FF));
  EXPECT_TRUE(near(s.draw()->straightPixel(5, 5), 0xFF0000FF));
}

// With x doubled, the red square fills x 0 to 20 and the blue one x 20 to 40, both down to y 10.
// The green strip from x 30 is there beforehand, so the blue is seen once over nothing and once
// over green.
TEST(Renderer, DrawsANodeIntoABitmapThroughATransform) {
  Scene s;
  auto group = Node::create();
  group->x = 500;      // its own transform is replaced by the given one
  group->alpha = 0.1;  // and its own alpha does not apply
  auto a = BitmapNode::create(solid(10, 10, 0xFFFF0000));
  auto b = BitmapNode::create(solid(10, 10, 0x800000FF));
  b->x = 10;
  group->addChild(a);
  group->addChild(b);
  auto target = Bitmap::create(40, 20);
  target->fillRect({30, 0, 10, 20}, Bitmap::premultiply(0xFF00FF00));  // kept beneath
  s.r->drawToBitmap(*group, *target, Matrix::scaling(2, 1));
  EXPECT_TRUE(near(target->straightPixel(5, 5), 0xFFFF0000));
  EXPECT_TRUE(near(target->straightPixel(19, 5), 0xFFFF0000));
  EXPECT_TRUE(near(target->straightPixel(25, 5), 0x800000FF));  // alpha kept in the bitmap
  // Half-transparent blue over opaque green: green keeps 255 − 128 = 0x7F, blue adds 0x80, and the
  // alpha stays full.
  EXPECT_TRUE(near(target->straightPixel(35, 5), 0xFF007F80));  // blended over what was there
  EXPECT_TRUE(near(target->straightPixel(5, 15), 0x00000000, 0));
  // The screen is untouched by offscreen drawing.
  s.root->addChild(BitmapNode::create(solid(5, 5, 0xFFFFFFFF)));
  EXPECT_TRUE(near(s.draw()->straightPixel(2, 2), 0xFFFFFFFF));
}

TEST(Renderer, FreedBitmapsReleaseTheirTextures) {
  Scene s;
  auto node = BitmapNode::create(solid(10, 10, 0xFFFF0000));
  s.root->addChild(node);
  s.draw();
  // The new bitmap may come to lie at the freed one's address, so a texture looked up by address
  // alone could show the old red.
  node->bitmap = solid(10, 10, 0xFF00FF00);  // the old bitmap is freed here
  EXPECT_TRUE(near(s.draw()->straightPixel(5, 5), 0xFF00FF00));
}

TEST(Bitmap, PixelOperations) {
  auto b = Bitmap::create(4, 4);
  b->fill(Bitmap::premultiply(0x80FF0000));
  EXPECT_TRUE(near(b->straightPixel(1, 1), 0x80FF0000, 2));
  // Reading outside the 4 × 4 picture gives 0 instead of touching memory beyond it.
  EXPECT_EQ(b->pixel(9, 9), 0u);
  ColorTransform t = ColorTransform::fromColor(0x00FF00);
  b->applyColorTransform(t);
  EXPECT_TRUE(near(b->straightPixel(2, 2), 0x8000FF00, 2));
  auto c = Bitmap::create(4, 4);
  // A 2 × 2 piece placed at (3, 3) has room for its first pixel alone; the other three fall
  // outside and are dropped.
  c->copyPixels(*b, {0, 0, 2, 2}, {3, 3});  // clipped to the target
  EXPECT_EQ(c->pixel(3, 3), b->pixel(0, 0));
  EXPECT_EQ(c->pixel(2, 2), 0u);
  // The version must grow with a write, since that is how a holder of an earlier copy can tell
  // that its copy is out of date.
  uint64_t v = c->version();
  c->setPixel(0, 0, 0xFFFFFFFF);
  EXPECT_GT(c->version(), v);
  std::filesystem::create_directories(ONDRIX_TEST_TMP);
  std::string path = std::string(ONDRIX_TEST_TMP) + "/bitmap.png";
  EXPECT_TRUE(c->writePng(path));
  EXPECT_FALSE(c->writePng("/nonexistent-folder/x.png"));
}

}  // namespace

namespace {

// A picture with soft edges and half-transparent parts, painted on demand.
BitmapPtr paintedSoft(int& paintings) {
  // The painter may run again later, whenever the pixels are needed and gone. It holds the counter
  // by reference, so the counter must outlive the bitmap: declare it first.
  return Bitmap::createPainted(20, 20, [&paintings](Bitmap& b) {
    ++paintings;
    b.paint([](cairo_t* cr) {
      cairo_set_source_rgba(cr, 0.9, 0.3, 0.1, 0.7);
      cairo_arc(cr, 10, 10, 8.5, 0, 6.3);
      cairo_fill(cr);
    });
  });
}

// Compares pixels exactly, with no tolerance. A variant made from the texture must not differ by
// even one step from the one made from the bitmap's own pixels.
TEST(Renderer, LetsPaintedPixelsGoAndDrawsEveryVariantAlikeFromItsTexture) {
  // The same picture as an ordinary bitmap, drawn beside it in each way the
  // renderer knows: plain, washed by an offset, multiplied, multiplied by a wash.
  int paintings = 0;
  auto painted = paintedSoft(paintings);
  auto plain = Bitmap::create(20, 20);
  const Bitmap& reader = *painted;
  std::copy(reader.data(), reader.data() + 400, plain->data());
  // The pixels were written through the raw pointer, so the bitmap has to be told that they
  // changed.
  plain->markChanged();
  painted->releasePixels();
  // Copying the picture above already had it painted. From here on the counter sees just the
  // paintings the renderers ask for.
  paintings = 0;

  struct Look {
    const char* what;
    ColorTransform ct;
    BlendMode blend;
  };
  ColorTransform offset;
  offset.redOffset = 120;
  for (auto look :
       {Look{"plain", {}, BlendMode::Normal}, Look{"offset", offset, BlendMode::Normal},
        Look{"multiply", {}, BlendMode::Multiply},
        Look{"multiplied wash", ColorTransform::fromColor(0x3366CC), BlendMode::Multiply}}) {
    Scene s;
    // One flat colour beneath both pictures gives multiplying something to act on, and makes
    // pixels 40 apart comparable.
    auto under = BitmapNode::create(solid(100, 100, 0xFF80C040));
    s.root->addChild(under);
    for (auto [bmp, x] : {std::pair{painted, 10.0}, std::pair{plain, 50.0}}) {
      auto node = BitmapNode::create(bmp);
      node->x = x;
      node->colorTransform = look.ct;
      node->blendMode = look.blend;
      s.root->addChild(node);
    }
    auto out = s.draw();
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        ASSERT_EQ(out->pixel(10 + x, y), out->pixel(50 + x, y))
            << look.what << " " << x << "," << y;
    EXPECT_FALSE(painted->holdsPixels()) << look.what;  // the texture holds the picture
    EXPECT_TRUE(plain->holdsPixels()) << look.what;     // an ordinary bitmap keeps its own
  }
  // One painting per renderer's straight texture; the other variants came from it.
  EXPECT_EQ(paintings, 4);
}

TEST(Renderer, AFrameThatChangesNothingIsNotDrawn) {
  struct Change {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture and must reach
    // everything through these three arguments.
    void (*apply)(Node& root, BitmapNode& a, BitmapNode& b);
  };
  // Each entry changes one thing a frame depends on. Some matter even where the picture would look
  // alike: "another bitmap" swaps in one of the same size and colour, and it still counts as a
  // change. A new property that affects drawing should get an entry here.
  const Change changes[] = {
      {"x", [](Node&, BitmapNode& a, BitmapNode&) { a.x += 0.5; }},
      {"scale", [](Node&, BitmapNode& a, BitmapNode&) { a.scaleY = 1.5; }},
      {"rotation", [](Node&, BitmapNode& a, BitmapNode&) { a.rotation = 3; }},
      {"alpha", [](Node&, BitmapNode& a, BitmapNode&) { a.alpha = 0.9; }},
      {"hidden", [](Node&, BitmapNode& a, BitmapNode&) { a.visible = false; }},
      {"parent moved", [](Node& root, BitmapNode&, BitmapNode&) { root.y = 1; }},
      {"colour", [](Node&, BitmapNode& a, BitmapNode&) { a.colorTransform.redOffset = 9; }},
      {"blend", [](Node&, BitmapNode& a, BitmapNode&) { a.blendMode = BlendMode::Multiply; }},
      {"clip",
       [](Node& root, BitmapNode&, BitmapNode&) {
         root.clipRect = Rect{0, 0, 50, 50};
       }},
      {"smoothing", [](Node&, BitmapNode& a, BitmapNode&) { a.smooth = false; }},
      {"pixels", [](Node&, BitmapNode& a, BitmapNode&) { a.bitmap->setPixel(1, 1, 0xFFFFFFFF); }},
      {"another bitmap",
       [](Node&, BitmapNode& a, BitmapNode&) { a.bitmap = solid(10, 10, 0xFFFF0000); }},
      {"order", [](Node& root, BitmapNode& a, BitmapNode&) { root.setChildIndex(&a, 1); }},
      {"removed", [](Node& root, BitmapNode&, BitmapNode& b) { root.removeChild(&b); }},
      {"added", [](Node& root, BitmapNode&, BitmapNode&) {
         root.addChild(BitmapNode::create(solid(3, 3, 0xFF00FF00)));
       }}};
  for (const Change& c : changes) {
    Scene s;
    auto a = BitmapNode::create(solid(10, 10, 0xFFFF0000));
    auto b = BitmapNode::create(solid(10, 10, 0xFF0000FF));
    b->x = 5;
    s.root->addChild(a);
    s.root->addChild(b);
    EXPECT_TRUE(s.r->renderFrame(*s.root)) << c.what;
    // The same tree again is not drawn, and the count of quads is that of the latest call, so it
    // falls back to 0.
    EXPECT_FALSE(s.r->renderFrame(*s.root)) << c.what;
    EXPECT_EQ(s.r->quadsDrawn(), 0) << c.what;
    c.apply(*s.root, *a, *b);
    EXPECT_TRUE(s.r->renderFrame(*s.root)) << c.what;
    EXPECT_FALSE(s.r->renderFrame(*s.root)) << c.what;
    EXPECT_TRUE(s.r->renderFrame(*s.root, 0x102030)) << c.what;  // another clear colour
    // Neither the tree nor the clear colour differs from the frame before, so the next frame is
    // drawn only because of this call.
    s.r->invalidate();
    EXPECT_TRUE(s.r->renderFrame(*s.root, 0x102030)) << c.what;
  }
}

}  // namespace

namespace {

TEST(Renderer, ASecondRendererTakesReleasedPixelsFromTheFirstRatherThanPaintingAgain) {
  int paintings = 0;
  auto painted = paintedSoft(paintings);
  const Bitmap& reader = *painted;
  // This first reading paints the picture, the one painting expected in the whole test.
  std::vector<uint32_t> original(reader.data(), reader.data() + 400);
  // This scene must stay alive to the end: once the pixels are released, its texture is the only
  // place to take them from without painting.
  Scene first;
  first.root->addChild(BitmapNode::create(painted));
  first.draw();
  ASSERT_FALSE(painted->holdsPixels());
  {
    Scene second;  // an offscreen renderer of its own, as for a baked picture
    second.root->addChild(BitmapNode::create(painted));
    auto out = second.draw();
    EXPECT_EQ(out->pixel(10, 10), first.r->readOutput()->pixel(10, 10));
    EXPECT_FALSE(painted->holdsPixels());  // copied into the texture, not held
  }
  // The second renderer is gone by now, so these pixels are read back from the first one's
  // texture. They must match exactly, which a lossy trip through the texture would not.
  EXPECT_EQ(std::vector<uint32_t>(reader.data(), reader.data() + 400), original);
  EXPECT_EQ(paintings, 1);  // every copy came from the first renderer's texture
}

TEST(Renderer, ScaledPicturesPastTheEdgesAndOpaqueCopiesDrawAsBlendedOnes) {
  // An opaque gradient scaled to cover more than the output, as the shared
  // background is, and the same picture with one transparent pixel (so it
  // is blended): the pictures drawn agree within rounding, edges included.
  auto make = [](bool holed) {
    // The largest values are 59 × 4 = 236 and 89 × 2 = 178, so no channel spills into its
    // neighbour.
    auto b = Bitmap::create(60, 90);
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 60; ++x)
        b->setPixel(x, y, 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 2) << 8 | 0x40);
    // The hole is at the last pixel, which lands near y 121 once scaled and shifted. It is never
    // seen in the 100 rows of output, yet it stops the picture from counting as opaque.
    if (holed) b->setPixel(59, 89, 0);
    return b;
  };
  BitmapPtr outs[2];
  for (int holed : {0, 1}) {
    Scene s;
    auto bg = BitmapNode::create(make(holed));
    bg->x = -7, bg->y = -3;
    bg->scaleX = bg->scaleY = 1.4;  // 84 × 126: past every edge of 100 × 100 but the left
    s.root->addChild(bg);
    outs[holed] = s.draw();
  }
  int worst = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      for (int shift : {16, 8, 0})
        worst = std::max(worst, std::abs(int(outs[0]->pixel(x, y) >> shift & 0xFF) -
                                         int(outs[1]->pixel(x, y) >> shift & 0xFF)));
  EXPECT_LE(worst, 8);
  // Against the same quad drawn whole, well inside a larger output: what
  // shows of it is the same picture, within well under a source pixel.
  Scene large;
  large.r = Renderer::createSoftware(200, 200);
  auto whole = BitmapNode::create(make(false));
  // Moved by 50 both ways, the picture spans x 43 to 127 and y 47 to 173, clear of the edges of
  // this 200 × 200 output. Pixel (x, y) of the cut picture then matches (50 + x, 50 + y) here.
  whole->x = 50 - 7, whole->y = 50 - 3;
  whole->scaleX = whole->scaleY = 1.4;
  large.root->addChild(whole);
  auto ref = large.draw();
  worst = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 77; ++x)
      for (int shift : {16, 8, 0})
        worst = std::max(worst, std::abs(int(outs[0]->pixel(x, y) >> shift & 0xFF) -
                                         int(ref->pixel(50 + x, 50 + y) >> shift & 0xFF)));
  EXPECT_LE(worst, 12);
  // Covered where the picture lies, black beyond its right edge (77 = 84 − 7).
  EXPECT_EQ(outs[0]->pixel(0, 0) >> 24, 0xFFu);
  EXPECT_TRUE(near(outs[0]->straightPixel(76, 50), outs[1]->straightPixel(76, 50), 8));
  // Past the right edge at x 77 not even rounding is allowed, so the scaled picture may not bleed
  // outwards.
  EXPECT_TRUE(near(outs[0]->straightPixel(80, 50), 0xFF000000, 0));
  EXPECT_TRUE(near(outs[0]->straightPixel(50, 99), outs[1]->straightPixel(50, 99), 8));
}

}  // namespace

namespace {

TEST(Renderer, TexturesOfPicturesNoLongerShownGoPastTheBudget) {
  int paintings = 0;
  auto old = paintedSoft(paintings);
  Scene s;
  s.r->setTextureBudget(2000);  // 1600 bytes a picture: room for one
  auto a = BitmapNode::create(old);
  auto b = BitmapNode::create(solid(20, 20, 0xFF00FF00));
  b->x = 40;
  s.root->addChild(a);
  s.root->addChild(b);
  uint32_t shown = s.draw()->pixel(10, 10);
  // Both textures stay although 3200 is over the budget of 2000, because both pictures are on
  // show.
  EXPECT_EQ(s.r->textureBytes(), 3200u);
  a->visible = false;
  for (uint64_t k = 0; k <= Renderer::IDLE_FRAMES; ++k) {
    // Moves the visible picture back and forth, since an unchanged frame would be skipped and
    // would not serve to age the hidden one.
    b->y = double(k % 2);  // every frame drawn
    s.draw();
    // Still within its idle time, a picture keeps its texture.
    if (k < Renderer::IDLE_FRAMES - 1) {
      ASSERT_EQ(s.r->textureBytes(), 3200u) << k;
    }
  }
  EXPECT_EQ(s.r->textureBytes(), 1600u);  // the hidden one's went
  // With the texture gone and no pixels held, the picture now exists only as its painter. Showing
  // it again has to paint it a second time.
  EXPECT_FALSE(old->holdsPixels());
  b->visible = false;
  a->visible = true;  // shown again: painted again, the same picture
  auto out = s.draw();
  EXPECT_EQ(paintings, 2);
  EXPECT_EQ(out->pixel(10, 10), shown);
  s.r->setTextureBudget(0);  // no limit: nothing goes
  // One round more than above: in the first, a stays at y 0 and nothing else has changed, so that
  // frame is not drawn. It is b that is hidden this time, and its texture must stay.
  for (uint64_t k = 0; k <= Renderer::IDLE_FRAMES + 1; ++k) {
    a->y = double(k % 2);
    s.draw();
  }
  EXPECT_EQ(s.r->textureBytes(), 3200u);
}

}  // namespace

namespace {

// The largest difference of any channel between two outputs of one size.
int largestDifference(const Bitmap& a, const Bitmap& b) {
  // Walks the size of the first picture, so the second must be at least as large.
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      for (int shift : {24, 16, 8, 0})
        worst = std::max(worst, std::abs(int(a.straightPixel(x, y) >> shift & 0xFF) -
                                         int(b.straightPixel(x, y) >> shift & 0xFF)));
  return worst;
}

// A gradient with soft, half-transparent edges.
BitmapPtr softGradient(int w, int h) {
  auto b = Bitmap::create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The outermost ring is partly transparent, so scaling and turning are tested on soft edges
      // as well as on the opaque middle.
      uint32_t a = (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? 0x60 : 0xFF;
      b->setPixel(x, y,
                  Bitmap::premultiply(a << 24 | uint32_t(x * 255 / w) << 16 |
                                      uint32_t(y * 255 / h) << 8 | 0x50));
    }
  return b;
}

// The sprite's old and new places lie far apart, so they should stay two rectangles and not grow
// into one that spans both. With a pixel of margin on either side, each is at most 12 × 12.
TEST(RendererDamage, OnlyTheRectanglesThatChangedAreDrawnAgain) {
  Scene s;
  s.root->addChild(BitmapNode::create(softGradient(100, 100)));
  auto sprite = BitmapNode::create(solid(10, 10, 0xFFFF0000));
  sprite->x = 10, sprite->y = 10;
  s.root->addChild(sprite);
  s.draw();
  ASSERT_EQ(s.r->damage().size(), 1u);
  EXPECT_EQ(s.r->damage()[0].w * s.r->damage()[0].h, 100 * 100);  // the first frame whole
  sprite->x = 60, sprite->y = 55;
  std::vector<Renderer::DrawCall> calls;
  s.r->recordCalls(&calls);
  auto out = s.draw();
  s.r->recordCalls(nullptr);
  // Where it was and where it is, a pixel of margin round each.
  long long area = 0;
  for (const SDL_Rect& r : s.r->damage()) area += r.w * r.h;
  EXPECT_EQ(s.r->damage().size(), 2u);
  EXPECT_LE(area, 2 * 12 * 12);
  ASSERT_FALSE(calls.empty());
  for (const auto& c : calls) {
    ASSERT_TRUE(c.clipped);
    bool within = false;
    // Each clip must fit wholly inside a single damage rectangle; straddling two would mean
    // drawing over the untouched area between them.
    for (const SDL_Rect& r : s.r->damage())
      within |= c.clip.x >= r.x && c.clip.y >= r.y && c.clip.x + c.clip.w <= r.x + r.w &&
                c.clip.y + c.clip.h <= r.y + r.h;
    EXPECT_TRUE(within) << c.clip.x << "," << c.clip.y;
  }
  // The picture is the one drawn afresh: the sprite gone from its old place.
  Scene fresh;
  // A new renderer has no earlier frame to build on and draws the same tree whole. Any trace left
  // by the partial redraw would show as a difference.
  fresh.root = s.root;
  auto whole = fresh.draw();
  EXPECT_EQ(largestDifference(*out, *whole), 0);
  EXPECT_FALSE(near(out->straightPixel(15, 15), 0xFFFF0000));
  EXPECT_TRUE(near(out->straightPixel(65, 60), 0xFFFF0000));
}

TEST(RendererDamage, NothingIsClearedUnderAnOpaqueBackdrop) {
  for (bool holed : {false, true}) {
    Scene s;
    auto backdrop = solid(100, 100, 0xFF336699);
    // A single transparent pixel is enough: whatever lies beneath would show through it, so the
    // output has to be cleared first.
    if (holed) backdrop->setPixel(50, 50, 0);
    s.root->addChild(BitmapNode::create(backdrop));
    std::vector<Renderer::DrawCall> calls;
    s.r->recordCalls(&calls);
    s.draw(0x102030);
    ASSERT_FALSE(calls.empty());
    // A picture of one colour can itself be drawn as a fill, so the kind of the first call does
    // not settle it. The clear colour, unlike the backdrop's in red and blue, does.
    bool cleared = calls[0].kind == Renderer::DrawCall::Fill && calls[0].color.r == 0x10 &&
                   calls[0].color.b == 0x30;
    EXPECT_EQ(cleared, holed);
    // Opaque, the backdrop itself is copied, not blended.
    EXPECT_EQ(calls.back().blend, holed ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  }
}

TEST(Renderer, APictureOfOneColourIsAFilledRectangle) {
  Scene s;
  s.root->addChild(BitmapNode::create(solid(100, 100, 0xFF000000)));
  auto veil = BitmapNode::create(solid(1, 1, 0x80FFFFFF), false);  // as a popup's veil is
  veil->scaleX = 80, veil->scaleY = 60;
  veil->x = 10, veil->y = 20;
  // The two alphas multiply: 0x80 / 255 × 0.5 is about a quarter, and a quarter of white over
  // black is 0x40.
  veil->alpha = 0.5;
  s.root->addChild(veil);
  std::vector<Renderer::DrawCall> calls;
  s.r->recordCalls(&calls);
  auto out = s.draw();
  // One call for the backdrop and one for the veil. A clear beneath the opaque backdrop would make
  // three.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].kind, Renderer::DrawCall::Fill);
  EXPECT_EQ(calls[1].blend, SDL_BLENDMODE_BLEND);
  EXPECT_TRUE(SDL_RectEquals(&calls[1].dst, std::array<SDL_Rect, 1>{{{10, 20, 80, 60}}}.data()));
  EXPECT_TRUE(near(out->straightPixel(50, 50), 0xFF404040, 2));  // a quarter of white
  EXPECT_TRUE(near(out->straightPixel(5, 50), 0xFF000000, 0));
}

// The same pictures drawn through SDL itself, as a quad each, scaled as
// they draw; offsets a second, additive pass of the picture's silhouette.
struct RawSdl {
  std::unique_ptr<Renderer> owner = Renderer::createSoftware(100, 100);
  SDL_Renderer* r = owner->sdl();
  std::vector<SDL_Texture*> made;
  // Runs before the owner member is destroyed, so the textures go while their SDL renderer still
  // exists.
  ~RawSdl() {
    for (auto* t : made) SDL_DestroyTexture(t);
  }
  SDL_Texture* upload(const Bitmap& bmp, bool silhouette) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       bmp.width(), bmp.height());
    std::vector<uint32_t> px(size_t(bmp.width()) * bmp.height());
    for (size_t k = 0; k < px.size(); ++k) {
      // SDL's blend mode multiplies by alpha itself, so the pixels must be straight; premultiplied
      // ones would be darkened twice.
      uint32_t p = Bitmap::unpremultiply(bmp.data()[k]);
      // The silhouette keeps the alpha and turns the colour white, so the colour modulation alone
      // decides what is added.
      px[k] = silhouette ? (p & 0xFF000000u) | 0xFFFFFF : p;
    }
    SDL_UpdateTexture(t, nullptr, px.data(), bmp.width() * 4);
    made.push_back(t);
    return t;
  }
  void quad(SDL_Texture* t, SDL_FRect d, SDL_Color mod, SDL_BlendMode blend, int flip) {
    // Blend, scale mode and modulation belong to the texture and last from one draw to the next,
    // so they are all set again for each quad.
    SDL_SetTextureBlendMode(t, blend);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    SDL_SetTextureColorMod(t, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(t, mod.a);
    if (flip == SDL_FLIP_NONE)
      SDL_RenderCopyF(r, t, nullptr, &d);
    else
      SDL_RenderCopyExF(r, t, nullptr, &d, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
};

TEST(Renderer, PicturesMadeAtTheirShownSizeLookAsSdlDrawingThemScaled) {
  auto pic = softGradient(30, 24);
  struct Case {
    const char* what;
    double scaleX, scaleY, alpha;
    ColorTransform ct;
  };
  ColorTransform green;
  green.redMultiplier = green.blueMultiplier = 0.5;
  ColorTransform wash;  // a third of the way to white
  wash.redMultiplier = wash.greenMultiplier = wash.blueMultiplier = 2.0 / 3;
  // Black goes to 85, a third of 255, while white stays white: 255 × 2/3 + 85 = 255.
  wash.redOffset = wash.greenOffset = wash.blueOffset = 85;
  for (const Case& c :
       {Case{"scaled", 2.3, 1.7, 1, {}}, Case{"faded", 1, 1, 0.6, {}},
        Case{"scaled and faded", 1.45, 1.45, 0.35, {}}, Case{"tinted", 2, 2, 1, green},
        Case{"flipped", -2.5, 1.5, 0.8, {}}, Case{"washed", 1.8, 1.8, 0.9, wash},
        Case{"silhouette", 2, 2, 1, ColorTransform::fromColor(0x20C040)}}) {
    Scene s;
    s.root->addChild(BitmapNode::create(solid(100, 100, 0xFF204060)));
    auto node = BitmapNode::create(pic);
    // A mirrored picture extends to the left of its origin, so this one starts at 90 and, 30 × 2.5
    // = 75 wide, reaches x 15.
    node->x = c.scaleX < 0 ? 90 : 10, node->y = 12;
    node->scaleX = c.scaleX, node->scaleY = c.scaleY, node->alpha = c.alpha;
    node->colorTransform = c.ct;
    s.root->addChild(node);
    auto ours = s.draw();

    RawSdl raw;
    SDL_SetRenderDrawColor(raw.r, 0x20, 0x40, 0x60, 0xFF);
    SDL_RenderClear(raw.r);
    float w = float(30 * std::abs(c.scaleX)), h = float(24 * c.scaleY);
    SDL_FRect d{float(c.scaleX < 0 ? 90 - w : 10), 12, w, h};
    int flip = c.scaleX < 0 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
    // Rounds to the nearest step and clamps, as SDL's modulation takes bytes: 0.6 becomes 153. A
    // factor above 1 would be held at 255.
    auto byte = [](double v) { return Uint8(std::clamp(std::lround(v * 255), 0L, 255L)); };
    SDL_Color mod{byte(c.ct.redMultiplier), byte(c.ct.greenMultiplier), byte(c.ct.blueMultiplier),
                  byte(c.alpha)};
    raw.quad(raw.upload(*pic, false), d, mod, SDL_BLENDMODE_BLEND, flip);
    // Testing red is enough for these cases: the two with offsets have a red of 85 and 0x20. The
    // second pass uses the same alpha as the first, so the added colour fades along with the
    // picture.
    if (c.ct.redOffset > 0)
      raw.quad(raw.upload(*pic, true), d,
               {byte(c.ct.redOffset / 255), byte(c.ct.greenOffset / 255),
                byte(c.ct.blueOffset / 255), byte(c.alpha)},
               SDL_BLENDMODE_ADD, flip);
    EXPECT_LE(largestDifference(*ours, *raw.owner->readOutput()), 2) << c.what;
  }
}

TEST(Renderer, APictureShownAlikeIsScaledOnceAndPassingSizesDoNotPileUp) {
  // Drawn at a size for the first time, a picture is scaled straight into
  // the output; drawn so again, it rests there: a copy at that size is made
  // once and copied from then on.
  Scene s;
  auto node = BitmapNode::create(softGradient(30, 30));
  node->scaleX = node->scaleY = 1.5;
  s.root->addChild(node);
  std::vector<Renderer::DrawCall> straight, first, second;
  auto drawAgain = [&s](std::vector<Renderer::DrawCall>& calls) {
    s.r->recordCalls(&calls);
    // Without this the unchanged scene would be skipped and no calls would be recorded.
    s.r->invalidate();
    s.draw();
    s.r->recordCalls(nullptr);
  };
  drawAgain(straight);
  size_t before = s.r->textureBytes();
  drawAgain(first);
  size_t bytes = s.r->textureBytes();
  drawAgain(second);
  auto callOf = [](const std::vector<Renderer::DrawCall>& calls, Renderer::DrawCall::Kind kind) {
    for (const auto& c : calls)
      if (c.kind == kind) return c.picture;
    // 0 stands for no call of that kind, which is what the checks below compare with.
    return uint64_t(0);
  };
  EXPECT_NE(callOf(straight, Renderer::DrawCall::Stretch), 0u);
  EXPECT_EQ(callOf(straight, Renderer::DrawCall::Copy), 0u);
  ASSERT_NE(callOf(first, Renderer::DrawCall::Copy), 0u);
  EXPECT_GT(bytes, before);  // the copy at its size
  EXPECT_EQ(callOf(first, Renderer::DrawCall::Copy), callOf(second, Renderer::DrawCall::Copy));
  EXPECT_EQ(s.r->textureBytes(), bytes);
  // Shrinking frame after frame: each size is drawn once and let go.
  for (int k = 0; k < 200; ++k) {
    // The scale runs from 3 down to 1.01, a new size each frame, so no size is ever drawn twice
    // and earns a lasting copy.
    node->scaleX = node->scaleY = 3 - k * 0.01;
    s.draw();
  }
  // Allows for three passing copies at the largest size, 90 × 90 at 4 bytes a pixel. Keeping a
  // copy of all 200 sizes would take about 3 million bytes.
  EXPECT_LT(s.r->textureBytes(), bytes + 3 * 4 * 90 * 90);
}

}  // namespace

namespace {

// The clipped drawings must equal the whole one exactly, so where a texel is taken from may depend
// on the pixel's place alone and not on where the clip begins. Against SDL the match is looser, as
// the two place texels differently.
TEST(Renderer, ATurnedPictureIsTheSameHoweverItIsClippedAndLooksAsSdlDrawsIt) {
  auto pic = softGradient(40, 30);
  auto drawn = [&pic](std::optional<Rect> clip, double alpha) {
    Scene s;
    s.root->addChild(BitmapNode::create(solid(100, 100, 0xFF204060)));
    auto holder = Node::create();
    // The clip sits on an untransformed holder and not on the turned node, so it is an upright
    // rectangle in output coordinates.
    holder->clipRect = clip;
    auto node = BitmapNode::create(pic);
    node->x = 45, node->y = 8, node->rotation = 33, node->scaleX = 1.3, node->alpha = alpha;
    holder->addChild(node);
    s.root->addChild(holder);
    return s.draw();
  };
  for (double alpha : {1.0, 0.55}) {
    auto whole = drawn(std::nullopt, alpha);
    for (Rect clip : {Rect{30, 20, 25, 30}, Rect{0, 0, 50, 100}, Rect{61, 33, 7, 5}}) {
      auto part = drawn(clip, alpha);
      for (int y = int(clip.y); y < int(clip.bottom()); ++y)
        for (int x = int(clip.x); x < int(clip.right()); ++x)
          ASSERT_EQ(part->pixel(x, y), whole->pixel(x, y)) << x << "," << y << " alpha " << alpha;
    }
    // Against SDL's own triangles, which place texels to half a pixel: the
    // same picture to within a pixel's shift.
    RawSdl raw;
    SDL_SetRenderDrawColor(raw.r, 0x20, 0x40, 0x60, 0xFF);
    SDL_RenderClear(raw.r);
    SDL_Texture* t = raw.upload(*pic, false);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // The same place, scales and angle as the node in the lambda above; the two must be changed
    // together.
    Matrix m = Matrix::compose(45, 8, 1.3, 1, 33);
    SDL_Vertex v[4];
    const double cx[4] = {0, 40, 40, 0}, cy[4] = {0, 0, 30, 30};
    for (int k = 0; k < 4; ++k) {
      Point p = m.apply({cx[k], cy[k]});
      v[k].position = {float(p.x), float(p.y)};
      v[k].color = {255, 255, 255, Uint8(std::lround(alpha * 255))};
      // SDL wants texture coordinates from 0 to 1, so the corners are divided by the picture's
      // size of 40 × 30.
      v[k].tex_coord = {float(cx[k] / 40), float(cy[k] / 30)};
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(raw.r, t, v, 4, indices, 6);
    auto theirs = raw.owner->readOutput();
    int off = 0, total = 0;
    // Leaves out the outermost ring so that the neighbours tried below, one pixel away, stay
    // inside the output.
    for (int y = 1; y < 99; ++y)
      for (int x = 1; x < 99; ++x) {
        ++total;
        bool matched = false;
        for (int dy = -1; dy <= 1 && !matched; ++dy)
          for (int dx = -1; dx <= 1 && !matched; ++dx)
            matched = near(whole->straightPixel(x, y), theirs->straightPixel(x + dx, y + dy), 2);
        off += !matched;
      }
    // 98 × 98 pixels are compared, 9604 in all, so fewer than 192 may lack a match within a
    // pixel's distance.
    EXPECT_LT(off, total / 50) << "alpha " << alpha;  // the edges, where it cuts a pixel
  }
}

}  // namespace
