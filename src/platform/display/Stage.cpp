#include "platform/display/Stage.h"

#include <vector>

void Stage::dispatchPointer(EventType type, Node* target, double px, double py, double wheelX,
                            double wheelY) {
  if (!target) target = this;
  // The path is fixed before any listener runs, and kept alive through it.
  std::vector<NodePtr> path;
  for (Node* n = target; n; n = n->parent()) path.push_back(n->shared_from_this());
  Event e{type};
  e.target = target;
  e.stageX = px, e.stageY = py;
  e.wheelX = wheelX, e.wheelY = wheelY;
  for (auto& n : path) {
    n->dispatch(e);
    if (e.propagationStopped) break;
  }
}

void Stage::tap(EventType type, double px, double py) {
  if (!inputTap) return;
  Event e{type};
  e.target = this;
  e.stageX = px, e.stageY = py;
  inputTap(e);
}

void Stage::pointerDown(double px, double py) {
  tap(EventType::Press, px, py);
  pointerDown_ = true;
  Node* target = hitTest({px, py});
  pressed_ = (target ? target : this)->weak_from_this();
  dispatchPointer(EventType::Press, target, px, py);
}

void Stage::pointerMove(double px, double py) {
  tap(EventType::Move, px, py);
  Node* target = hitTest({px, py});
  NodePtr was = over_.lock();
  if (was.get() != target) {
    if (was) dispatchPointer(EventType::Out, was.get(), px, py);
    over_ = target ? target->weak_from_this() : std::weak_ptr<Node>{};
    if (target) dispatchPointer(EventType::Over, target, px, py);
    target = hitTest({px, py});  // an Over or Out listener may change the tree
  }
  dispatchPointer(EventType::Move, target, px, py);
}

void Stage::pointerUp(double px, double py) {
  tap(EventType::Release, px, py);
  pointerDown_ = false;
  Node* target = hitTest({px, py});
  NodePtr keepTarget = (target ? target : this)->shared_from_this();
  dispatchPointer(EventType::Release, target, px, py);
  // A click goes to the innermost node holding both the press and the release,
  // so a button whose pressed look swaps its layers still gets it.
  NodePtr pressed = pressed_.lock();
  pressed_.reset();
  if (!pressed || (pressed.get() != this && !pressed->stage())) return;
  Node* common = pressed.get();
  while (common && !common->contains(keepTarget.get())) common = common->parent();
  if (common) dispatchPointer(EventType::Click, common, px, py);
}

void Stage::pointerCancel() {
  if (!pointerDown_) return;
  tap(EventType::Cancel);
  pointerDown_ = false;
  pressed_.reset();
  // Further from every point of the stage than its own size: a tap that
  // measures its travel takes it for none.
  dispatchPointer(EventType::Release, this, -2.0 * stageWidth(), -2.0 * stageHeight());
}

void Stage::wheel(double px, double py, double dx, double dy) {
  if (dx == 0 && dy == 0) return;
  if (inputTap) {
    Event e{EventType::Wheel};
    e.target = this;
    e.stageX = px, e.stageY = py;
    e.wheelX = dx, e.wheelY = dy;
    inputTap(e);
  }
  dispatchPointer(EventType::Wheel, hitTest({px, py}), px, py, dx, dy);
}

bool Stage::keyEvent(EventType type, int keyCode, bool shift) {
  Event e{type};
  e.target = this;
  e.keyCode = keyCode;
  e.shiftKey = shift;
  if (inputTap) inputTap(e);
  dispatch(e);
  return e.defaultPrevented;
}

void Stage::enterFrame() {
  frameWithin_ = 0;
  Event e{EventType::EnterFrame};
  e.target = this;
  dispatch(e);
  tap(EventType::EnterFrame);
}

void Stage::resize(int width, int height) {
  if (width == device_.screenWidth && height == device_.screenHeight) return;
  device_.screenWidth = width;
  device_.screenHeight = height;
  tap(EventType::Resize);
  Event e{EventType::Resize};
  e.target = this;
  dispatch(e);
}

void Stage::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  tap(active ? EventType::Activate : EventType::Deactivate);
  Event e{active ? EventType::Activate : EventType::Deactivate};
  e.target = this;
  dispatch(e);
}

void Stage::activate(Node& node) {
  NodePtr keep = node.shared_from_this();
  Rect b = node.boundsIn(nullptr);
  double cx = b.x + b.width / 2, cy = b.y + b.height / 2;
  dispatchPointer(EventType::Press, &node, cx, cy);
  dispatchPointer(EventType::Release, &node, cx, cy);
  // A press listener may have taken the node off the stage (a closed popup).
  if (node.stage() == this) dispatchPointer(EventType::Click, &node, cx, cy);
}

void Stage::focus(Node& node) {
  NodePtr keep = node.shared_from_this();
  Rect b = node.boundsIn(nullptr);
  dispatchPointer(EventType::Focus, &node, b.x + b.width / 2, b.y + b.height / 2);
}
