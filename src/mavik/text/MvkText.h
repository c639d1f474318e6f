#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mavik/core/MvkAlign.h"
#include "mavik/interfaces/IDisposable.h"
#include "mavik/text/Glow.h"
#include "mavik/text/TextRenderer.h"
#include "platform/display/Node.h"

// The one text element: a text laid out in a box and shown as a bitmap,
// optionally with glows (the game's dark outline). Sizes are reference
// points × MvkCore::scale; every change of a property redraws the whole
// text, so only a real change does.
class MvkText : public Node, public IDisposable, public MvkAlign {
 public:
  // width and height in points (pixels with fixedWidth / fixedHeight); either
  // 0 or less fits the box to the text, without wrapping. In a box, words
  // wrap, and a text that still does not fit is drawn smaller until it does.
  MvkText(int width, int height, std::string text, std::string fontName = "Impact",
          double fontSize = 12, unsigned color = 0, bool bold = false, bool fixedWidth = false,
          bool fixedHeight = false, bool isHTML = false);
  template <class... Args>
  static std::shared_ptr<MvkText> create(Args&&... args) {
    return std::make_shared<MvkText>(std::forward<Args>(args)...);
  }

  // For a text laid out on one line (a label): the largest size, in points,
  // from size down to half of it, at which it is at most maxWidth pixels
  // wide and, when maxHeight is above 0, that high.
  static double sizeToFit(const std::string& text, const std::string& font, double size,
                          double maxWidth, double maxHeight = 0, bool isHTML = false);

  std::optional<std::string> text() const override { return text_; }
  void setText(const std::string& v);
  const std::string& fontName() const { return format_.font; }
  void setFontName(const std::string& v);
  double fontSize() const { return format_.size; }
  // The size drawn: smaller than fontSize() where the text had to shrink to fit its box.
  double shownFontSize() const { return shownSize_; }
  void setFontSize(double px);  // pixels: not scaled
  unsigned color() const { return format_.color; }
  void setColor(unsigned v);
  const std::string& hAlign() const { return format_.align; }
  void setHAlign(std::string_view v);
  const std::string& vAlign() const { return vAlign_; }
  void setVAlign(std::string_view v);
  bool bold() const { return format_.bold; }
  void setBold(bool v);
  bool italic() const { return format_.italic; }
  void setItalic(bool v);
  bool underline() const { return format_.underline; }
  void setUnderline(bool v);
  bool kerning() const { return format_.kerning; }
  void setKerning(bool v);

  // Appends a glow (blurs in pixels, box blur quality 3) and redraws. The
  // last glow added widens the bitmap by 2 × blurX.
  void addGlowFilter(unsigned color, double alpha, double blurX, double blurY, double strength,
                     bool inner = false);
  const std::vector<Glow>& glows() const { return glows_; }

  // The box in pixels (fitted to the text with auto size).
  int boxWidth() const { return boxW_; }
  int boxHeight() const { return boxH_; }
  bool autoSize() const { return autoSize_; }
  bool isHTML() const { return html_; }
  // The measured text, margins excluded, and where its top lies in the box.
  double textWidth() const { return renderer_ ? renderer_->textWidth() : 0; }
  double textHeight() const { return renderer_ ? renderer_->textHeight() : 0; }
  int textTop() const { return textTop_; }

  const TextRenderer* renderer() const { return renderer_.get(); }
  std::shared_ptr<BitmapNode> bitmapNode() const { return bitmapNode_; }
  BitmapPtr bitmap() const { return bitmapNode_ ? bitmapNode_->bitmap : nullptr; }

  // Drops the renderer, removes the bitmap node and frees its bitmap.
  void dispose() override;

  std::string typeName() const override { return "MvkText"; }

 private:
  void draw();
  void layoutInBox();
  int topFor(double textHeight) const;

  static constexpr double MIN_SHRINK = 0.5;

  std::string text_;
  TextFormat format_;
  std::string vAlign_ = "middle";
  int boxW_, boxH_;
  bool autoSize_, html_;
  int textTop_ = 0;
  double shownSize_ = 0;
  std::vector<Glow> glows_;
  std::shared_ptr<TextRenderer> renderer_;  // shared with the painter of the bitmap
  std::shared_ptr<BitmapNode> bitmapNode_;
};
