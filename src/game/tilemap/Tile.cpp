#include "game/tilemap/Tile.h"

#include "game/ArtCatalogue.h"
#include "game/Skin.h"
#include "mavik/core/MvkCore.h"
#include "mavik/fx/MvkMotion.h"
#include "mavik/utils/MvkArt.h"
#include "platform/random/Random.h"
#include "platform/tween/Tweens.h"

namespace {
// A flat colour that keeps each pixel's coverage: a wash at full strength.
ColorTransform washOf(unsigned rgb) { return ColorTransform::fromColor(rgb); }
}  // namespace

Tile::Tile(int i, int j, double restScale)
    : MvkClip(MvkArt::getArtBitmaps(ArtCatalogue::TileGray)), Cell(i, j), restScale_(restScale) {
  name = cellName(i, j);
  centerPivot();
  auto face = getBitmap();
  color_ = BitmapNode::create(frames().empty() ? nullptr : frames()[0]);
  color_->blendMode = BlendMode::Multiply;
  color_->x = face->x, color_->y = face->y;
  color_->colorTransform = washOf(EMPTY_COLOR);
  color_->visible = false;
  color_->mouseEnabled = false;
  addChild(color_);

  number_ = std::make_shared<MvkClip>(MvkArt::getArtBitmaps(ArtCatalogue::Numbers));
  number_->x = face->x;
  number_->mouseEnabled = number_->mouseChildren = false;
  number_->visible = false;
  addChild(number_);

  star_ = BitmapNode::create(MvkArt::getBmpAtFrame(ArtCatalogue::StarFor10));
  star_->x = -static_cast<double>(star_->bitmap->width()) / 2;
  star_->mouseEnabled = false;
  star_->visible = false;
  addChild(star_);

  selected_ = false;
  placeLayers();
  showLook(2);
}

std::string Tile::cellName(int i, int j) { return std::to_string(i) + "_" + std::to_string(j); }

unsigned Tile::paletteColor(int v) {
  if (Skin::colors.empty()) Skin::populateColors(10);
  if (Skin::colors.empty() || v < 1) return EMPTY_COLOR;
  int palette =
      Skin::iColor >= 0 && Skin::iColor < static_cast<int>(Skin::colors.size()) ? Skin::iColor : 0;
  const auto& colors = Skin::colors[palette];
  return v - 1 < static_cast<int>(colors.size()) ? colors[v - 1] : EMPTY_COLOR;
}

void Tile::showLook(int look) { setCurrentFrame(3 * Skin::iTile + look); }

void Tile::placeLayers() {
  double s = MvkCore::scale;
  double h = getBitmap() ? getBitmap()->bitmap->height() : 0;
  double starH = star_->bitmap ? star_->bitmap->height() : 0;
  if (color_ && frames().size() > 1) color_->bitmap = frames()[selected_ ? 1 : 0];
  number_->y = -h / 2 + (selected_ ? 10 * s : 0);
  star_->y = -starH / 2 + (selected_ ? 6 * s : -6 * s);
}

void Tile::grow() {
  // 0.4 s plus a random part, from now: neighbours spawned together do not
  // settle in step.
  double duration = 0.4 + Random::main().range(0, 0.2);
  auto self = weak_from_this().lock();
  if (!self) return;  // a tile no one holds (a test's) shows its value at rest
  // A new growth replaces one still under way.
  if (auto previous = growth_.lock()) previous->kill();
  if (MvkMotion::reduced) {
    // At its size at once, fading in.
    scaleX = scaleY = restScale_;
    alpha = 0;
    growth_ = Tweens::to(self, FADE_TIME, {{"alpha", 1}}).handle();
    return;
  }
  scaleX = scaleY = 0.25 * restScale_;
  growth_ =
      Tweens::to(self, duration, {{"scaleX", restScale_}, {"scaleY", restScale_}, {"alpha", 1}})
          .ease(Ease::backOut(2))
          .handle();
}

bool Tile::growing() const {
  auto g = growth_.lock();
  return g && g->active();
}

void Tile::showValue(bool animateColor) {
  // The look of a value is that of its reduction, whichever write stored it.
  int shown = reduced(value_);
  if (shown == 0) {
    color_->colorTransform = washOf(EMPTY_COLOR);
    Tweens::killTweensOf(color_.get());
    color_->visible = false;
    number_->visible = false;
    star_->visible = false;
    showLook(2);
    return;
  }
  starShown_ = shown == 10;
  star_->visible = starShown_;
  number_->visible = !starShown_;
  color_->visible = true;
  showLook(0);  // a new value shows the normal face, selected or not
  unsigned target = paletteColor(shown);
  Tweens::killTweensOf(color_.get());
  if (animateColor)
    Tweens::wash(color_, 0.5, target, 1);
  else
    color_->colorTransform = washOf(target);
  if (!starShown_) number_->setCurrentFrame(9 * Skin::iNumber() + shown - 1);
}

void Tile::setValue(int v) {
  if (v < 0) return;
  int old = value_;
  value_ = reduced(v);
  if (old == 0 && getBitmap()) grow();
  showValue(true);
}

void Tile::setValueWOScale(int v) {
  if (v <= 0) return;
  value_ = v;  // as given: the shuffle lands values the board already holds
  showValue(false);
}

void Tile::setSelected(bool on) {
  selected_ = on;
  // An empty cell keeps its empty face: only a tile with a value looks pressed in.
  showLook(value_ == 0 ? 2 : on ? 1 : 0);
  placeLayers();
}

void Tile::reset(double toX, double toY, int v, int look) {
  Tweens::killTweensOf(this);
  mouseEnabled = true;
  setValue(v);
  selected_ = false;
  placeLayers();
  auto self = weak_from_this().lock();
  if (look == 2) {
    // The pop-in is the whole animation: no growth on top of it.
    Tweens::killTweensOf(this);
    alpha = 0;
    x = toX, y = toY;
    scaleX = scaleY = (MvkMotion::reduced ? 1 : 0.25) * restScale_;
    if (self) Tweens::to(self, 0.2, {{"alpha", 1}, {"scaleX", restScale_}, {"scaleY", restScale_}});
  } else if (self) {
    // The slide; a growth the value started goes on beside it. Without one,
    // the slide also brings back a size or an opacity that the animations
    // stopped above left part way, so the tile always ends at rest.
    if (growing())
      Tweens::to(self, 0.2, {{"x", toX}, {"y", toY}});
    else
      Tweens::to(
          self, 0.2,
          {{"x", toX}, {"y", toY}, {"scaleX", restScale_}, {"scaleY", restScale_}, {"alpha", 1}});
  }
  if (!self) x = toX, y = toY, alpha = 1, scaleX = scaleY = restScale_;
  showLook(look);
}

void Tile::hideStar() {
  starShown_ = false;
  star_->visible = false;
}
