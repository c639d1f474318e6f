// The board's visible and touchable side: the layout of its cells, the
// measurement of a finger's drag, and the animations that accompany each
// rule step (the slide and its trail, the explosion, the shuffle's flights,
// the light sweep). The rules themselves are in GameMap.cpp.
#include <climits>
#include <cmath>

#include "game/ArtCatalogue.h"
#include "game/Assets.h"
#include "game/tilemap/GameMap.h"
#include "mavik/core/MvkCore.h"
#include "mavik/core/MvkScreen.h"
#include "mavik/fx/MvkEmitter.h"
#include "mavik/fx/MvkMotion.h"
#include "mavik/utils/MvkArt.h"
#include "platform/display/Stage.h"
#include "platform/random/Random.h"
#include "platform/time/FrameClock.h"
#include "platform/tween/Tweens.h"

namespace {
// Seconds a slide takes on screen. The rule steps run on the clock and do not wait for this tween,
// so a new length here does not move them.
constexpr double SLIDE_TIME = 0.3;
constexpr double TRAIL_LINGER = 0.5;
constexpr double BURST_LIFETIME = 2.0;  // well past a burst particle's 40 updates

ColorTransform wash(unsigned rgb) { return ColorTransform::fromColor(rgb); }

// A small chip of a tile in the colour of a value: the picture of trails and fragments.
BitmapPtr chipImage(int value) {
  return MvkArt::getBmpAtFrame(ArtCatalogue::TileGray, 1, 0.15, false,
                               wash(Tile::paletteColor(value)));
}

// Chips neither turn nor fade; they shrink to a tenth and are born up to
// 45 points around their emitter.
ParticleProperties chipProperties(int lifeMin, int lifeMax) {
  double s = MvkCore::scale;
  ParticleProperties p;
  p.angularVelocityMin = p.angularVelocityMax = 0;
  p.lifeTimeMin = lifeMin, p.lifeTimeMax = lifeMax;
  p.alphaStart = p.alphaEnd = 1;
  p.scaleStart = 1, p.scaleEnd = 0.1;
  p.xOffsetMin = p.yOffsetMin = -45 * s;
  p.xOffsetMax = p.yOffsetMax = 45 * s;
  return p;
}
}  // namespace

double GameMap::MOVE_MARGING() { return 35 * MvkCore::scale; }

// The first tile's first frame stands for all cells. Without tiles or frames the size is 0, and
// cellPosition then spaces cells by the gap alone.
double GameMap::cellSize() const {
  if (tiles_.empty() || tiles_[0]->frames().empty()) return 0;
  return tiles_[0]->frames()[0]->width() * ratio();
}

// Neighbouring centres lie one cell plus a gap of 2 scaled points apart. With a cell of 98 at
// scale 1 the step is 100, so cell (2, 1) has its centre at (200, 100).
Point GameMap::cellPosition(int i, int j) const {
  double step = cellSize() + 2 * MvkCore::scale;
  return {i * step, j * step};
}

void GameMap::buildView() {
  for (const auto& t : tiles_) {
    Point p = cellPosition(t->i, t->j);
    t->x = p.x, t->y = p.y;
  }
  // The picture is already drawn at the cells' rest scale, so a sprite scale of 1 covers one cell.
  // playExplosion counts on that.
  brightSquare_ = std::make_shared<MvkSprite>(
      MvkArt::getBmpAtFrame(ArtCatalogue::FlatTileGray, 1, ratio()), "brightSquare");
  brightSquare_->name = "brightSquare";
  brightSquare_->centerPivot();
  brightSquare_->visible = false;
  addChild(brightSquare_);
  bigStar_ = std::make_shared<MvkSprite>(MvkArt::getBmpAtFrame(ArtCatalogue::StarFor10), "bigStar");
  bigStar_->name = "bigStar";
  bigStar_->centerPivot();
  bigStar_->visible = false;
  addChild(bigStar_);
  // The screen's resting place, to which each explosion's tremble returns it. It must be read
  // while the screen is not trembling, or the offset would become permanent.
  if (auto screen = MvkCore::currentScreen) screenStart_ = {screen->x, screen->y};

  for (const auto& t : tiles_) {
    // The tile itself holds these handlers. A shared pointer captured in them would make a cycle,
    // and the tile would never be freed.
    std::weak_ptr<Tile> weak = t;
    t->on(EventType::Press, [this, weak](Event& e) {
      auto tile = weak.lock();
      if (!tile || disposed_) return;
      Point local = tile->globalToLocal({e.stageX, e.stageY});
      pressTile(tile, local);
      // The rules may refuse a press, so a drag is watched for only if this tile really became the
      // pressed one.
      tracking_ = pressedTile() == tile;
    });
    t->on(EventType::Release, [this, weak](Event&) {
      if (auto tile = weak.lock(); tile && !disposed_) releaseTile(tile);
    });
  }
}

