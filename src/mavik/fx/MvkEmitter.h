#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "mavik/core/MvkClip.h"
#include "mavik/fx/MvkParticle.h"

// Makes bitmap particles around a point or a moving target, in bursts or a
// stream, and moves them once per update. Shows nothing itself: its
// particles are its children.
class MvkEmitter : public MvkClip {
 public:
  using DeadCallback = std::function<void(const std::shared_ptr<MvkParticle>&)>;

  // Registered with the core (so the current screen updates it) and playing,
  // unless told otherwise.
  static std::shared_ptr<MvkEmitter> create(std::vector<BitmapPtr> particlesImg,
                                            const NodePtr& target = nullptr,
                                            bool autoRegister = true, bool autoPlay = true,
                                            DeadCallback particleDeadCB = nullptr,
                                            double xOffset = 0, double yOffset = 0);
  MvkEmitter(std::vector<BitmapPtr> particlesImg, const NodePtr& target, DeadCallback deadCB,
             double xOffset, double yOffset);

  ParticleProperties properties;
  DeadCallback particleDeadCB;
  double xOffset = 0, yOffset = 0;  // added to the target's position
  double xGravity = 0, yGravity = 0;
  int burstNbParticles = 1;
  int frequency = 1;  // an emission every this many updates
  int cyclesMax = -1;
  int cyclesDone = 0;
  int spentTime = 0;
  double acceleration = 1;

  void setProperties(const ParticleProperties& p) { properties = p; }
  void setBurst(int nbParticles, int cycles = 1) {
    burstNbParticles = nbParticles;
    cyclesMax = cycles;
  }
  NodePtr target() const { return target_.lock(); }
  void setTarget(const NodePtr& t) { target_ = t; }
  // Starts the emissions again.
  void reset() { cyclesDone = spentTime = 0; }

  const std::vector<std::shared_ptr<MvkParticle>>& particles() const { return _particles; }

  void update() override;
  // While a particle lives or the next update emits; counting the updates
  // to a distant emission shows nothing.
  bool animating() const override;
  void dispose() override;

  std::string typeName() const override { return "MvkEmitter"; }

 private:
  void emit();

  std::vector<BitmapPtr> images_;
  std::vector<std::shared_ptr<MvkParticle>> _particles;
  std::weak_ptr<Node> target_;
  bool disposed_ = false;
};
