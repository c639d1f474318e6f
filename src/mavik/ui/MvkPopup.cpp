/*
 * Builds a popup as a small tree of nodes around its own centre, and takes it apart again. The
 * constructor stacks veil, background, title and content; the add methods then fill those
 * containers or put buttons on top. Each button carries its callback and options in its own data
 * map, which the press handler reads back when the chosen pointer event arrives. Disposal can
 * start from the Back key, a button that closes, or the owner, and runs once; after it, adding
 * text or buttons does nothing. Listeners hold a bare pointer to the popup, so both disposal and
 * destruction must detach them.
 */
#include "mavik/ui/MvkPopup.h"

#include <cmath>

#include "mavik/core/MvkCore.h"
#include "mavik/core/MvkScreen.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/ui/MvkFocus.h"
#include "platform/display/Stage.h"

namespace {

// Points to whole pixels, cut toward zero: at scale 1.5, 15 gives 22 and -15 gives -22.
int points(double v) { return static_cast<int>(v * MvkCore::scale); }

double screenX() { return MvkCore::currentScreen ? MvkCore::currentScreen->x : 0; }
double screenY() { return MvkCore::currentScreen ? MvkCore::currentScreen->y : 0; }

void disposeAndRemove(Node& parent, const NodePtr& child) {
  if (!child) return;
  if (auto* d = dynamic_cast<IDisposable*>(child.get())) d->dispose();
  parent.removeChild(child.get());
}

// Any name other than the two tested, misspelt ones included, counts as a click.
EventType eventNamed(std::string_view name) {
  if (name == "mouseDown") return EventType::Press;
  if (name == "mouseUp") return EventType::Release;
  return EventType::Click;
}

}  // namespace

MvkPopup::MvkPopup(BitmapPtr bgBitmap, int heightTitleZone, int /*marginH*/, int /*marginV*/,
                   bool centered, int64_t bgColor, bool backButtonClosesPopup)
    : containerTitle(Node::create()),
      containerContent(Node::create()),
      popupBG_(BitmapNode::create(std::move(bgBitmap))),
      bgHolder_(Node::create()),
      titleH_(points(heightTitleZone)),
      centered_(centered) {
  // The popup's origin is the middle of its background: one of 400 × 300 pixels spans -200 to 200
  // and -150 to 150. All later placement relies on this.
  double bgW = popupBG_->width(), bgH = popupBG_->height();
  popupBG_->x = -bgW / 2;
  popupBG_->y = -bgH / 2;
  w = bgW;

  uint32_t argb = static_cast<uint32_t>(bgColor);
  if (argb != 0xFFFFFFFFu) {
    Stage* stage = MvkCore::stage;
    double sw = stage ? stage->stageWidth() : MvkCore::wRef * MvkCore::scale;
    double sh = stage ? stage->stageHeight() : MvkCore::hRef * MvkCore::scale;
    // One pixel of the colour stretched over the stage: the same plane, without
    // a stage-sized bitmap per popup.
    veil_ = BitmapNode::create(Bitmap::create(1, 1, Bitmap::premultiply(argb)), false);
    // The bitmap is one pixel wide and high, so the scale factors are the veil's size in pixels.
    // It covers the stage exactly only while the popup's origin is at the stage's centre.
    veil_->scaleX = sw;
    veil_->scaleY = sh;
    veil_->x = -sw / 2;
    veil_->y = -sh / 2;
    veil_->name = "veil";
    addChild(veil_);
  }

  // The stage is held weakly, so a popup that outlives it can still be torn down. Back disposes
  // directly: no button's callback runs.
  if (backButtonClosesPopup && MvkCore::stage) {
    keyStage_ = MvkCore::stage->weak_from_this();
    keyListener_ = MvkCore::stage->on(EventType::KeyDown, [this](Event& e) {
      if (e.keyCode == KEY_BACK) dispose();
    });
  }

  bgHolder_->addChild(popupBG_);
  addChild(bgHolder_);
  containerTitle->mouseEnabled = false;
  containerTitle->mouseChildren = false;
  addChild(containerTitle);
  containerContent->x = 0;
  // The content's y = 0 is the lower edge of the title zone: with a height of 300 and a zone of
  // 40, it lies at -110.
  containerContent->y = titleH_ - bgH / 2;
  addChild(containerContent);
}

MvkPopup::~MvkPopup() {
  if (auto s = keyStage_.lock(); s && keyListener_) s->off(keyListener_);
  // A popup dropped without dispose leaves no press handler able to reach it.
  forgetButtons();
}

