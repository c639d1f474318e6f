/*
 * Starts a clip from random draws, then moves it by small steps. reset() turns the ranges in
 * properties into a lifetime, velocities and increments, so the properties must be set before it.
 * update() applies them until the life is spent, then hands the particle to the emitter's callback
 * or takes it off the display.
 */
#include "mavik/fx/MvkParticle.h"

#include "mavik/fx/MvkEmitter.h"
#include "platform/random/Random.h"
#include "platform/tween/Tweens.h"

MvkParticle::MvkParticle(std::vector<BitmapPtr> framesBMPD, int fRate, std::string type,
                         MvkEmitter* emitter)
    : MvkClip(std::move(framesBMPD), false, fRate, std::move(type)), emitter_(emitter) {
  centerPivot();
  // Wherever it flies, a particle takes no touch, nor does its picture.
  mouseEnabled = mouseChildren = false;
}

void MvkParticle::reset() {
  Random& r = Random::main();
  const ParticleProperties& p = properties;
  // The draws come in this order, so a seeded run gives the same particles.
  lifeTime = static_cast<int>(r.range(p.lifeTimeMin, p.lifeTimeMax));
  angularSpeed = static_cast<int>(r.range(p.angularVelocityMin, p.angularVelocityMax));
  rotation = 0;
  alpha = p.alphaStart;
  scaleX = scaleY = p.scaleStart;
  // Spread over the whole life: alpha from 1 to 0 in 100 updates gives -0.01 each. The test keeps
  // a life of 0 from dividing by zero.
  alphaIncrement = lifeTime ? (p.alphaEnd - p.alphaStart) / lifeTime : 0;
  scaleIncrement = lifeTime ? (p.scaleEnd - p.scaleStart) / lifeTime : 0;
  xVelocity = r.range(p.xVelocityMin, p.xVelocityMax);
  yVelocity = r.range(p.yVelocityMin, p.yVelocityMax);
  xOffset = r.range(p.xOffsetMin, p.xOffsetMax);
  yOffset = r.range(p.yOffsetMin, p.yOffsetMax);
  x = xOffset;
  y = yOffset;
  spentTime = 0;
  isActive = true;
}

void MvkParticle::update() {
  if (!isActive) return;
  // The last count ends the life without a move, so a lifeTime of 100 gives 99 moves.
  if (++spentTime >= lifeTime) {
    isActive = false;
    if (emitter_ && emitter_->particleDeadCB) {
      emitter_->particleDeadCB(std::static_pointer_cast<MvkParticle>(shared_from_this()));
    } else {
      removeFromParent();
    }
    return;
  }
  xVelocity += xGravity;
  yVelocity += yGravity;
  double acceleration = emitter_ ? emitter_->acceleration : 1;
  x += xVelocity * acceleration;
  y += yVelocity * acceleration;
  alpha += alphaIncrement;
  scaleX += scaleIncrement;
  scaleY += scaleIncrement;
  rotation += angularSpeed;
}

void MvkParticle::dispose() {
  removeFromParent();
  Tweens::killTweensOf(this);
  MvkClip::dispose();
}
