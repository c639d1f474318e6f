#include "mavik/fx/MvkEmitter.h"

#include <algorithm>

#include "mavik/core/MvkCore.h"
#include "mavik/fx/MvkMotion.h"
#include "platform/random/Random.h"

std::shared_ptr<MvkEmitter> MvkEmitter::create(std::vector<BitmapPtr> particlesImg,
                                               const NodePtr& target, bool autoRegister,
                                               bool autoPlay, DeadCallback particleDeadCB,
                                               double xOffset, double yOffset) {
  auto e = std::make_shared<MvkEmitter>(std::move(particlesImg), target, std::move(particleDeadCB),
                                        xOffset, yOffset);
  if (autoRegister) MvkCore::registerAnimatedClip(e);
  if (autoPlay) e->play();
  return e;
}

MvkEmitter::MvkEmitter(std::vector<BitmapPtr> particlesImg, const NodePtr& target,
                       DeadCallback deadCB, double xOff, double yOff)
    : MvkClip({}, false, 24, ""),
      particleDeadCB(std::move(deadCB)),
      xOffset(xOff),
      yOffset(yOff),
      images_(std::move(particlesImg)),
      target_(target) {
  // Decoration: touches go to whatever lies under the particles.
  mouseEnabled = mouseChildren = false;
}

void MvkEmitter::update() {
  if (!isPlaying || disposed_) return;
  // A callback run below may release the last outside reference; this one holds the emitter until
  // update() returns.
  auto keep = shared_from_this();
  // Particles born during this update wait for the next one.
  size_t living = _particles.size();
  for (size_t k = 0; k < living && k < _particles.size(); ++k) {
    // A copy of the pointer, since a callback may add to the vector or empty it while this
    // particle is still running.
    auto p = _particles[k];
    if (p->isActive) p->update();
    if (disposed_) return;  // a dead-particle callback may end the emitter
  }
  // A particle that died with nobody to take charge of it is done: let it go,
  // so a long stream does not keep every particle it ever made.
  if (!particleDeadCB)
    std::erase_if(_particles, [](const auto& p) { return !p->isActive && !p->parent(); });
  // cyclesDone counts up from 0, so the default cyclesMax of -1 sets no end to the stream, while
  // setBurst(10) stops it after one cycle.
  if (cyclesDone == cyclesMax) return;
  if (++spentTime >= frequency) {
    spentTime = 0;
    ++cyclesDone;
    emit();
  }
}

bool MvkEmitter::animating() const {
  // Reduced motion shows no particle: nothing to wake the loop for (the
  // ticks still come, and with them the same draws).
  if (!isPlaying || disposed_ || MvkMotion::reduced) return false;
  if (cyclesDone != cyclesMax && spentTime + 1 >= frequency && !images_.empty()) return true;
  return std::any_of(_particles.begin(), _particles.end(),
                     [](const auto& p) { return p->isActive; });
}

void MvkEmitter::emit() {
  if (images_.empty()) return;
  Random& r = Random::main();
  NodePtr t = target_.lock();
  for (int k = 0; k < burstNbParticles; ++k) {
    BitmapPtr image = images_[r.below(static_cast<int>(images_.size()))];
    auto p = std::make_shared<MvkParticle>(std::vector<BitmapPtr>{image}, 24, "", this);
    p->setProperties(properties);
    _particles.push_back(p);
    p->setGravity(xGravity, yGravity);
    p->reset();
    // Reduced motion: the particle is drawn from the random source as
    // always, and let go unseen.
    if (MvkMotion::reduced) {
      _particles.pop_back();
      continue;
    }
    if (t) {
      p->x += pivotX + t->x + xOffset;
      p->y += pivotY + t->y + yOffset;
    }
    addChild(p);
  }
}

void MvkEmitter::dispose() {
  if (disposed_) return;
  disposed_ = true;
  auto keep = shared_from_this();
  auto all = std::move(_particles);
  _particles.clear();
  for (auto& p : all) {
    p->emitter_ = nullptr;
    p->dispose();
  }
  images_.clear();
  removeFromParent();
  target_.reset();
  MvkClip::dispose();
}
