#pragma once

#include <memory>

#include "mavik/interfaces/IDisposable.h"
#include "platform/display/Node.h"

// A ratio from 0 to 1 as a horizontal bar: a start cap, a fill stretched to
// the needed length and an end cap that follows the fill's end, over an
// optional background.
class MvkBar : public Node, public IDisposable {
 public:
  // fullBarSize and barEndOffset in pixels; forcedHeight in points (0: the
  // pictures' own height).
  MvkBar(BitmapPtr barStartBmpd, BitmapPtr barFillBmpd, BitmapPtr barEndBmpd, int fullBarSize,
         int barEndOffset = 0, double forcedHeight = 0);
  template <class... Args>
  static std::shared_ptr<MvkBar> create(Args&&... args) {
    return std::make_shared<MvkBar>(std::forward<Args>(args)...);
  }

  // Cut to thousandths and limited to 1; 0 or less hides the bar.
  double progress() const { return progress_; }
  void setProgress(double v);

  // Offsets in pixels; behind everything else.
  void addBackground(BitmapPtr barBGBmpd, double xOffset = 0, double yOffset = 0);

  int fullBarSize() const { return fullBarSize_; }
  BitmapNode* start() const { return start_.get(); }
  BitmapNode* fill() const { return fill_.get(); }
  BitmapNode* end() const { return end_.get(); }
  BitmapNode* background() const { return background_.get(); }

  void dispose() override;

  std::string typeName() const override { return "MvkBar"; }

 private:
  void setShown(bool v);

  std::shared_ptr<BitmapNode> start_, fill_, end_, background_;
  int fullBarSize_, endOffset_;
  double progress_ = 0;
};
