/*
 * Runs one tween that moves and tints the pictures of a price together, and keeps a shared list of
 * those in motion. refuse() consults that list through shaking() before starting, and the end of
 * the tween takes its pictures off it.
 */
#include "game/hud/PriceRefusal.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "game/Assets.h"
#include "mavik/core/MvkCore.h"
#include "mavik/fx/MvkMotion.h"
#include "platform/display/Node.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tweens.h"

namespace {

constexpr double AMPLITUDE = 5;  // points
constexpr double SHAKES = 4;     // back and forth over the shake

// The pictures of the shakes under way.
std::vector<std::weak_ptr<Node>>& underWay() {
  static std::vector<std::weak_ptr<Node>> nodes;
  std::erase_if(nodes, [](const std::weak_ptr<Node>& n) { return n.expired(); });
  return nodes;
}

}  // namespace

bool PriceRefusal::shaking(const Node* picture) {
  for (auto& n : underWay())
    if (n.lock().get() == picture) return true;
  return false;
}

void PriceRefusal::refuse(const std::vector<Node*>& price) {
  Assets::sfxGroup().play(CUE);
  // One picture still moving blocks the whole price: its x would be recorded off its resting place
  // and restored wrongly.
  if (price.empty() || std::any_of(price.begin(), price.end(), shaking)) return;
  // Reduced motion: the price flushes red without shaking.
  double amplitude = MvkMotion::reduced ? 0 : AMPLITUDE * MvkCore::scale;
  std::vector<std::pair<std::weak_ptr<Node>, double>> pictures;
  for (Node* n : price) {
    pictures.push_back({n->weak_from_this(), n->x});
    underWay().push_back(n->weak_from_this());
  }
  auto apply = [pictures, amplitude](double t) {
    double bell = std::sin(M_PI * t);
    for (auto& [weak, x0] : pictures) {
      auto n = weak.lock();
      if (!n) continue;
      // Four full swings that fade out: at t = 1/16 the sine is 1, giving 5 × 15/16, about 4.7
      // points.
      n->x = x0 + amplitude * std::sin(t * 2 * SHAKES * M_PI) * (1 - t);
      ColorTransform tint;
      // The flush peaks at t = 0.5, with green and blue at a quarter and red raised by 110.
      tint.greenMultiplier = tint.blueMultiplier = 1 - 0.75 * bell;
      tint.redOffset = 110 * bell;
      n->colorTransform = t >= 1 ? ColorTransform{} : tint;
    }
  };
  // Bound to the first picture: the shake goes with it.
  std::weak_ptr<Node> owner = pictures.front().first;
  Tweens::value(owner, 0, 1, TIME, apply).ease(Ease::linear()).then([apply, pictures] {
    apply(1);
    for (auto& [weak, x0] : pictures)
      std::erase_if(underWay(), [&](const std::weak_ptr<Node>& n) {
        // Compares ownership, as weak pointers have no equality operator.
        return !n.owner_before(weak) && !weak.owner_before(n);
      });
  });
}
