/*
 * Shows a number beside a coin icon and plays the payout from one counter to another.
 * launchAddCoinFX starts two independent effects: tweens that bounce the destination and step its
 * number, and a burst whose particles fly to the destination as they die. It reads the profile's
 * total as its starting count, so callers must launch it before they add the coins. The
 * destination is held weakly, and stopBounce puts it back at its resting height when an effect is
 * cut short.
 */
#include "game/hud/DisplayCoins.h"

#include <algorithm>

#include "game/Assets.h"
#include "game/Registry.h"
#include "mavik/core/MvkCore.h"
#include "mavik/fx/MvkEmitter.h"
#include "mavik/text/MvkString.h"
#include "mavik/text/MvkText.h"
#include "mavik/utils/MvkArt.h"
#include "mavik/utils/MvkU.h"
#include "platform/tween/Tweens.h"

DisplayCoins::DisplayCoins(int coins, double coinsScale, double fontSize, unsigned fontColor,
                           int fontWidth, int fontHeight, const std::string& textBefore,
                           double glowStrengh)
    : nbCoins_(coins) {
  name = "DisplayCoins";
  txtTotalCoins_ =
      MvkText::create(fontWidth, fontHeight + 10, textBefore + MvkU::getComaFormat(coins),
                      "_Heavitas", fontSize, fontColor);
  txtTotalCoins_->name = "txtCoins";
  txtTotalCoins_->setHAlign(MvkText::RIGHT);
  double blur = glowStrengh * MvkCore::scale;
  txtTotalCoins_->addGlowFilter(0x000000, 0.7, blur, blur, 100);
  auto coin = MvkArt::getBmpNamedAtFrame("Coin", 1, coinsScale);
  // The number is element 0 and the icon element 1; getPointCoins relies on that order.
  strip_ = MvkString::create(std::vector<MvkString::Element>{txtTotalCoins_, coin}, GAP);
  strip_->getChildAt(1)->name = "icoCoin";
  addChild(strip_);
}

// The bounce moves another counter, which may outlive this one and must not be left off its
// resting height.
DisplayCoins::~DisplayCoins() { stopBounce(); }

void DisplayCoins::setNbCoins(int v) {
  nbCoins_ = v;
  if (!txtTotalCoins_) return;
  txtTotalCoins_->setText(MvkU::getComaFormat(v));
  // A new number changes the text's width, so the strip is laid out again.
  strip_->distribute();
}

Point DisplayCoins::getPointCoins() const {
  if (!strip_) return {};
  // The strip gives the centre in its own coordinates; adding its position converts it to this
  // counter's.
  Point c = strip_->getCenterPositionFromIndex(1);
  return {strip_->x + c.x, strip_->y + c.y};
}

void DisplayCoins::launchAddCoinFX(int gainedCoins, std::optional<Point> destPoint,
                                   const std::shared_ptr<DisplayCoins>& destCoins,
                                   const std::shared_ptr<MvkText>& destMvkText, double xOffset,
                                   double yOffset) {
  if (disposed_) return;
  double s = MvkCore::scale;
  destPoint_ = destPoint;
  destText_ = destMvkText;
  startCount_ = Registry::player ? Registry::player->totalCoins : 0;
  if (gainedCoins != 0) {
    gainedCoins_ = gainedCoins;
    endCount_ = startCount_ + gainedCoins_;
  }

  // The bounce: ten moves, down and back up, each ending with a count step.
  // A bounce still under way gives way to the new one from where it rests.
  stopBounce();
  // Set only after stopBounce, which needs the previous destination to restore its height. The
  // resting height read next is therefore never one caught mid-bounce.
  destCoins_ = destCoins;
  if (destCoins) {
    destRestY_ = destCoins->y;
    std::weak_ptr<Node> self = weak_from_this();
    for (int k = 0; k < BOUNCE_MOVES; ++k) {
      // Even moves go down 8 points and odd ones back up, so ten relative moves cancel out. The
      // last one starts at 0.6 + 9 × 0.07 = 1.23 seconds.
      double depth = (k % 2 == 0 ? 1 : -1) * BOUNCE_DEPTH * s;
      bool last = k == BOUNCE_MOVES - 1;
      Tween& t = Tweens::to(destCoins, BOUNCE_MOVE, {by("y", depth)})
                     .delay(BOUNCE_DELAY + k * BOUNCE_MOVE)
                     .then([self, this, last] {
                       // The tween belongs to the destination and can outlive this counter; the
                       // weak pointer is checked before this is used.
                       if (self.lock()) countStep(last);
                     });
      bounce_.push_back(t.handle());
    }
  }

  // The burst: fifty coins from the icon, thrown up and falling back, then
  // each flying to the destination when its life ends.
  std::erase_if(emitters_, [](const auto& e) {
    // An earlier burst is kept until its cycles are done and no coin is still on the display, so a
    // new payout does not cut short coins in flight.
    if (e->cyclesDone < e->cyclesMax) return false;
    for (auto& p : e->particles())
      if (p->parent()) return false;
    std::erase(MvkCore::clips, e);
    e->dispose();
    return true;
  });
  std::weak_ptr<Node> self = weak_from_this();
  auto emitter = MvkEmitter::create({MvkArt::getBmpNamedAtFrame("FXCoin", 1, 1.25)}, nullptr, true,
                                    true, [self, this](const std::shared_ptr<MvkParticle>& p) {
                                      if (self.lock()) flyHome(p);
                                    });
  ParticleProperties pp;
  pp.xOffsetMin = -50 * s, pp.xOffsetMax = 50 * s;
  pp.yOffsetMin = -10 * s, pp.yOffsetMax = 10 * s;
  pp.xVelocityMin = -3 * s, pp.xVelocityMax = 3 * s;
  pp.yVelocityMin = -4 * s, pp.yVelocityMax = 0;
  pp.angularVelocityMin = pp.angularVelocityMax = 0;
  pp.lifeTimeMin = 15, pp.lifeTimeMax = 35;
  pp.alphaStart = pp.alphaEnd = 1;
  pp.scaleStart = pp.scaleEnd = 1;
  emitter->setProperties(pp);
  emitter->yGravity = 0.1;  // per frame, as it is at every scale
  emitter->setBurst(BURST, 1);
  Point icon = getPointCoins();
  emitter->x = icon.x + xOffset * s;
  emitter->y = icon.y + yOffset * s;
  emitter->name = "coinBurst";
  addChild(emitter);
  emitters_.push_back(emitter);

  Assets::sfxGroup().play("sndCoinsLong");
}

