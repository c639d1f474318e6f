#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "mavik/core/MvkAlign.h"
#include "mavik/interfaces/IDisposable.h"
#include "mavik/utils/MvkArtClass.h"
#include "platform/display/Node.h"

class MvkText;

// Texts and pictures lined up in a row (or a column) with a fixed gap,
// aligned on the first element; can draw itself into one bitmap.
class MvkString : public Node, public IDisposable, public MvkAlign {
 public:
  // Rows align on MIDDLE, TOP or BOTTOM; columns on CENTER, LEFT or RIGHT.
  static constexpr std::string_view HORIZONTAL = "horizontal";
  static constexpr std::string_view VERTICAL = "vertical";

  // An art symbol (frame 1), a bitmap, a bitmap node, a plain text (made
  // into a label in the strip's font) or a text field. Null entries are skipped.
  using Element = std::variant<MvkArtClass, BitmapPtr, std::shared_ptr<BitmapNode>, std::string,
                               std::shared_ptr<MvkText>>;

  // gutter in points; font, size, colour and bold apply to plain texts.
  explicit MvkString(std::vector<Element> elements, double gutter = 0, std::string font = "",
                     double size = 12, unsigned color = 0, bool bold = false,
                     std::string_view align = MIDDLE);
  template <class... Args>
  static std::shared_ptr<MvkString> create(Args&&... args) {
    return std::make_shared<MvkString>(std::forward<Args>(args)...);
  }

  const std::string& direction() const { return direction_; }
  double gap() const { return gap_; }

  // Lays the children out again along the direction, from 0, in child order.
  void distribute();
  // The centre of a child in the strip's coordinates; (0, 0) for no such child.
  Point getCenterPositionFromIndex(int iElement) const;
  // A new bitmap of the strip scaled by scale, owned by the caller.
  BitmapPtr getBmp(double scale = 1) const;

  void dispose() override;

  std::string typeName() const override { return "MvkString"; }

 private:
  std::vector<Element> elements_;
  double gap_;
  std::string direction_;
};
