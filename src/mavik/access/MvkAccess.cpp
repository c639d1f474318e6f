/*
 * Describes what is on screen to assistive technology and carries its requests back to the game. A
 * stage listener asks the bridge to refresh on each frame; a snapshot is a flat list of items
 * built from the focus scope and its stops, with text keys that stand for nodes. When press or
 * grabFocus receives such a key, it is turned back into a node and handed to MvkFocus. One shared
 * Source holds the stage, the bridge and the key tables, and install must run before announcements
 * or refreshes have any effect.
 */
#include "mavik/access/MvkAccess.h"

#include <unordered_map>

#include "mavik/core/MvkCore.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/ui/MvkFocus.h"
#include "mavik/ui/MvkPopup.h"
#include "platform/access/AtspiBridge.h"
#include "platform/display/Stage.h"

namespace {

// The weak pointer tells whether the node first seen at an address still lives, as a later node
// can be given the same address.
struct Known {
  std::weak_ptr<Node> node;
  unsigned long id;
};

// The objects' keys: one number for each node for as long as it lives.
class Source : public AccessSource {
 public:
  AccessSnapshot snapshot() override;
  void press(const std::string& key) override;
  bool grabFocus(const std::string& key) override;

  // Held weakly, so this source does not keep the stage alive. The bridge is a plain pointer: it
  // must outlive the installation, or uninstall must come first.
  std::weak_ptr<Node> stage;
  AtspiBridge* bridge = nullptr;
  ListenerId frame = 0;

 private:
  std::string keyOf(Node& node);
  // The node a key names, and the grid place after its '/', if any.
  NodePtr find(const std::string& key, int& column, int& row);

