/*
 * Plays scripted pointer, touch, key and controller input into the app, and reads back its nodes,
 * tree and pictures. Positions arrive in reference coordinates and are converted to the stage's
 * before use. Gestures let time pass only through frames(), which also spends the budget set by
 * stopAfter(). Once that is spent, a gesture under way still sends its remaining input, but no
 * more ticks run.
 */
#include "platform/app/Harness.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/files/RegularFile.h"

// With a budget of 10, frames(4) leaves 6, then frames(8) runs only 6 and asks the app to quit.
void Harness::frames(int n) {
  if (!frameBudget_) return app_.runTicks(n);
  // --frames bounds a script too: it stops at whichever ends first.
  int run = std::min(n, std::max(*frameBudget_, 0));
  app_.runTicks(run);
  *frameBudget_ -= run;
  if (*frameBudget_ <= 0) app_.quit();
}

// A budget of zero or less quits here, as the script may never call frames().
void Harness::stopAfter(int n) {
  frameBudget_ = n;
  if (n <= 0) app_.quit();
}

int Harness::framesIn(double seconds) {
  if (!(seconds > 0)) return 0;  // NaN too
  // Tested before rounding, so infinity or a huge time never reaches the cast to int.
  if (seconds >= MAX_SECONDS) return MAX_FRAMES;
  // To the nearest tick: 0.05 s is 3 frames, 0.005 s is none.
  return static_cast<int>(std::lround(seconds / App::FRAME));
}

void Harness::wait(double seconds) { frames(framesIn(seconds)); }

void Harness::press(Point ref) {
  Point p = refToStage(ref);
  stage().pointerMove(p.x, p.y);
  stage().pointerDown(p.x, p.y);
}

void Harness::move(Point ref) {
  Point p = refToStage(ref);
  stage().pointerMove(p.x, p.y);
}

void Harness::release(Point ref) {
  Point p = refToStage(ref);
  stage().pointerUp(p.x, p.y);
}

// The frame between press and release lets the game tick with the pointer down; the last one lets
// it answer the release.
void Harness::tap(Point ref) {
  press(ref);
  frames(1);
  release(ref);
  frames(1);
}

void Harness::drag(Point from, Point to, double seconds) {
  press(from);
  // At least one step, so even a drag of no duration moves before it releases. One of 0.1 s takes
  // 6 steps, the last at t = 1, exactly on the target.
  int steps = std::max(1, framesIn(seconds));
  for (int k = 1; k <= steps; ++k) {
    double t = double(k) / steps;
    frames(1);
    move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
  release(to);
  frames(1);
}

void Harness::touch(Finger phase, int64_t finger, Point ref) {
  Point p = refToStage(ref);
  SDL_Event e{};
  e.type = phase == Finger::Down ? SDL_FINGERDOWN
           : phase == Finger::Up ? SDL_FINGERUP
                                 : SDL_FINGERMOTION;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  // SDL reports fingers as fractions of the window, hence the division; the max keeps an empty
  // stage from dividing by zero. No frame runs here, so several fingers can change within one
  // tick.
  e.tfinger.x = float(p.x / std::max(1, stage().stageWidth()));
  e.tfinger.y = float(p.y / std::max(1, stage().stageHeight()));
  e.tfinger.pressure = phase == Finger::Up ? 0 : 1;
  app_.handleEvent(e);
}

void Harness::wheel(Point ref, double dx, double dy) {
  Point p = refToStage(ref);
  stage().pointerMove(p.x, p.y);
  stage().wheel(p.x, p.y, dx, dy);
  frames(1);
}

void Harness::key(int code, bool shift) {
  app_.pressKey(code, shift);
  frames(1);
}

void Harness::pad(GamePads::Button button) {
  app_.pads().press(button);
  frames(1);
}

bool Harness::tapNode(std::string_view name) {
  Node* node = find(name, true);
  if (!node) return false;
  // The centre is taken once: a node that moves during the frame is still released where it was
  // pressed.
  Rect b = node->boundsIn(nullptr);
  Point c{b.x + b.width / 2, b.y + b.height / 2};
  stage().pointerMove(c.x, c.y);
  stage().pointerDown(c.x, c.y);
  frames(1);
  stage().pointerUp(c.x, c.y);
  frames(1);
  return true;
}

bool Harness::isShown(const Node& node) {
  const Node* n = &node;
  for (; n->parent(); n = n->parent())
    if (!n->visible) return false;
  // The topmost ancestor must be the stage itself, so a detached subtree is not shown, however
  // visible its nodes.
  return n->visible && n == static_cast<const Node*>(node.stage());
}

namespace {
// Depth first, a parent before its children. With visibleOnly, a hidden node rules out its whole
// subtree.
Node* findIn(Node& node, std::string_view name, bool visibleOnly) {
  if (visibleOnly && !node.visible) return nullptr;
  if (node.name == name) return &node;
  for (auto& c : node.children())
    if (Node* hit = findIn(*c, name, visibleOnly)) return hit;
  return nullptr;
}

nlohmann::json describe(const Node& node) {
  Rect b = node.boundsIn(nullptr);
  nlohmann::json j = {{"type", node.typeName()}, {"name", node.name}, {"visible", node.visible},
                      {"alpha", node.alpha},     {"x", b.x},          {"y", b.y},
                      {"width", b.width},        {"height", b.height}};
  if (auto text = node.text()) j["text"] = *text;
  nlohmann::json kids = nlohmann::json::array();
  for (auto& c : node.children()) kids.push_back(describe(*c));
  j["children"] = std::move(kids);
  return j;
}
}  // namespace

Node* Harness::find(std::string_view name, bool visibleOnly) {
  // "a/b": the first b inside the first a, step by step.
  Node* scope = &stage();
  while (scope) {
    size_t slash = name.find('/');
    std::string_view step = name.substr(0, slash);
    Node* found = findIn(*scope, step, true);
    // A hidden match serves only when no visible one exists within this scope.
    if (!found && !visibleOnly) found = findIn(*scope, step, false);
    if (slash == std::string_view::npos) return found;
    // There is no going back: if the first "a" holds no "b", "a/b" fails even when a later "a" has
    // one.
    scope = found;
    name.remove_prefix(slash + 1);
  }
  return nullptr;
}

nlohmann::json Harness::tree() { return describe(stage()); }

bool Harness::writeTree(const std::string& path) {
  std::string error;
  // Checked before the stream opens, because opening empties an existing file.
  if (!RegularFile::writable(path, error)) return false;
  std::ofstream out(path);
  out << tree().dump(1) << '\n';
  return static_cast<bool>(out);
}

bool Harness::writeScreenshot(const std::string& path) {
  BitmapPtr shot = app_.screenshot();
  return shot && shot->writePng(path);
}
