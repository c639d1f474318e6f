/*
 * Moves a keyboard focus between the visible buttons, clickable nodes and registered areas of a
 * stage, and draws a ring around the current one. install() hooks the stage's events; a key goes
 * to handleKey(), which asks stops() for the current scope's targets in reading order, then moves
 * the focus or presses the target. placeRing() follows each step and runs on every frame while the
 * ring is shown, so it also repairs a focus that has vanished. All functions share one State,
 * which holds nodes weakly, so focus never keeps a closed popup alive.
 */
#include "mavik/ui/MvkFocus.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "mavik/core/MvkCore.h"
#include "mavik/core/MvkScreen.h"
#include "mavik/meta/MvkAdOverlay.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/ui/MvkPopup.h"
#include "platform/app/Script.h"
#include "platform/display/CairoPath.h"

namespace {

struct Area {
  std::weak_ptr<Node> node;
  std::shared_ptr<MvkFocusArea> area;
};

struct State {
  std::weak_ptr<Node> stage;
  ListenerId keys = 0, press = 0, wheel = 0, frame = 0;
  std::vector<Area> areas;
  std::weak_ptr<Node> focused;
  bool shown = false;
  bool activating = false;  // the pointer events of a key's press are no pointer use
  std::weak_ptr<BitmapNode> ring;
  // The last focus in each scope (a screen, a popup), so that closing a
  // popup brings the focus back to the button that opened it.
  std::vector<std::pair<std::weak_ptr<Node>, std::weak_ptr<Node>>> remembered;
};

State& state() {
  static State s;
  return s;
}

// The cast holds because install() is the only place that sets the stage. Null means nothing is
// installed or the stage is gone.
Stage* stageNow() {
  auto s = state().stage.lock();
  return s ? static_cast<Stage*>(s.get()) : nullptr;
}

// Forgets the areas of dead nodes before searching. The returned pointer is owned by the list, so
// it must not be kept beyond a change of area or the node's end.
MvkFocusArea* areaFor(const Node& node) {
  auto& areas = state().areas;
  areas.erase(
      std::remove_if(areas.begin(), areas.end(), [](const Area& a) { return a.node.expired(); }),
      areas.end());
  for (auto& a : areas)
    if (a.node.lock().get() == &node) return a.area.get();
  return nullptr;
}

// The frontmost popup that holds a veil (or an advertisement over everything).
void findModal(Node& node, Node*& top) {
  if (!node.visible) return;
  if (auto popup = dynamic_cast<MvkPopup*>(&node); popup && popup->veil() && !popup->disposed())
    top = popup;
  else if (dynamic_cast<MvkAdOverlay*>(&node))
    top = &node;
  for (auto& c : node.children()) findModal(*c, top);
}

// A modal goes before the current screen, and the screen counts only while it is on this stage.
// The stage itself is the last resort, so the result is never null.
Node* scopeOf(Stage& stage) {
  Node* top = nullptr;
  findModal(stage, top);
  if (top) return top;
  if (auto screen = MvkCore::currentScreen; screen && screen->stage() == &stage)
    return screen.get();
  return &stage;
}

// A stop ends the descent, so nothing inside a button or an area becomes a second stop. The root
// is exempt from the tests, since a scope that listens for clicks would otherwise be its own only
// stop.
void collect(Node& node, std::vector<NodePtr>& out, bool root) {
  if (!node.visible || node.alpha <= 0) return;
  if (!root) {
    if (areaFor(node)) {
      out.push_back(node.shared_from_this());
      return;
    }
    // A disabled button also returns here, so its contents are not offered in its place.
    if (auto button = dynamic_cast<MvkButton*>(&node)) {
      if (button->enabled() && button->mouseEnabled) out.push_back(node.shared_from_this());
      return;
    }
    if (node.hasListener(EventType::Click)) {
      if (node.mouseEnabled) out.push_back(node.shared_from_this());
      return;
    }
  }
  for (auto& c : node.children()) collect(*c, out, false);
}

// Reading order: rows from the top, a node joining the row whose first centre
// lies within half its height; each row from the left.
void readingOrder(std::vector<NodePtr>& nodes) {
  struct Placed {
    NodePtr node;
    Rect b;
  };
  std::vector<Placed> placed;
  for (auto& n : nodes) placed.push_back({n, n->boundsIn(nullptr)});
  auto cy = [](const Rect& r) { return r.y + r.height / 2; };
  std::stable_sort(placed.begin(), placed.end(),
                   [&](const Placed& a, const Placed& b) { return cy(a.b) < cy(b.b); });
  nodes.clear();
  size_t k = 0;
  while (k < placed.size()) {
    size_t end = k + 1;
    // The row is measured from its first node, so it cannot drift downwards. With a first centre
    // at 100, a node 20 high joins at 108 (8 is below 10) but not at 112. The minimum of 1 lets
    // nodes without height share a row.
    double rowY = cy(placed[k].b);
    while (end < placed.size() &&
           cy(placed[end].b) - rowY < std::max(1.0, placed[end].b.height / 2))
      ++end;
    std::stable_sort(placed.begin() + k, placed.begin() + end,
                     [](const Placed& a, const Placed& b) { return a.b.x < b.b.x; });
    for (size_t m = k; m < end; ++m) nodes.push_back(placed[m].node);
    k = end;
  }
}

int indexOf(const std::vector<NodePtr>& list, const NodePtr& node) {
  auto it = std::find(list.begin(), list.end(), node);
  return it == list.end() ? -1 : int(it - list.begin());
}

void setFocus(const NodePtr& node) {
  State& s = state();
  // A null node clears the focus but leaves the scopes' memory as it was.
  s.focused = node;
  Stage* stage = stageNow();
  if (!stage || !node) return;
  NodePtr where = scopeOf(*stage)->shared_from_this();
  auto& kept = s.remembered;
  kept.erase(std::remove_if(kept.begin(), kept.end(),
                            [&](auto& r) { return r.first.expired() || r.first.lock() == where; }),
             kept.end());
  // Older entries for this scope and those of dead scopes were just removed, so each living scope
  // has one entry.
  kept.push_back({where, node});
  stage->focus(*node);
}

// The stop a key lands on when none is focused: the one last focused in
// this scope, else the first area (the board), else the first stop.
NodePtr defaultStop(const std::vector<NodePtr>& list, bool backwards) {
  if (list.empty()) return nullptr;
  if (Stage* stage = stageNow()) {
    Node* where = scopeOf(*stage);
    for (auto& r : state().remembered)
      if (r.first.lock().get() == where) {
        NodePtr last = r.second.lock();
        if (indexOf(list, last) >= 0) return last;
      }
  }
  if (backwards) return list.back();
  for (auto& n : list)
    if (areaFor(*n)) return n;
  return list.front();
}

// A rounded outline, dark outside and white inside, so that it shows on
// light and dark art alike.
BitmapPtr drawRing(int w, int h, double s) {
  auto bmp = Bitmap::create(w, h);
  bmp->paint([&](cairo_t* cr) {
    double r = 14 * s, inset = 4.5 * s;
    auto rounded = [&](double x, double y, double rw, double rh) {
      roundedRectangle(cr, x, y, rw, rh, r);
    };
    // At s = 1 the path lies 4.5 pixels in, so the dark stroke of 9 covers 0 to 9 and the white
    // one of 4.5 covers 2.25 to 6.75, leaving a dark edge on both sides of the white. The first
    // stroke must preserve the path for the second.
    rounded(inset, inset, w - 2 * inset, h - 2 * inset);
    cairo_set_source_rgba(cr, 0.05, 0.05, 0.12, 0.85);
    cairo_set_line_width(cr, 9 * s);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 4.5 * s);
    cairo_stroke(cr);
  });
  return bmp;
}