// Clearing the data also matters to onPress, which looks at it after a callback to learn whether
// the popup is gone.
void MvkPopup::forgetButtons() {
  for (auto& wb : watched_) {
    wb.button->off(wb.listener);
    wb.button->data.reset();
  }
  watched_.clear();
}

// The screen's offset is taken off so that the popup lands on the stage's centre: a stage 800 wide
// and a screen at x = 20 give 380. A popup that is not centred keeps the position its owner set.
void MvkPopup::onAddedToStage() {
  if (!centered_) return;
  Stage* stage = this->stage();
  x = stage->stageWidth() / 2.0 - screenX();
  y = stage->stageHeight() / 2.0 - screenY();
}

std::shared_ptr<MvkText> MvkPopup::addText(std::string_view textType, const std::string& text,
                                           const std::string& font, double size, int width,
                                           int height, unsigned color, double x, double y,
                                           std::string_view vAlign, std::string_view hAlign,
                                           bool isCentered, bool isHTML) {
  if (disposed_) return nullptr;
  double bgW = popupBG_->width(), bgH = popupBG_->height();
  bool title = textType == TITLE_TEXT;
  if (!title && textType != CONTENT_TEXT) return nullptr;
  // Default boxes are in pixels, given ones in points.
  int defaultW = title ? static_cast<int>(bgW) : static_cast<int>(bgW - 40 * MvkCore::scale);
  // Content gets what the title zone leaves of the height.
  int defaultH = title ? titleH_ : static_cast<int>(bgH - titleH_);
  bool fixedW = width < 0, fixedH = height < 0;
  auto t = MvkText::create(fixedW ? defaultW : width, fixedH ? defaultH : height, text, font, size,
                           color, false, fixedW, fixedH, isHTML);
  t->setVAlign(vAlign);
  t->setHAlign(hAlign);
  if (title) {
    t->x = -bgW / 2 + points(x) + screenX();
    t->y = -bgH / 2 + points(y);
    containerTitle->addChild(t);
    txtTitle = t;
  } else {
    // Centred content text ignores x altogether, unlike place(), which lets a non-zero x win.
    t->x = isCentered ? -t->width() / 2 : points(x);
    t->y = points(y);
    containerContent->addChild(t);
    txtContent = t;
  }
  return t;
}

// Centring uses the node's width at this moment; a node that changes size later is not centred
// again.
void MvkPopup::place(Node& node, double x, double y, bool isCentered) {
  node.x = isCentered && x == 0 ? -node.width() / 2 : points(x);
  node.y = points(y);
}

std::shared_ptr<BitmapNode> MvkPopup::addImage(BitmapPtr bitmapData, double x, double y,
                                               bool isCentered) {
  auto node = BitmapNode::create(std::move(bitmapData));
  place(*node, x, y, isCentered);
  containerContent->addChild(node);
  return node;
}

NodePtr MvkPopup::addDisplayObject(NodePtr displayObject, double x, double y, bool isCentered,
                                   int at) {
  if (!displayObject) return nullptr;
  place(*displayObject, x, y, isCentered);
  // Outside the content container the same y counts from the popup's centre, not from below the
  // title zone.
  if (at == -1)
    containerContent->addChild(displayObject);
  else
    addChildAt(displayObject, at);
  return displayObject;
}

void MvkPopup::addButton(std::shared_ptr<MvkButton> button, std::function<void()> callBack,
                         std::string_view position, bool closePopup, const std::string& sound,
                         std::string_view mouseEvent) {
  addButtonWith(std::move(button), std::move(callBack), false, position, closePopup, {}, sound,
                mouseEvent);
}

void MvkPopup::addButton(std::shared_ptr<MvkButton> button,
                         std::function<void(const std::any&)> callBack, std::string_view position,
                         bool closePopup, std::any callBackParam, const std::string& sound,
                         std::string_view mouseEvent) {
  addButtonWith(std::move(button), std::move(callBack), true, position, closePopup,
                std::move(callBackParam), sound, mouseEvent);
}