// Listens on the stage, not on the tiles, because a drag leaves the tile where it began. Calling
// it again, or before there is a stage, changes nothing.
void GameMap::listenToTouches() {
  Stage* stage = Node::stage();
  if (!stage || moveListener_) return;
  stageRef_ = stage->weak_from_this();
  moveListener_ = stage->on(EventType::Move, [this](Event& e) {
    if (tracking_ && !disposed_) onFingerMove({e.stageX, e.stageY});
  });
  // A press ends with the finger's release, wherever it is lifted, so a
  // stale press never turns into a drag later.
  releaseListener_ = stage->on(EventType::Release, [this](Event&) {
    tracking_ = false;
    cancelPress();
  });
}

// Turns a finger's path into at most one drag per press. At scale 1 the margin is 35: an offset of
// (20, 20) gives 800, below 1225, and is ignored, while (30, 20) gives 1300 and picks the
// neighbour on the right.
void GameMap::onFingerMove(Point stagePoint) {
  auto tile = pressedTile();
  if (!tile) {
    tracking_ = false;
    return;
  }
  Point p = tile->globalToLocal(stagePoint);
  double dx = p.x - pressPoint().x, dy = p.y - pressPoint().y;
  double margin = MOVE_MARGING();
  if (dx * dx + dy * dy < margin * margin) return;
  int ni = tile->i, nj = tile->j;
  if (std::abs(dx) > std::abs(dy))
    ni += dx < 0 ? -1 : 1;
  else
    nj += dy < 0 ? -1 : 1;  // a tie counts as vertical
  auto neighbour = getTile(ni, nj);
  if (!neighbour || neighbour->value() <= 0) return;  // keep watching: another way may do
  // Cleared before the move starts, so further finger events of the same press cannot ask for a
  // second one.
  tracking_ = false;
  dragTile(neighbour);
}

// Starts an emitter at a point of the board and disposes of it after BURST_LIFETIME. The caller
// gets it back only to name it.
std::shared_ptr<MvkEmitter> GameMap::burst(const BitmapPtr& image, Point at,
                                           const ParticleProperties& p) {
  auto e = MvkEmitter::create({image});
  e->setProperties(p);
  e->x = at.x, e->y = at.y;
  e->acceleration = 1.1;
  e->setBurst(60, 1);
  // One place below the top child. The max keeps the index at 0 when the board has no children.
  addChildAt(e, std::max(0, numChildren() - 1));
  std::weak_ptr<MvkEmitter> weak = e;
  later(BURST_LIFETIME, [weak] {
    if (auto done = weak.lock()) done->dispose();
  });
  return e;
}