void placeRing() {
  Stage* stage = stageNow();
  auto ring = state().ring.lock();
  if (!stage) return;
  // The state refers to the ring only weakly; the local pointer keeps a new one alive until it is
  // added to the stage.
  if (!ring) {
    ring = BitmapNode::create();
    ring->name = MvkFocus::RING_NAME;
    ring->mouseEnabled = false;
    state().ring = ring;
  }
  NodePtr focus = state().focused.lock();
  if (state().shown) {
    // A focus gone (a closed popup, a new screen) moves to the new scope's first stop.
    auto list = MvkFocus::stops();
    if (indexOf(list, focus) < 0) {
      focus = defaultStop(list, false);
      setFocus(focus);
    }
  }
  Rect b;
  if (state().shown && focus) {
    MvkFocusArea* area = areaFor(*focus);
    b = area ? area->ringRect() : focus->boundsIn(nullptr);
  }
  // With no stop in the scope the ring hides while shown stays true, so it returns as soon as a
  // stop appears.
  ring->visible = state().shown && b.width > 0 && b.height > 0;
  if (!ring->visible) return;
  double s = MvkCore::scale > 0 ? MvkCore::scale : 1;
  double pad = 6 * s;
  int w = int(std::ceil(b.width + 2 * pad)), h = int(std::ceil(b.height + 2 * pad));
  // This runs every frame, so the picture is redrawn only when its size changes; a mere move sets
  // x and y.
  if (!ring->bitmap || ring->bitmap->width() != w || ring->bitmap->height() != h)
    ring->bitmap = drawRing(w, h, s);
  ring->x = std::floor(b.x - pad);
  ring->y = std::floor(b.y - pad);
  // Over everything, popups added since included.
  if (ring->parent() != stage || stage->getChildIndex(ring.get()) != stage->numChildren() - 1)
    stage->addChild(ring);
}

