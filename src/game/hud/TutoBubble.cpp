#include "game/hud/TutoBubble.h"

#include "mavik/core/MvkCore.h"
#include "mavik/text/MvkString.h"
#include "mavik/text/MvkText.h"
#include "mavik/utils/MvkArt.h"
#include "mavik/utils/MvkU.h"
#include "platform/tween/Tweens.h"

TutoBubble::TutoBubble(const std::string& txt, const std::string& size, const std::string& kind) {
  name = "TutoBubble";
  mouseEnabled = mouseChildren = false;
  plate =
      BitmapNode::create(MvkArt::getBmpNamedAtFrame(size == SMALL ? "BGTutoSmall" : "BGTutoBig"));
  plate->name = "plate";
  if (kind != NONE) {
    // Behind the plate: only what sticks out over its edge is seen.
    arrow = BitmapNode::create(MvkArt::getBmpNamedAtFrame("WhiteArrowTuto"));
    arrow->name = "arrow";
    addChild(arrow);
    startArrow(kind);
  } else {
    dots = BitmapNode::create(MvkArt::getBmpNamedAtFrame("ThreeDots"));
    dots->name = "dots";
    dots->x = plate->width() - dots->width();
    dots->y = plate->height() - dots->height();
  }
  addChild(plate);
  if (dots) addChild(dots);

  text = MvkText::create(0, 0, txt, "_Heavitas", 30, 0x222222, false, false, false, true);
  text->name = "txtTuto";
  textStrip = MvkString::create(std::vector<MvkString::Element>{text});
  addChild(textStrip);
  MvkU::alignInto(*textStrip, *plate);
}

void TutoBubble::startArrow(const std::string& kind) {
  double s = MvkCore::scale;
  double W = plate->width(), H = plate->height();
  double tuck = ARROW_TUCK * s;
  // Hidden for a second: a 0.5 s wait, then a 0.5 s step that shows it at its end.
  arrow->visible = false;
  std::weak_ptr<Node> a = arrow;
  Tweens::to(arrow, 0.5, {{"alpha", 1}}).delay(0.5).then([a] {
    if (auto n = a.lock()) n->visible = true;
  });
  if (kind == TOP_RIGHT_BOTTOM_RIGHT) {
    arrow->x = W - tuck;
    arrow->y = 0;
    Tweens::to(arrow, ARROW_CYCLE, {{"y", H - arrow->height()}}).repeat(-1);
    return;
  }
  // Turned a quarter clockwise about its top-left corner, which becomes its
  // top-right one: x is the right edge, w the turned width.
  double w = arrow->height();
  arrow->rotation = 90;
  arrow->y = H - tuck;
  double from = W, to = w;
  if (kind == BOTTOM_LEFT_BOTTOM_RIGHT)
    from = w, to = W;
  else if (kind == BOTTOM_CENTER_BOTTOM_LEFT)
    from = W / 2 + w / 2, to = w;
  arrow->x = from;
  Tweens::to(arrow, ARROW_CYCLE, {{"x", to}}).repeat(-1);
}

void TutoBubble::dispose() {
  if (plate) removeChild(plate.get());
  plate = nullptr;
  if (arrow) {
    Tweens::killTweensOf(arrow.get());
    removeChild(arrow.get());
  }
  arrow = nullptr;
  if (dots) removeChild(dots.get());
  dots = nullptr;
  if (textStrip) {
    textStrip->dispose();
    removeChild(textStrip.get());
  }
  textStrip = nullptr;
  text = nullptr;
}