void GameMap::animateMove(const std::shared_ptr<Tile>& source,
                          const std::shared_ptr<Tile>& destination) {
  setChildIndex(source.get(), 0);  // it slides under every other tile
  auto trail = MvkEmitter::create({chipImage(source->value())}, source);
  ParticleProperties p = chipProperties(15, 20);
  p.xVelocityMin = p.xVelocityMax = p.yVelocityMin = p.yVelocityMax = 0;
  trail->setProperties(p);
  trail->setBurst(10, 50);
  trail->name = "trail";
  // A tile that cannot merge with a star slides bare.
  trail->visible = !(destination->value() == 10 && source->value() != 10);
  addChildAt(trail, getChildIndex(source.get()));
  std::weak_ptr<MvkEmitter> weakTrail = trail;
  // Reduced motion: the tile fades where it stands instead of sliding.
  Tweens::to(source, SLIDE_TIME,
             MvkMotion::reduced
                 ? std::vector<TweenVar>{{"alpha", 0}}
                 : std::vector<TweenVar>{{"x", destination->x}, {"y", destination->y}})
      .ease(Ease::quadOut())
      .then([this, weakTrail] {
        auto t = weakTrail.lock();
        if (!t) return;
        t->frequency = INT_MAX;
        later(TRAIL_LINGER, [weakTrail] {
          if (auto done = weakTrail.lock()) done->dispose();
        });
      });
}

void GameMap::playExplosion(const Tile& star) {
  double s = MvkCore::scale, r = ratio();
  Point c{star.x, star.y};

  // The shake's jolts are drawn with reduced motion too: the game's random
  // source gives the rules the same numbers either way.
  EaseFn jolts = Ease::rough(40, 5, Random::main());
  bool moving = !MvkMotion::reduced;  // else no shake, no flash; the burst goes unseen
  if (auto screen = MvkCore::currentScreen; screen && moving) {
    // The screen trembles about its centre, then settles where it was built.
    Tweens::killTweensOf(screen.get());
    screen->scaleX = screen->scaleY = 1;
    screen->x = screenStart_.x, screen->y = screenStart_.y;
    Rect b = screen->bounds();
    Point centre{screen->x + b.width / 2, screen->y + b.height / 2};
    std::weak_ptr<Node> weakScreen = screen;
    Point home = screenStart_;
    Tweens::aroundPoint(screen, 0.5, centre, {{"scaleX", 1.05}, {"scaleY", 1.05}})
        .ease(jolts)
        .then([weakScreen, home] {
          if (auto sc = weakScreen.lock()) {
            sc->scaleX = sc->scaleY = 1;
            sc->x = home.x, sc->y = home.y;
          }
        });
  }

  Tweens::killTweensOf(bigStar_.get());
  bigStar_->visible = moving;
  bigStar_->x = c.x, bigStar_->y = c.y;
  bigStar_->rotation = 0;
  Tweens::to(bigStar_, 0.75, {{"rotation", 360}, {"scaleX", 3 * r}, {"scaleY", 3 * r}})
      .ease(Ease::quadOut());
  Tweens::to(bigStar_, 0.25, {{"scaleX", 0.1 * r}, {"scaleY", 0.1 * r}}).delay(0.75);

  ParticleProperties starBurst;
  starBurst.xVelocityMin = starBurst.yVelocityMin = -3.5 * s;
  starBurst.xVelocityMax = starBurst.yVelocityMax = 3.5 * s;
  starBurst.angularVelocityMin = starBurst.angularVelocityMax = 0;
  starBurst.lifeTimeMin = 30, starBurst.lifeTimeMax = 40;
  starBurst.alphaStart = starBurst.alphaEnd = 1;
  starBurst.scaleStart = starBurst.scaleEnd = 1;
  starBurst.xOffsetMin = starBurst.yOffsetMin = -30 * s;
  starBurst.xOffsetMax = starBurst.yOffsetMax = 30 * s;
  burst(MvkArt::getBmpAtFrame(ArtCatalogue::Star, 1, 0.75), c, starBurst)->name = "starBurst";

  Tweens::killTweensOf(brightSquare_.get());
  brightSquare_->scaleX = brightSquare_->scaleY = 1;
  brightSquare_->centerPivot();
  brightSquare_->visible = moving;
  brightSquare_->x = c.x, brightSquare_->y = c.y;
  brightSquare_->colorTransform = wash(Tile::paletteColor(10));
  brightSquare_->scaleX = brightSquare_->scaleY = 0.5;
  brightSquare_->alpha = 0.75;
  Tweens::to(brightSquare_, 0.2, {{"scaleX", 1}, {"scaleY", 1}, {"alpha", 1}});
  Tweens::to(brightSquare_, 0.2, {{"scaleX", 0.75}, {"scaleY", 0.75}, {"alpha", 0}}).delay(0.7);

  std::weak_ptr<MvkSprite> square = brightSquare_, big = bigStar_;
  later(EXPLOSION_TIME, [square, big] {
    if (auto sq = square.lock()) sq->visible = false;
    if (auto b = big.lock()) b->visible = false;
  });
}