// What a key's press dispatches to the stage is no pointer use.
struct Activating {
  Activating() { state().activating = true; }
  ~Activating() { state().activating = false; }
};

void pointerUsed() {
  if (state().activating || !state().shown) return;
  // The focus itself is kept, so the next key shows the ring on the same stop if it is still
  // there.
  state().shown = false;
  placeRing();
}

}  // namespace

void MvkFocus::install(Stage& stage) {
  // This resets the whole state, areas included, so addArea() has to come after install().
  uninstall();
  State& s = state();
  s.stage = stage.weak_from_this();
  s.keys = stage.on(EventType::KeyDown, [](Event& e) {
    if (handleKey(e.keyCode, e.shiftKey)) e.preventDefault();
  });
  s.press = stage.on(EventType::Press, [](Event&) { pointerUsed(); });
  s.wheel = stage.on(EventType::Wheel, [](Event&) { pointerUsed(); });
  s.frame = stage.on(EventType::EnterFrame, [](Event&) {
    if (state().shown) placeRing();
  });
  Script::addCommand("focused", [](const std::vector<std::string>& args, std::string& error) {
    std::string now = focusedName();
    error = "focused NAME|none, the focus being on '" + (now.empty() ? "none" : now) + "'";
    return args.size() == 1 && args[0] == (now.empty() ? "none" : now);
  });
}

void MvkFocus::uninstall() {
  State& s = state();
  if (Stage* stage = stageNow()) {
    for (ListenerId id : {s.keys, s.press, s.wheel, s.frame}) stage->off(id);
    if (auto ring = s.ring.lock()) ring->removeFromParent();
  }
  s = State{};
}

// Adding an area for a node that already has one replaces it.
void MvkFocus::addArea(const NodePtr& node, std::shared_ptr<MvkFocusArea> area) {
  if (!node) return;
  areaFor(*node);  // drops the areas of nodes gone
  auto& areas = state().areas;
  for (auto& a : areas)
    if (a.node.lock() == node) {
      a.area = std::move(area);
      return;
    }
  areas.push_back({node, std::move(area)});
}

