// The display runtime's cost: drawing quads through our tree and renderer,
// each frame against its floor (DrawFloor.h), and the per-frame cost of
// walking a tree and stepping tweens.
#include <benchmark/benchmark.h>

#include "DrawFloor.h"

#include "platform/display/Node.h"
#include "platform/random/Random.h"
#include "platform/render/Renderer.h"
#include "platform/time/FrameClock.h"
#include "platform/tween/Tweens.h"

namespace {

enum Kind { Plain, Alpha, Turned };

struct Quad {
  double x, y, scale, rotation, alpha;
};

struct QuadScene {
  std::unique_ptr<Renderer> renderer;
  std::shared_ptr<Node> root = Node::create();
  BitmapPtr bmp;
  std::vector<Quad> quads;

  QuadScene(int w, int h, int n, Kind kind) : renderer(Renderer::createSoftware(w, h)) {
    double s = w / 480.0;
    int side = static_cast<int>(45 * s);
    bmp = Bitmap::create(side, side);
    bmp->paint([&](cairo_t*) {});
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        bmp->setPixel(x, y, Bitmap::premultiply(0xFF000000u | (x * 5 << 16) | (y * 5 << 8) | 200));
    Random r(9);
    for (int k = 0; k < n; ++k) {
      Quad q{r.range(0, w - side), r.range(0, h - side), 1, 0, 1};
      if (kind == Alpha) q.alpha = 0.5;
      if (kind == Turned) q.rotation = r.range(0, 360), q.scale = r.range(0.6, 1.4);
      quads.push_back(q);
      auto node = BitmapNode::create(bmp);
      node->x = q.x, node->y = q.y, node->rotation = q.rotation, node->alpha = q.alpha;
      node->scaleX = node->scaleY = q.scale;
      root->addChild(node);
    }
    renderer->renderFrame(*root);  // textures made before timing
  }
};

void args(benchmark::internal::Benchmark* b) {
  for (int kind : {Plain, Alpha, Turned})
    for (int n : {50, 600, 2000})
      for (int big : {0, 1}) b->Args({n, kind, big});
  b->ArgNames({"quads", "kind", "hd"});
  b->Unit(benchmark::kMicrosecond);
}

// The whole tree drawn every frame, each paired with its floor (the same
// SDL calls through the fastest path, DrawFloor.h).
void BM_DrawTree(benchmark::State& state) {
  bool hd = state.range(2);
  drawfloor::pairedRuns(
      state, 20,
      [&state, hd] {
        return std::make_unique<QuadScene>(hd ? 1080 : 480, hd ? 1920 : 800, state.range(0),
                                           Kind(state.range(1)));
      },
      [](QuadScene& scene) {
        scene.renderer->invalidate();  // the same tree each time: draw it all the same
        scene.renderer->renderFrame(*scene.root);
      },
      [](QuadScene& scene) -> Renderer& { return *scene.renderer; });
}
BENCHMARK(BM_DrawTree)->Apply(args)->UseManualTime();

// One frame of game logic without drawing: 1000 nodes, 200 of them tweening.
void BM_TreeWalkAndTweens(benchmark::State& state) {
  FrameClock::main().reset();
  auto root = Node::create();
  std::vector<NodePtr> nodes;
  auto bmp = Bitmap::create(8, 8);
  for (int k = 0; k < 1000; ++k) {
    auto holder = k % 10 == 0 ? Node::create() : BitmapNode::create(bmp);
    (k % 50 == 0 || nodes.empty() ? *root : *nodes[k / 50 * 50]).addChild(holder);
    nodes.push_back(holder);
  }
  for (int k = 0; k < 200; ++k)
    Tweens::to(nodes[k * 5], 1e9, {{"x", 100}, {"alpha", 0.5}}).ease(Ease::quadOut());
  double sink = 0;
  for (auto _ : state) {
    FrameClock::main().advance(1.0 / 60);
    // The walk a frame does: every visible node's transform, composed down the tree.
    std::vector<std::pair<const Node*, Matrix>> stack{{root.get(), Matrix{}}};
    while (!stack.empty()) {
      auto [n, m] = stack.back();
      stack.pop_back();
      if (!n->visible) continue;
      Matrix g = m * n->localMatrix();
      sink += g.tx;
      for (auto& c : n->children()) stack.push_back({c.get(), g});
    }
  }
  benchmark::DoNotOptimize(sink);
  FrameClock::main().reset();
}
BENCHMARK(BM_TreeWalkAndTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