// Must run while the neighbour still has its old value, because the chips take their colour from
// it.
void GameMap::burstFragments(const Tile& neighbour, const Tile& star) {
  double s = MvkCore::scale;
  ParticleProperties p = chipProperties(30, 40);
  // The fragments fly away from the exploding cell, spread on the other axis.
  auto range = [s](int d, double& lo, double& hi) {
    // Meant for d of -1, 0 or 1. At scale 1, a neighbour on the right has d = 1 across, giving
    // speeds of 2.8 to 4, and d = 0 down, giving -4 to 4. For d = -1 the pair is -2.8 and -4.
    lo = 4 * s * d * 0.7 - 4 * s * (1 - std::abs(d));
    hi = 4 * s * d + 4 * s * (1 - std::abs(d));
  };
  range(neighbour.i - star.i, p.xVelocityMin, p.xVelocityMax);
  range(neighbour.j - star.j, p.yVelocityMin, p.yVelocityMax);
  burst(chipImage(neighbour.value()), {neighbour.x, neighbour.y}, p)->name = "fragments";
}

// The origin is the centre of cell (0, 0), so half a cell is taken off the middle of the bounds.
// An eighth of the height is half a cell when there are four rows: a 400 by 400 board gives (150,
// 150), midway between the second and third cells.
Point GameMap::shuffleCentre() const {
  Rect b = bounds();
  return {b.width / 2 - b.height / 8, b.height / 2 - b.height / 8};
}

void GameMap::flyCopy(size_t index, const std::shared_ptr<Tile>& from,
                      const std::shared_ptr<Tile>& to, int value, double delay, Point centre) {
  auto copy = std::make_shared<Tile>(from->i, from->j, ratio());
  copy->scaleX = copy->scaleY = ratio();
  copy->x = from->x, copy->y = from->y;
  copy->setValueWOScale(value);
  copy->name = "dupTile_" + std::to_string(index) + "_0";
  copy->mouseEnabled = copy->mouseChildren = false;
  addChild(copy);
  copies_[to.get()] = copy;
  if (MvkMotion::reduced) {
    // No flight: the copy fades in on its cell as it would have landed.
    copy->x = to->x, copy->y = to->y, copy->alpha = 0;
    Tweens::to(copy, 0.35, {{"alpha", 1}}).delay(SHUFFLE_FIRST_LANDING - 0.35 + delay);
    return;
  }
  Tweens::to(copy, 0.35, {{"x", centre.x}, {"y", centre.y}}).ease(Ease::quadOut()).delay(delay);
  Tweens::to(copy, 0.35, {{"x", to->x}, {"y", to->y}})
      .ease(Ease::quadOut())
      .delay(SHUFFLE_FIRST_LANDING - 0.35 + delay);
}

void GameMap::shineAllTiles() {
  Assets::sfxGroup().play("sndShineAllTiles", 1, 0.5);
  if (MvkMotion::reduced) return;  // the light sweep hops and flashes the whole board
  double s = MvkCore::scale;
  int W = GRID_WIDTH, H = GRID_HEIGHT;
  // Anti-diagonals from the bottom-right corner; the last one lit is H − W − 2.
  for (int d = W + H; d >= H - W - 2; --d) {
    for (const auto& t : tiles_) {
      if (t->i + t->j != d) continue;
      double delay = 0.1 * (W + H - t->i - t->j);
      Tweens::to(t, 0.5, {by("y", -10 * s)}).delay(delay).repeat(1).yoyo();
      Tweens::wash(t, 0.5, 0xFFFFFF, 1).delay(delay).repeat(1).yoyo();
    }
  }
}