// Nine equal steps, then the exact end. From 100 with a gain of 50, a step is 50 / 9 = 5, giving
// 105 up to 145, and the last call sets 150 to absorb the lost remainder.
void DisplayCoins::countStep(bool last) {
  if (last)
    startCount_ = endCount_;
  else
    startCount_ += gainedCoins_ / 9;
  auto dest = destCoins_.lock();
  std::shared_ptr<MvkText> text = destText_.lock();
  if (!text) text = txtTotalCoins_;
  if (text) text->setText(MvkU::getComaFormat(startCount_));
  // The strip that holds the text: the destination's, else this one's.
  if (dest && dest->txtTotalCoins() == text)
    dest->strip()->distribute();
  else if (strip_)
    strip_->distribute();
  if (last) {
    bounce_.clear();
    // The bounce is over; a height kept here would pull the counter back if it were moved later.
    destRestY_.reset();
  }
}

void DisplayCoins::flyHome(const std::shared_ptr<Node>& particle) {
  Node* from = particle->parent();
  if (!destPoint_ || !from) {
    particle->removeFromParent();
    return;
  }
  // The destination is a stage point, while the tween moves the coin within its parent.
  Point to = from->globalToLocal(*destPoint_);
  std::weak_ptr<Node> p = particle;
  Tweens::to(particle, FLIGHT, {{"x", to.x}, {"y", to.y}}).then([p] {
    if (auto n = p.lock()) n->removeFromParent();
  });
}

void DisplayCoins::stopBounce() {
  for (auto& h : bounce_)
    if (auto t = h.lock()) t->kill();
  bounce_.clear();
  // A counter stopped mid-bounce goes back to rest rather than stay 8 points low.
  if (auto dest = destCoins_.lock(); dest && destRestY_) dest->y = *destRestY_;
  destRestY_.reset();
}

void DisplayCoins::dispose() {
  if (disposed_) return;
  disposed_ = true;
  // Holds this object through its own disposal. Locking a weak pointer gives null, where
  // shared_from_this would throw if no shared pointer owns it.
  NodePtr keep = weak_from_this().lock();
  // Comes before destCoins_ is reset, as it needs the destination to restore its height.
  stopBounce();
  destCoins_.reset();
  destText_.reset();
  destPoint_.reset();
  for (auto& e : emitters_) {
    // Coins on their way home have tweens of their own, which must end before their emitter is
    // disposed.
    for (auto& p : e->particles()) Tweens::killTweensOf(p.get());
    std::erase(MvkCore::clips, e);
    e->dispose();
  }
  emitters_.clear();
  if (strip_) {
    Tweens::killTweensOf(strip_.get());
    strip_->dispose();
    removeChild(strip_.get());
  }
  strip_ = nullptr;
  txtTotalCoins_ = nullptr;
}