std::vector<NodePtr> MvkFocus::stops() {
  std::vector<NodePtr> out;
  Stage* stage = stageNow();
  if (!stage) return out;
  collect(*scopeOf(*stage), out, true);
  readingOrder(out);
  return out;
}

// Returns true when the key was used, which makes the listener prevent the default action. Keys
// other than Tab, Enter, Space and the arrows are left alone.
bool MvkFocus::handleKey(int keyCode, bool shift) {
  bool tab = keyCode == KEY_TAB;
  bool press = keyCode == KEY_ENTER || keyCode == KEY_SPACE;
  int dx = keyCode == KEY_LEFT ? -1 : keyCode == KEY_RIGHT ? 1 : 0;
  int dy = keyCode == KEY_UP ? -1 : keyCode == KEY_DOWN ? 1 : 0;
  Stage* stage = stageNow();
  if (!stage || !(tab || press || dx || dy)) return false;
  State& s = state();
  auto list = stops();
  NodePtr focus = s.focused.lock();
  int at = indexOf(list, focus);
  if (!s.shown || at < 0) {
    // The key that shows the ring does nothing else.
    if (at < 0) setFocus(defaultStop(list, tab && shift));
    s.shown = true;
    placeRing();
    return true;
  }
  MvkFocusArea* area = areaFor(*focus);
  Activating activating;
  int n = int(list.size());
  // Wraps at both ends: with 5 stops, a step of -1 from 0 gives (-1 + 5) % 5 = 4. The list cannot
  // be empty here, since the focus was found in it.
  auto step = [&](int by) { setFocus(list[size_t(((at + by) % n + n) % n)]); };
  if (tab) {
    step(shift ? -1 : 1);
  } else if (dx || dy) {
    // An area handles arrows itself, so only Tab leaves it; elsewhere right and down go forward,
    // left and up back.
    if (area)
      area->onArrow(dx, dy);
    else
      step(dx + dy > 0 ? 1 : -1);
  } else if (area) {
    area->onPress();
  } else {
    stage->activate(*focus);
  }
  // A press may have opened or closed a popup, so the ring is moved to the new scope at once.
  placeRing();
  return true;
}

Node* MvkFocus::topModal() {
  Stage* stage = stageNow();
  Node* top = nullptr;
  if (stage) findModal(*stage, top);
  return top;
}

NodePtr MvkFocus::focused() { return state().focused.lock(); }

bool MvkFocus::ringShown() {
  auto ring = state().ring.lock();
  return state().shown && ring && ring->visible && ring->stage();
}

// Empty while the ring is hidden, even if a focus is remembered.
std::string MvkFocus::focusedName() {
  NodePtr focus = focused();
  if (!ringShown() || !focus) return "";
  MvkFocusArea* area = areaFor(*focus);
  return area ? area->focusName() : focus->name;
}

std::shared_ptr<BitmapNode> MvkFocus::ring() { return state().ring.lock(); }

Node* MvkFocus::scope() {
  Stage* stage = stageNow();
  return stage ? ::scopeOf(*stage) : nullptr;
}

MvkFocusArea* MvkFocus::areaOf(const Node& node) { return areaFor(node); }

// If the node is not a stop of the current scope, placeRing() replaces it with the default one.
void MvkFocus::focusOn(const NodePtr& node) {
  if (!node || !stageNow()) return;
  setFocus(node);
  state().shown = true;
  placeRing();
}

// Presses the node as a key would, without moving the focus to it first.
void MvkFocus::press(const NodePtr& node) {
  Stage* stage = stageNow();
  if (!stage || !node) return;
  Activating activating;
  if (MvkFocusArea* area = areaFor(*node))
    area->onPress();
  else
    stage->activate(*node);
  placeRing();
}