  // The two tables mirror each other, address to number and number to node, and keyOf adds and
  // removes entries in both. Numbers count up from 1 and are not given out again, so an old key
  // cannot name a newer node.
  std::unordered_map<const Node*, Known> known_;
  std::unordered_map<unsigned long, std::weak_ptr<Node>> byId_;
  unsigned long next_ = 1;
};

Source& theSource() {
  static Source s;
  return s;
}

// Column comes before row, as find reads them: "n5/2,1" is column 2, row 1 of the table "n5".
std::string keyOfPlace(const std::string& table, int column, int row) {
  return table + "/" + std::to_string(column) + "," + std::to_string(row);
}

// A text as read aloud: no markup, one space between words.
std::string plain(const std::string& text) {
  // A gap is only noted in space and written before the next character, so runs shrink to one and
  // the ends get none. "<b>Level</b>  &amp; more" becomes "Level & more".
  std::string out;
  bool tag = false, space = false;
  for (size_t k = 0; k < text.size(); ++k) {
    char c = text[k];
    if (c == '<') {
      tag = true;
      // A break between lines reads as a space.
      space = true;
      continue;
    }
    if (tag) {
      tag = c != '>';
      continue;
    }
    if (c == '&') {
      static const std::pair<const char*, const char*> entities[] = {
          {"&amp;", "&"},   {"&lt;", "<"},  {"&gt;", ">"},
          {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
      bool done = false;
      for (auto& [from, to] : entities)
        if (text.compare(k, std::char_traits<char>::length(from), from) == 0) {
          if (space && !out.empty()) out += ' ';
          space = false;
          out += to;
          // One less than the entity's length, because the loop's own step passes its last
          // character. An & that starts none of the listed entities is copied as it stands.
          k += std::char_traits<char>::length(from) - 1;
          done = true;
          break;
        }
      if (done) continue;
    }
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// A node counts as shown when neither it nor an ancestor is invisible or fully transparent.
bool shown(const Node& node) {
  for (const Node* n = &node; n; n = n->parent())
    if (!n->visible || n->alpha <= 0) return false;
  return true;
}

// The texts a node shows, in reading order of the tree; buttons keep theirs.
void collectTexts(const Node& node, std::vector<const Node*>& out) {
  if (!node.visible || node.alpha <= 0 || dynamic_cast<const MvkButton*>(&node)) return;
  if (auto t = node.text(); t && !plain(*t).empty()) out.push_back(&node);
  for (auto& c : node.children()) collectTexts(*c, out);
}

// Begins at the children because collectTexts turns back at a button, which would leave the list
// empty. With an up layer, its texts alone are read. Several texts are joined in tree order:
// "Play" and "3" give "Play, 3".
std::string buttonLabel(const Node& node) {
  std::vector<const Node*> texts;
  auto button = dynamic_cast<const MvkButton*>(&node);
  const Node* layer = button && button->upLayer() ? button->upLayer() : &node;
  for (auto& c : layer->children()) collectTexts(*c, texts);
  std::string out;
  for (const Node* t : texts) out += (out.empty() ? "" : ", ") + plain(*t->text());
  return out;
}

}  // namespace

// Gives a living node the same key at each call. The node must be owned by a shared_ptr: otherwise
// its weak pointer is empty, and each call would hand out a new number.
std::string Source::keyOf(Node& node) {
  auto it = known_.find(&node);
  if (it == known_.end() || it->second.node.expired()) {
    // Nodes gone free their numbers' entries; a new node at the same address is a new object.
    for (auto k = known_.begin(); k != known_.end();)
      k = k->second.node.expired() ? (byId_.erase(k->second.id), known_.erase(k)) : std::next(k);
    Known k{node.weak_from_this(), next_++};
    byId_[k.id] = k.node;
    it = known_.insert_or_assign(&node, k).first;
  }
  return "n" + std::to_string(it->second.id);
}

// "n12/3,4" gives node 12, column 3, row 4; "n12" leaves both at -1, which callers take as the
// node itself. "frame" does not begin with n and gives null, as does the key of a node that is
// gone.
NodePtr Source::find(const std::string& key, int& column, int& row) {
  column = row = -1;
  if (key.size() < 2 || key[0] != 'n') return nullptr;
  size_t slash = key.find('/');
  unsigned long id = std::strtoul(key.c_str() + 1, nullptr, 10);
  if (slash != std::string::npos) std::sscanf(key.c_str() + slash + 1, "%d,%d", &column, &row);
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second.lock();
}

// Parents are given as indexes into the list, so an item is added before its children. The frame
// is at index 0; without a stage the list is empty, and without a focus scope it holds the frame
// alone.
AccessSnapshot Source::snapshot() {
  AccessSnapshot out;
  auto root = stage.lock();
  Node* scope = MvkFocus::scope();
  if (!root) return out;
  AccessItem frame;
  frame.key = "frame";
  frame.role = AccessRole::Frame;
  frame.name = MvkAccess::title;
  frame.states = AccessState::ENABLED | AccessState::SHOWING;
  auto stageNode = static_cast<Stage*>(root.get());
  if (stageNode->active()) frame.states |= AccessState::ACTIVE;
  frame.extents = {0, 0, double(stageNode->stageWidth()), double(stageNode->stageHeight())};
  out.push_back(frame);
  if (!scope) return out;

  int parent = 0;
  if (auto popup = dynamic_cast<MvkPopup*>(scope)) {
    AccessItem dialog;
    dialog.key = keyOf(*popup);
    dialog.role = AccessRole::Dialog;
    dialog.parent = 0;
    dialog.states = AccessState::MODAL | AccessState::ENABLED | AccessState::SHOWING;
    dialog.extents = popup->popupBG() ? popup->popupBG()->boundsIn(nullptr) : Rect{};
    std::vector<const Node*> texts;
    collectTexts(*popup, texts);
    // The index is taken just before the push, so it is the dialog's own place. From then on the
    // labels and stops hang under it instead of the frame, and the name is set through the list
    // because the dialog was copied into it.
    parent = int(out.size());
    out.push_back(dialog);
    bool named = false;
    for (const Node* t : texts) {
      AccessItem label;
      label.key = keyOf(const_cast<Node&>(*t));
      label.role = AccessRole::Label;
      label.name = plain(*t->text());
      label.parent = parent;
      label.states = AccessState::ENABLED | AccessState::SHOWING;
      label.extents = t->boundsIn(nullptr);
      // The dialog is called by its first text (its title or its question).
      if (!named) out[size_t(parent)].name = label.name, named = true;
      out.push_back(label);
    }
  }

  NodePtr focused = MvkFocus::focused();
  const uint32_t stop = AccessState::FOCUSABLE | AccessState::ENABLED | AccessState::SHOWING;
  for (const NodePtr& node : MvkFocus::stops()) {
    AccessItem item;
    item.key = keyOf(*node);
    item.parent = parent;
    item.extents = node->boundsIn(nullptr);
    item.states = stop;
    MvkFocusArea* area = MvkFocus::areaOf(*node);
    // An area without rows is described as a button below, like a stop that has no area.
    if (area && area->rows() > 0) {
      item.role = AccessRole::Table;
      item.name = area->accessName();
      item.rows = area->rows();
      item.columns = area->columns();
      int fc = -1, fr = -1;
      bool hasFocus = node == focused && area->focusedPlace(fc, fr);
      int table = int(out.size());
      out.push_back(item);
      // Places the area does not have are skipped, so a cell's position cannot be worked out from
      // its order in the list; each cell carries its own row and column.
      for (int r = 0; r < item.rows; ++r)
        for (int c = 0; c < item.columns; ++c) {
          if (!area->hasPlace(c, r)) continue;
          AccessItem cell;
          cell.key = keyOfPlace(item.key, c, r);
          cell.role = AccessRole::TableCell;
          cell.name = area->placeName(c, r);
          cell.parent = table;
          cell.row = r, cell.column = c;
          cell.extents = area->placeRect(c, r);
          cell.states = stop;
          if (hasFocus && c == fc && r == fr) cell.states |= AccessState::FOCUSED;
          if (area->placeSelected(c, r)) cell.states |= AccessState::SELECTED;
          cell.pressable = true;
          out.push_back(cell);
        }
      continue;
    }
    item.role = AccessRole::PushButton;
    // The name comes from the first source that has one: the game's namer, the texts drawn on the
    // button, then the node's name.
    item.name = MvkAccess::namer ? MvkAccess::namer(*node) : "";
    if (item.name.empty()) item.name = buttonLabel(*node);
    if (item.name.empty()) item.name = node->name;
    if (node == focused) item.states |= AccessState::FOCUSED;
    if (auto button = dynamic_cast<MvkButton*>(node.get()); button && button->selected())
      item.states |= AccessState::SELECTED | AccessState::PRESSED;
    item.pressable = true;
    out.push_back(item);
  }
  return out;
}

// A key may outlive what it named, so a node that is gone, off the stage or hidden is ignored. For
// a cell the area's focus moves to that place first, so that the press acts on it.
void Source::press(const std::string& key) {
  int column, row;
  NodePtr node = find(key, column, row);
  if (!node || !node->stage() || !shown(*node)) return;
  if (column >= 0)
    if (MvkFocusArea* area = MvkFocus::areaOf(*node)) area->focusPlace(column, row);
  MvkFocus::press(node);
}

bool Source::grabFocus(const std::string& key) {
  int column, row;
  NodePtr node = find(key, column, row);
  if (!node || !node->stage() || !shown(*node)) return false;
  auto stops = MvkFocus::stops();
  // A node outside the current stops is refused, even when it is visible.
  if (std::find(stops.begin(), stops.end(), node) == stops.end()) return false;
  if (column >= 0)
    if (MvkFocusArea* area = MvkFocus::areaOf(*node)) area->focusPlace(column, row);
  MvkFocus::focusOn(node);
  return true;
}

void MvkAccess::install(Stage& stage, AtspiBridge& bridge) {
  // Installing again first removes the earlier listener, so one refresh runs per frame.
  uninstall();
  Source& s = theSource();
  s.stage = stage.weak_from_this();
  s.bridge = &bridge;
  s.frame = stage.on(EventType::EnterFrame, [](Event&) {
    if (theSource().bridge) theSource().bridge->refresh();
  });
}

void MvkAccess::uninstall() {
  Source& s = theSource();
  // The listener can only be taken off a stage that still lives. The fields are cleared either
  // way, so a second call does nothing more.
  if (auto stage = s.stage.lock()) static_cast<Stage*>(stage.get())->off(s.frame);
  s.stage.reset();
  s.bridge = nullptr;
  s.frame = 0;
}

bool MvkAccess::active() { return theSource().bridge != nullptr; }

// Without a bridge the text is dropped.
void MvkAccess::announce(const std::string& text) {
  if (AtspiBridge* bridge = theSource().bridge) bridge->announce(text);
}

AccessSnapshot MvkAccess::snapshot() {
  Source& s = theSource();
  // Lets a snapshot be taken without install: when no living stage is held, the core's is used.
  // The bridge stays unset, so active still answers false.
  if (s.stage.expired() && MvkCore::stage) s.stage = MvkCore::stage->weak_from_this();
  return s.snapshot();
}

AccessSource& MvkAccess::source() {
  Source& s = theSource();
  if (s.stage.expired() && MvkCore::stage) s.stage = MvkCore::stage->weak_from_this();
  return s;
}
