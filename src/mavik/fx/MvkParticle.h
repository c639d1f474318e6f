#pragma once

#include "mavik/core/MvkClip.h"

class MvkEmitter;

// The sixteen settings a particle is born with. Velocities and offsets in
// pixels, angles in degrees, times in updates.
struct ParticleProperties {
  double xVelocityMin = 0, xVelocityMax = 2, yVelocityMin = 0, yVelocityMax = 2;
  double angularVelocityMin = 0, angularVelocityMax = 10;
  int lifeTimeMin = 100, lifeTimeMax = 200;
  double alphaStart = 1, alphaEnd = 0, scaleStart = 1, scaleEnd = 0.1;
  double xOffsetMin = 0, xOffsetMax = 0, yOffsetMin = 0, yOffsetMax = 0;
};

// One particle: a one-frame clip centred on its origin that moves, spins,
// fades and shrinks once per update until its life runs out.
class MvkParticle : public MvkClip {
 public:
  explicit MvkParticle(std::vector<BitmapPtr> framesBMPD = {}, int fRate = 24,
                       std::string type = "", MvkEmitter* emitter = nullptr);

  ParticleProperties properties;
  double xVelocity = 0, yVelocity = 0;
  double xGravity = 0, yGravity = 0;
  double xOffset = 0, yOffset = 0;
  int lifeTime = 0;
  int spentTime = 0;
  bool isActive = false;
  double alphaIncrement = 0, scaleIncrement = 0;

  MvkEmitter* emitter() const { return emitter_; }
  void setGravity(double xg, double yg) { xGravity = xg, yGravity = yg; }
  void setProperties(const ParticleProperties& p) { properties = p; }

  void reset();
  void update() override;
  void dispose() override;

  std::string typeName() const override { return "MvkParticle"; }

 private:
  friend class MvkEmitter;
  MvkEmitter* emitter_;
};
