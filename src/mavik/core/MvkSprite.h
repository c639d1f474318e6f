#pragma once

#include <memory>
#include <string>

#include "mavik/interfaces/IDisposable.h"
#include "platform/display/Node.h"

// A container showing one shared bitmap, turning about a pivot. Unless it
// listens for clicks or the pointer when first shown, it lets touches
// through to what lies below.
class MvkSprite : public Node, public IDisposable {
 public:
  explicit MvkSprite(BitmapPtr frameBMPD = nullptr, std::string type = "");

  int pivotX = 0, pivotY = 0;
  std::string type;

  void setPivot(int px, int py);
  void centerPivot();
  void centerPivotAndReposition();
  std::shared_ptr<BitmapNode> getBitmap() const { return bitmap_; }

  void dispose() override;

  std::string typeName() const override { return "MvkSprite"; }

 protected:
  void onAddedToStage() override;

 private:
  std::shared_ptr<BitmapNode> bitmap_;
  bool seenStage_ = false;
};
