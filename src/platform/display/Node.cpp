/*
 * Maintains a tree of nodes: a parent holds its children by shared pointer, while parent_ is a raw
 * link back that attaching sets and removal clears. Transforms, colours and the stage are found by
 * climbing those links, so the tree must stay free of cycles; bounds and hit tests run downward
 * with a matrix built up on the way. Events are dispatched on one node at a time, to a snapshot of
 * its listeners.
 */
#include "platform/display/Node.h"

#include <algorithm>

#include "platform/display/Stage.h"
#include "platform/time/FrameClock.h"
#include "platform/tween/Tweens.h"

namespace {
ListenerId nextListenerId = 1;
}

Node::Node() = default;

Node::~Node() {
  // A child held elsewhere outlives this node, and its raw link would dangle.
  for (auto& c : children_) c->parent_ = nullptr;
}

NodePtr Node::addChild(NodePtr child) { return addChildAt(std::move(child), numChildren()); }

NodePtr Node::addChildAt(NodePtr child, int index) {
  // The node itself or an ancestor is refused as a child, since a cycle would keep stage() and
  // globalMatrix() climbing forever. The child is returned either way, so the result does not tell
  // whether it was added.
  if (!child || child.get() == this || child->contains(this)) return child;
  if (child->parent_ == this) {
    setChildIndex(child.get(), index);
    return child;
  }
  attach(child, index);
  return child;
}

void Node::attach(NodePtr child, int index) {
  Stage* before = child->stage();
  if (child->parent_) child->parent_->removeChild(child.get());
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, child);
  // The link is set before the notice, so listeners find the child in place and can reach the
  // stage through it.
  child->parent_ = this;
  if (!before && stage()) child->notifyStage(true);
}

NodePtr Node::removeChild(const Node* child) {
  int index = getChildIndex(child);
  return index < 0 ? nullptr : removeChildAt(index);
}

NodePtr Node::removeChildAt(int index) {
  if (index < 0 || index >= numChildren()) return nullptr;
  NodePtr child = children_[index];
  // The notice goes out while the child is still linked, so its hook and listeners can reach
  // parent and stage.
  if (stage()) child->notifyStage(false);
  // A listener of the notice may have moved the child already.
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) {
    children_.erase(it);
    child->parent_ = nullptr;
  }
  return child;
}

void Node::removeChildren() {
  while (!children_.empty()) removeChildAt(numChildren() - 1);
}

void Node::removeFromParent() {
  if (parent_) parent_->removeChild(this);
}

int Node::getChildIndex(const Node* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<int>(i);
  return -1;
}

void Node::setChildIndex(const Node* child, int index) {
  int from = getChildIndex(child);
  if (from < 0) return;
  NodePtr keep = children_[from];
  children_.erase(children_.begin() + from);
  // The index counts positions after the child is taken out: moving A to 2 in A B C D gives B C A
  // D.
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, keep);
}

NodePtr Node::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[index];
}

NodePtr Node::getChildByName(std::string_view childName) const {
  for (auto& c : children_)
    if (c->name == childName) return c;
  return nullptr;
}

bool Node::contains(const Node* node) const {
  for (const Node* n = node; n; n = n->parent_)
    if (n == this) return true;
  return false;
}

Stage* Node::stage() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return dynamic_cast<Stage*>(const_cast<Node*>(n));
}

void Node::notifyStage(bool added) {
  NodePtr keep = shared_from_this();
  Event e{added ? EventType::AddedToStage : EventType::RemovedFromStage};
  e.target = this;
  if (added)
    onAddedToStage();
  else
    onRemovedFromStage();
  dispatch(e);
  // A copy is walked because listeners may add or remove children; the parent_ test skips those
  // moved away meanwhile.
  auto kids = children_;
  for (auto& c : kids)
    if (c->parent_ == this) c->notifyStage(added);
}