// The callback is stored untyped, and hasParam records which of the two function types it holds.
// The flag and the type must agree, or the cast in onPress throws std::bad_any_cast.
void MvkPopup::addButtonWith(std::shared_ptr<MvkButton> button, std::any callBack, bool hasParam,
                             std::string_view position, bool closePopup, std::any callBackParam,
                             const std::string& sound, std::string_view mouseEvent) {
  if (!button || disposed_) return;
  buttons_.push_back(button);
  // A map the button already has is kept; only the keys below are overwritten.
  if (!button->data) button->data.emplace();
  auto& data = *button->data;
  data["callBack"] = std::move(callBack);
  data["hasCallBackParam"] = hasParam;
  data["callBackParam"] = std::move(callBackParam);
  data["closePopup"] = closePopup;
  data["sound"] = sound;
  data["mouseEvent"] = std::string(mouseEvent);
  // The close cross, by the convention of its place.
  if (position == TOP_RIGHT && !closeControl_.lock()) closeControl_ = button;
  // A bare pointer, because a shared one held by the button's own listener would keep the button
  // alive for ever.
  MvkButton* b = button.get();
  ListenerId id = button->on(eventNamed(mouseEvent), [this, b](Event&) { onPress(*b); });
  watched_.push_back({button, id});
  // Sets the bottom row's height before positionButton, which replaces y for the top right only.
  // With a background 300 high, a button 40 high and scale 1, y is 150 - 40 - 30 = 80.
  button->y = popupBG_->height() / 2 - button->height() - 30 * MvkCore::scale;
  positionButton(*button, position);
  addChild(button);
}

// The local shared pointer keeps the button alive through a press that may dispose the popup, so
// no member is read afterwards.
bool MvkPopup::pressCloseControl() {
  auto button = closeControl_.lock();
  Stage* stage = button ? button->stage() : nullptr;
  if (disposed_ || !stage || !button->visible || !button->enabled()) return false;
  // As a key presses it: a shown ring stays, and goes back where it was.
  MvkFocus::press(button);
  return true;
}

void MvkPopup::onPress(MvkButton& button) {
  if (!button.data) return;
  // Copies: the callback may dispose the popup, and with it the button's data.
  auto data = *button.data;
  bool closePopup = std::any_cast<bool>(data["closePopup"]);
  if (std::any_cast<bool>(data["hasCallBackParam"])) {
    auto cb = std::any_cast<std::function<void(const std::any&)>>(data["callBack"]);
    // An empty callback is skipped, yet closePopup still applies.
    if (cb) cb(data["callBackParam"]);
  } else {
    auto cb = std::any_cast<std::function<void()>>(data["callBack"]);
    if (cb) cb();
  }
  // A popup disposed (or destroyed) by the callback has dropped the data.
  if (button.data && closePopup) dispose();
}

// With a background 400 wide, a button 80 wide, a gutter of 10 and scale 1, x is -190 at the left,
// -40 in the centre and 110 at the right. Other positions, NONE among them, leave x as the caller
// set it.
void MvkPopup::positionButton(MvkButton& button, std::string_view position, double gutter) {
  double W = popupBG_ ? popupBG_->width() : w;
  double H = popupBG_ ? popupBG_->height() : 0;
  double g = gutter * MvkCore::scale;
  double bw = button.width();
  if (position == BOTTOM_CENTER) {
    button.x = -bw / 2;
  } else if (position == BOTTOM_LEFT) {
    button.x = -W / 2 + g;
  } else if (position == BOTTOM_RIGHT) {
    button.x = W / 2 - bw - g;
  } else if (position == TOP_RIGHT) {
    button.x = W / 2 - bw - g;
    button.y = -H / 2 + g;
  }
}

void MvkPopup::dispose() {
  if (disposed_) return;
  // Set before any teardown, so a call that comes back here from a child's dispose returns at
  // once.
  disposed_ = true;
  // The parent may hold the last reference.
  NodePtr keep = weak_from_this().lock();

  if (auto s = keyStage_.lock(); s && keyListener_) s->off(keyListener_);
  keyListener_ = 0;
  // The texts leave their containers first, so the content loop below does not dispose txtContent
  // a second time.
  for (auto* text : {&txtTitle, &txtContent}) {
    if (!*text) continue;
    (*text)->removeFromParent();
    (*text)->dispose();
    *text = nullptr;
  }
  removeChild(containerTitle.get());
  while (containerContent->numChildren() > 0)
    disposeAndRemove(*containerContent, containerContent->getChildAt(0));
  removeChild(containerContent.get());
  if (popupBG_) bgHolder_->removeChild(popupBG_.get());
  // Moved to a local list, so the loop below is unaffected by anything that reads or changes the
  // member meanwhile.
  auto buttons = std::move(buttons_);
  buttons_.clear();
  for (auto& wb : watched_) wb.button->off(wb.listener);
  watched_.clear();
  // Taking the buttons out here keeps the last sweep over the remaining children from disposing
  // them again.
  for (auto& b : buttons) {
    removeChild(b.get());
    b->dispose();
  }
  if (veil_) removeChild(veil_.get());
  veil_ = nullptr;
  while (numChildren() > 0) disposeAndRemove(*this, getChildAt(numChildren() - 1));
  removeFromParent();
}
