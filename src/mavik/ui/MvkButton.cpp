/*
 * Keeps three layers, up, down and disabled, and shows one of them at a time as its child.
 * Listeners on the button, and on the stage from a press to its release, only set the pressed and
 * over flags; show() then picks the layer from these flags and three look pointers, which
 * setSelected() and setEnabled() redirect. Content reaches the layers through updateStates(),
 * where addImage() and addText() end too. It reads the press offsets at that moment, so
 * setOffsets() has to come first.
 */
#include "mavik/ui/MvkButton.h"

#include <cmath>

#include "mavik/core/MvkCore.h"
#include "mavik/text/MvkText.h"
#include "platform/display/Stage.h"

namespace {

// At scale 1.5, 3.9 points become 3, then 4.5, then 4 pixels; negative values are cut towards zero
// in the same way.
int scaled(double points) { return static_cast<int>(std::trunc(points) * MvkCore::scale); }

// Whether a point in node's coordinates lies on visible content of it or below it.
bool onContent(const Node& node, Point p) {
  if (!node.visible) return false;
  // The clip applies to the children too, so a point outside it ends the search in this branch.
  if (node.clipRect && !node.clipRect->contains(p.x, p.y)) return false;
  if (node.hitsContent(p)) return true;
  for (auto& c : node.children())
    if (onContent(*c, c->localMatrix().inverted().apply(p))) return true;
  return false;
}

}  // namespace

MvkButton::MvkButton(BitmapPtr upState, BitmapPtr downState, BitmapPtr disabledState)
    : up_(Node::create()), down_(Node::create()), disabled_(Node::create()) {
  up_->addChild(BitmapNode::create(std::move(upState)));
  down_->addChild(BitmapNode::create(std::move(downState)));
  // Without a third picture this layer starts empty, and a disabled button shows nothing until
  // content is added to it.
  if (disabledState) disabled_->addChild(BitmapNode::create(std::move(disabledState)));
  releasedLook_ = overLook_ = up_;
  pressedLook_ = down_;
  // Touches land on the button itself, never on what its looks hold.
  mouseChildren = false;
  on(EventType::Press, [this](Event&) {
    pressed_ = over_ = true;
    watchRelease();
    show();
  });
  on(EventType::Over, [this](Event&) {
    over_ = true;
    show();
  });
  on(EventType::Out, [this](Event&) {
    over_ = false;
    show();
  });
  show();
}

// The stage's listeners hold a bare pointer to this button, so they must be off before it goes.
MvkButton::~MvkButton() { unwatchRelease(); }

void MvkButton::watchRelease() {
  // The pointer may move off and be released anywhere: the stage hears it all.
  Stage* stage = this->stage();
  // A set listener id means the stage is already being watched; registering again would lose the
  // ids needed to remove the first pair.
  if (!stage || releaseListener_) return;
  releaseStage_ = stage->weak_from_this();
  moveListener_ = stage->on(EventType::Move, [this, stage](Event& e) {
    Node* hit = stage->hitTest({e.stageX, e.stageY});
    over_ = hit && contains(hit);
    show();
  });
  releaseListener_ = stage->on(EventType::Release, [this](Event&) {
    pressed_ = false;
    unwatchRelease();
    show();
  });
}

void MvkButton::unwatchRelease() {
  if (auto s = releaseStage_.lock()) {
    if (releaseListener_) s->off(releaseListener_);
    if (moveListener_) s->off(moveListener_);
  }
  releaseListener_ = moveListener_ = 0;
  releaseStage_.reset();
}

// A press that moves off the button falls back to the released look, and gets the pressed one
// again if the pointer returns before the release.
void MvkButton::show() {
  NodePtr look = pressed_ && over_ ? pressedLook_ : over_ ? overLook_ : releasedLook_;
  if (look == shown_) return;
  if (shown_) removeChild(shown_.get());
  shown_ = look;
  // At index 0 the look lies behind anything else added to the button.
  if (shown_) addChildAt(shown_, 0);
}

// Goes by the up layer's own matrix, so it also works while another look is shown and the up layer
// has no parent.
bool MvkButton::hitsContent(Point local) const {
  return enabled_ && up_ && onContent(*up_, up_->localMatrix().inverted().apply(local));
}

void MvkButton::setOffsets(double xOffsetOnPress, double yOffsetOnPress) {
  pressX_ = scaled(xOffsetOnPress);
  pressY_ = scaled(yOffsetOnPress);
}

void MvkButton::addImage(BitmapPtr bitmapData, std::string_view buttonState, bool centered,
                         double xOffset, double yOffset) {
  updateStates(std::move(bitmapData), buttonState, centered, scaled(xOffset), scaled(yOffset));
}

