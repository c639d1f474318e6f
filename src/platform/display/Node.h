#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/Bitmap.h"
#include "platform/display/Event.h"
#include "platform/display/Geometry.h"

class Stage;
class Node;
using NodePtr = std::shared_ptr<Node>;

enum class BlendMode { Normal, Multiply };

// A display node: every node can hold children; subclasses add content
// (a bitmap). Transforms and colour transforms compose down the tree.
class Node : public std::enable_shared_from_this<Node> {
 public:
  Node();
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  static std::shared_ptr<Node> create() { return std::make_shared<Node>(); }

  std::string name;
  double x = 0, y = 0;
  double scaleX = 1, scaleY = 1;
  double rotation = 0;  // degrees, clockwise on screen
  double alpha = 1;
  bool visible = true;
  bool mouseEnabled = true;   // this node takes touches
  bool mouseChildren = true;  // its children take touches (else hits on them go to this node)
  ColorTransform colorTransform;
  BlendMode blendMode = BlendMode::Normal;
  std::optional<Rect> clipRect;  // in local coordinates

  // Tree.
  Node* parent() const { return parent_; }
  const std::vector<NodePtr>& children() const { return children_; }
  int numChildren() const { return static_cast<int>(children_.size()); }
  NodePtr addChild(NodePtr child);
  NodePtr addChildAt(NodePtr child, int index);  // index clamped to [0, numChildren]
  NodePtr removeChild(const Node* child);        // null when not a child
  NodePtr removeChildAt(int index);
  void removeChildren();
  void removeFromParent();
  int getChildIndex(const Node* child) const;  // −1 when not a child
  void setChildIndex(const Node* child, int index);
  NodePtr getChildAt(int index) const;
  NodePtr getChildByName(std::string_view childName) const;
  bool contains(const Node* node) const;  // itself or a descendant
  Stage* stage() const;                   // the display root above, if attached

  // Transforms.
  Matrix localMatrix() const { return Matrix::compose(x, y, scaleX, scaleY, rotation); }
  Matrix globalMatrix() const;  // local → stage
  Point localToGlobal(Point p) const { return globalMatrix().apply(p); }
  Point globalToLocal(Point p) const { return globalMatrix().inverted().apply(p); }
  ColorTransform concatenatedColorTransform() const;

  // Bounds of all visible content: the node's own and its visible descendants'.
  Rect boundsIn(const Node* space) const;  // in space's coordinates; null: the stage's
  Rect bounds() const;                     // in the parent's coordinates
  double width() const { return bounds().width; }
  double height() const { return bounds().height; }
  void setWidth(double w);  // rescales so the width becomes w
  void setHeight(double h);

  // Own content, in local coordinates (empty for a plain container).
  virtual Rect contentRect() const { return {}; }
  virtual const Bitmap* contentBitmap() const { return nullptr; }
  virtual bool smoothing() const { return true; }
  // Whether a point in local coordinates hits the node's own content.
  virtual bool hitsContent(Point local) const { return contentRect().contains(local.x, local.y); }
  // True when touches find the node only where hitsContent says, whatever
  // its children show (a button whose hit area is one of its looks).
  virtual bool hasOwnHitArea() const { return false; }

  // The frontmost node that takes a touch at a stage point, or null.
  Node* hitTest(Point global);

  // Events. Listeners run in the order they were added.
  ListenerId on(EventType type, Listener listener);
  void off(ListenerId id);
  void offAll();
  bool hasListener(EventType type) const;
  void dispatch(Event& e);  // runs this node's listeners for e.type

  // Numeric properties a tween may animate, by name; null when unknown.
  virtual double* numericProperty(std::string_view propertyName);

  // Kills every tween of this node and cancels the delayed calls it owns.
  void cancelDeferred();

  // For the tree dump.
  virtual std::string typeName() const { return "Node"; }
  virtual std::optional<std::string> text() const { return std::nullopt; }

 protected:
  virtual void onAddedToStage() {}
  virtual void onRemovedFromStage() {}

 private:
  friend class Stage;
  void accumulateBounds(const Matrix& toSpace, Rect& acc, bool self) const;
  Node* hitTestLocal(Point global);
  void notifyStage(bool added);
  void attach(NodePtr child, int index);

  Node* parent_ = nullptr;
  std::vector<NodePtr> children_;
  struct Entry {
    ListenerId id;
    EventType type;
    std::shared_ptr<Listener> fn;
  };
  std::vector<Entry> listeners_;
};

// A node that shows one bitmap at its origin. The bitmap is shared, never owned alone.
class BitmapNode : public Node {
 public:
  explicit BitmapNode(BitmapPtr bmp = nullptr, bool smooth = true)
      : bitmap(std::move(bmp)), smooth(smooth) {}
  static std::shared_ptr<BitmapNode> create(BitmapPtr bmp = nullptr, bool smooth = true) {
    return std::make_shared<BitmapNode>(std::move(bmp), smooth);
  }

  BitmapPtr bitmap;
  bool smooth;

  Rect contentRect() const override {
    return bitmap ? Rect{0, 0, double(bitmap->width()), double(bitmap->height())} : Rect{};
  }
  const Bitmap* contentBitmap() const override { return bitmap.get(); }
  bool smoothing() const override { return smooth; }
  std::string typeName() const override { return "Bitmap"; }
};