Matrix Node::globalMatrix() const {
  Matrix m = localMatrix();
  // The parent goes on the left, so the child's transform applies first: under a parent with scale
  // 2 and tx 100, a child with tx 10 has its origin at 2 × 10 + 100 = 120.
  for (const Node* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
  return m;
}

ColorTransform Node::concatenatedColorTransform() const {
  ColorTransform t = colorTransform;
  for (const Node* p = parent_; p; p = p->parent_) t = p->colorTransform * t;
  return t;
}

void Node::accumulateBounds(const Matrix& toSpace, Rect& acc, bool self) const {
  if (!self && !visible) return;
  Rect own = contentRect();
  // Gathered apart from acc, so that clipRect cuts this node's content and its children but not
  // the siblings already in acc.
  Rect mine{};
  if (!own.empty()) mine = toSpace.mapRect(own);
  for (auto& c : children_) c->accumulateBounds(toSpace * c->localMatrix(), mine, false);
  if (clipRect) mine = mine.intersected(toSpace.mapRect(*clipRect));
  acc = acc.united(mine);
}

Rect Node::boundsIn(const Node* space) const {
  Matrix toSpace = globalMatrix();
  if (space) toSpace = space->globalMatrix().inverted() * toSpace;
  Rect r{};
  accumulateBounds(toSpace, r, true);
  return r;
}

Rect Node::bounds() const {
  Rect r{};
  accumulateBounds(localMatrix(), r, true);
  return r;
}

void Node::setWidth(double w) {
  double cur = width();
  // The scale changes by the ratio: at width 100, asking for 50 halves it. A zero width has no
  // ratio and is left alone.
  if (cur != 0) scaleX *= w / cur;
}

void Node::setHeight(double h) {
  double cur = height();
  if (cur != 0) scaleY *= h / cur;
}

namespace {

// Whether any visible content of node (itself or below) lies under the point.
bool contentUnder(const Node& node, const Matrix& global, Point g) {
  if (!node.visible) return false;
  Point p = global.inverted().apply(g);
  if (node.clipRect && !node.clipRect->contains(p.x, p.y)) return false;
  if (node.hitsContent(p)) return true;
  if (node.hasOwnHitArea()) return false;
  for (auto& c : node.children())
    if (contentUnder(*c, global * c->localMatrix(), g)) return true;
  return false;
}

Node* pick(Node& node, const Matrix& global, Point g) {
  if (!node.visible) return nullptr;
  Point p = global.inverted().apply(g);
  if (node.clipRect && !node.clipRect->contains(p.x, p.y)) return nullptr;
  if (node.hasOwnHitArea()) return node.mouseEnabled && node.hitsContent(p) ? &node : nullptr;
  auto& kids = node.children();
  // Goes from the last child, the topmost, backward. With mouseChildren off, a child's visible
  // content counts as a hit on this node, whatever the child's mouseEnabled says.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    Matrix m = global * (*it)->localMatrix();
    if (node.mouseChildren) {
      if (Node* hit = pick(**it, m, g)) return hit;
    } else if (node.mouseEnabled && contentUnder(**it, m, g)) {
      return &node;
    }
  }
  if (node.mouseEnabled && node.hitsContent(p)) return &node;
  return nullptr;
}

}  // namespace

Node* Node::hitTest(Point global) {
  Matrix m = parent_ ? parent_->globalMatrix() * localMatrix() : localMatrix();
  return pick(*this, m, global);
}

ListenerId Node::on(EventType type, Listener listener) {
  ListenerId id = nextListenerId++;
  // Shared with the snapshot in dispatch, so a listener that removes itself does not destroy the
  // function being run.
  listeners_.push_back({id, type, std::make_shared<Listener>(std::move(listener))});
  return id;
}

void Node::off(ListenerId id) {
  std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void Node::offAll() { listeners_.clear(); }

bool Node::hasListener(EventType type) const {
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [type](const Entry& e) { return e.type == type; });
}

void Node::dispatch(Event& e) {
  std::vector<Entry> snapshot;
  // Listeners added during the dispatch are not in the snapshot and wait for the next event.
  for (auto& l : listeners_)
    if (l.type == e.type) snapshot.push_back(l);
  if (snapshot.empty()) return;
  NodePtr keep = shared_from_this();
  e.currentTarget = this;
  // Relies on the order of EventType: the values from Press to Out are the ones given local
  // coordinates.
  if (e.type <= EventType::Out) {
    Point p = globalToLocal({e.stageX, e.stageY});
    e.localX = p.x, e.localY = p.y;
  }
  for (auto& l : snapshot) {
    if (e.immediateStopped) break;
    // A listener removed by an earlier one does not run.
    bool live = std::any_of(listeners_.begin(), listeners_.end(),
                            [&](const Entry& x) { return x.id == l.id; });
    if (live) (*l.fn)(e);
  }
}

// The pointer leads into this node and is valid only while the node lives; an unknown name gives
// null.
double* Node::numericProperty(std::string_view p) {
  if (p == "x") return &x;
  if (p == "y") return &y;
  if (p == "scaleX") return &scaleX;
  if (p == "scaleY") return &scaleY;
  if (p == "rotation") return &rotation;
  if (p == "alpha") return &alpha;
  return nullptr;
}

void Node::cancelDeferred() {
  Tweens::killTweensOf(this);
  FrameClock::main().cancelOwnedBy(this);
}
