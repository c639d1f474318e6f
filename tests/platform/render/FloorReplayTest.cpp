// The benchmarks' floor (bench/FloorReplay.h) replays the very pixels each
// frame drew: copies, fills, faded and tinted pictures, pictures scaled
// straight into the output, multiplied ones and turned fragments, frame
// after frame of a moving scene.
#include <gtest/gtest.h>

#include <set>

#include "FloorReplay.h"
#include "platform/render/Renderer.h"
#include "support/Headless.h"

namespace {

// A picture of every kind of pixel: bare, opaque and partly transparent.
BitmapPtr noise(int w, int h, uint32_t seed) {
  auto bmp = Bitmap::create(w, h);
  bmp->paint([](cairo_t*) {});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525 + 1013904223;
      uint32_t kind = (x / 5 + y / 7) % 3, a = kind == 0 ? 0 : kind == 1 ? 255 : seed >> 24;
      bmp->setPixel(x, y, Bitmap::premultiply(a << 24 | (seed >> 4 & 0xFFFFFF)));
    }
  return bmp;
}

TEST(FloorReplay, DrawsTheFramesOwnPixelsTurnedFragmentsIncluded) {
  auto r = Renderer::createSoftware(240, 200);
  auto root = Node::create();
  root->addChild(BitmapNode::create(solid(240, 120, 0xFF203040), false));  // half a backdrop
  auto picture = noise(40, 30, 1);
  std::vector<NodePtr> nodes;
  for (int k = 0; k < 12; ++k) {
    auto n = BitmapNode::create(k % 2 ? picture : noise(24, 24, 7 + k), true);
    n->x = 10 + 18 * k, n->y = 20 + 13 * (k % 5);
    if (k % 3 == 1) n->rotation = 20 + 31 * k;  // a turned fragment
    if (k % 4 == 2) n->alpha = 0.6;             // faded
    if (k == 5) n->colorTransform.redOffset = 90, n->colorTransform.greenMultiplier = 0.5;
    if (k == 7) n->colorTransform.redOffset = 200;  // past white: an added silhouette
    if (k == 9) n->blendMode = BlendMode::Multiply;
    root->addChild(n);
    nodes.push_back(n);
  }
  drawfloor::Replay floor(240, 200);
  std::vector<Renderer::DrawCall> calls;
  std::set<int> kinds;
  r->renderFrame(*root);
  floor.start(r->readOutput()->data());
  for (int frame = 0; frame < 12; ++frame) {
    for (size_t k = 0; k < nodes.size(); ++k) {
      NodePtr& n = nodes[k];
      n->x += k % 2 ? 3 : -2, n->y += 1;
      if (n->rotation != 0) n->rotation += 7;
      if (k % 3 == 0) n->scaleX = n->scaleY = 0.7 + 0.09 * frame;  // growing: a new size each frame
    }
    calls.clear();
    r->recordCalls(&calls);
    ASSERT_TRUE(r->renderFrame(*root));
    r->recordCalls(nullptr);
    floor.prepare(calls);
    floor.run();
    for (const auto& c : calls) kinds.insert(c.kind);
    auto out = r->readOutput();
    ASSERT_EQ(floor.differing(out->data(), out->width() * 4), 0) << "frame " << frame;
    ASSERT_EQ(std::vector<uint32_t>(floor.pixels(), floor.pixels() + 240 * 200),
              std::vector<uint32_t>(out->data(), out->data() + 240 * 200))
        << "frame " << frame;
    // Replayed again from the picture before it: the same pixels.
    floor.restore();
    floor.run();
    ASSERT_EQ(floor.differing(out->data(), out->width() * 4), 0) << "frame " << frame;
  }
  using Call = Renderer::DrawCall;
  EXPECT_EQ(kinds, (std::set<int>{Call::Copy, Call::Geometry, Call::Fill, Call::Stretch}));
}

}  // namespace