void MvkButton::addText(const std::string& text, std::string_view buttonState,
                        const std::string& font, double size, unsigned color, bool centered, int w,
                        int h, double xOffset, double yOffset, const std::string& hAlign,
                        const std::string& name) {
  updateStates(Label{w, h, text, font, size, color, hAlign, name}, buttonState, centered,
               scaled(xOffset), scaled(yOffset));
}

void MvkButton::updateStates(const Content& content, std::string_view state, bool centered,
                             double xOffset, double yOffset) {
  if (!up_) return;
  bool toUp = state == UPSTATE || state == BOTH || state == ALL;
  bool toDown = state == DOWNSTATE || state == BOTH || state == ALL;
  bool toDisabled = state == DISABLEDSTATE || state == ALL;
  struct Target {
    Node* layer;
    double x, y;
  };
  // With an x offset of 10 and a press offset of 3, content lands at 10 in the up layer and at 13
  // in the other two.
  const Target targets[] = {
      {toUp ? up_.get() : nullptr, xOffset, yOffset},
      {toDown ? down_.get() : nullptr, xOffset + pressX_, yOffset + pressY_},
      {toDisabled ? disabled_.get() : nullptr, xOffset + pressX_, yOffset + pressY_}};
  for (auto& t : targets) {
    if (!t.layer) continue;
    NodePtr node;
    if (std::holds_alternative<std::monostate>(content)) {
      emptyLayer(*t.layer, 0);
      continue;
    } else if (auto* bmp = std::get_if<BitmapPtr>(&content)) {
      node = BitmapNode::create(*bmp);
    } else if (auto* n = std::get_if<NodePtr>(&content)) {
      node = *n;
    } else {
      auto& s = std::get<Label>(content);
      auto text = MvkText::create(s.width, s.height, s.text, s.font, s.size, s.color);
      text->name = s.name;
      text->setHAlign(s.hAlign);
      node = text;
    }
    if (!node) continue;
    if (centered) {
      // Centred on the look shown now, content already added included.
      Rect look = shown_ ? shown_->bounds() : Rect{};
      // A look 100 wide and a node 40 wide give 50 - 20 = 30, plus the offset. Every chosen layer
      // is centred on the look shown, not on its own content.
      node->x = look.width / 2 - node->width() / 2 + t.x;
      node->y = look.height / 2 - node->height() / 2 + t.y;
    } else {
      node->x = t.x;
      node->y = t.y;
    }
    t.layer->addChild(node);
  }
}

// Removes from the end, so that the first keep children stay. The local pointer keeps each child
// alive through its dispose() and its removal.
void MvkButton::emptyLayer(Node& layer, int keep) {
  while (layer.numChildren() > keep) {
    NodePtr child = layer.getChildAt(layer.numChildren() - 1);
    if (auto* d = dynamic_cast<IDisposable*>(child.get())) d->dispose();
    layer.removeChild(child.get());
  }
}

void MvkButton::clearStates() {
  for (auto& layer : {up_, down_, disabled_})
    if (layer) emptyLayer(*layer, 1);
}

// Each layer has its own copy of a label, so the name is looked up in all three; layers without a
// text of that name are passed over.
void MvkButton::addGlowToTextNamed(const std::string& textName, unsigned color, double alpha,
                                   double blurX, double blurY, double strength, bool inner) {
  for (auto& layer : {up_, down_, disabled_}) {
    if (!layer) continue;
    if (auto text = std::dynamic_pointer_cast<MvkText>(layer->getChildByName(textName)))
      text->addGlowFilter(color, alpha, blurX, blurY, strength, inner);
  }
}

// All three states get the same look, so after this call neither hovering nor pressing changes the
// picture.
void MvkButton::setSelected(bool v) {
  selected_ = v;
  NodePtr look = v ? down_ : up_;
  releasedLook_ = overLook_ = pressedLook_ = look;
  show();
}

void MvkButton::setEnabled(bool v) {
  releasedLook_ = v ? up_ : disabled_;
  enabled_ = v;
  mouseEnabled = v;
  // With both flags cleared, show() has to choose releasedLook_, the only look changed above.
  // Otherwise a button disabled in mid-press would keep its pressed look.
  if (!v) {
    pressed_ = over_ = false;
    unwatchRelease();
  }
  show();
}

void MvkButton::dispose() {
  unwatchRelease();
  for (auto& layer : {up_, down_, disabled_})
    if (layer) emptyLayer(*layer, 0);
  removeChildren();
  // Null layers are what updateStates(), hitsContent() and clearStates() test for, so calling them
  // after this does nothing.
  up_ = down_ = disabled_ = nullptr;
  releasedLook_ = overLook_ = pressedLook_ = shown_ = nullptr;
  data.reset();
}
