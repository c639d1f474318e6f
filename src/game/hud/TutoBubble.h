#pragma once

#include <memory>
#include <string>

#include "mavik/interfaces/IDisposable.h"
#include "platform/display/Node.h"

class MvkString;
class MvkText;

// The speech bubble of the guided tutorial: one short text on a plate,
// with an arrow sliding along an edge toward the tiles to use, or three
// dots that invite a tap. Passive; the board places and disposes it.
class TutoBubble : public Node, public IDisposable {
 public:
  static inline const std::string SMALL = "small";
  static inline const std::string BIG = "big";  // any size but SMALL
  static inline const std::string TOP_RIGHT_BOTTOM_RIGHT = "topRightBottomRight";
  static inline const std::string BOTTOM_RIGHT_BOTTOM_LEFT = "bottomRightBottomLeft";
  static inline const std::string BOTTOM_LEFT_BOTTOM_RIGHT = "bottomLeftBottomRight";
  static inline const std::string BOTTOM_CENTER_BOTTOM_LEFT = "bottomCenterBottomLeft";
  static inline const std::string NONE = "none";

  static constexpr double ARROW_SHOWN_AFTER = 1;  // seconds: a wait, then a 0.5 s step
  static constexpr double ARROW_CYCLE = 1;        // seconds from start to end of a slide
  static constexpr double ARROW_TUCK = 8;         // points of the arrow under the plate

  // text is markup (colour and relative sizes).
  TutoBubble(const std::string& text, const std::string& size, const std::string& arrow);
  template <class... Args>
  static std::shared_ptr<TutoBubble> create(Args&&... args) {
    return std::make_shared<TutoBubble>(std::forward<Args>(args)...);
  }

  std::shared_ptr<BitmapNode> plate, arrow, dots;
  std::shared_ptr<MvkText> text;
  std::shared_ptr<MvkString> textStrip;

  void dispose() override;

  std::string typeName() const override { return "TutoBubble"; }

 private:
  void startArrow(const std::string& kind);
};
