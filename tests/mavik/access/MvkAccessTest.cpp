/*
 * Builds a small headless scene of two buttons and a grid of places, then checks what assistive
 * technology would be told about it. MvkAccess::snapshot() gives a flat list whose items point at
 * their parent by index, and each item's key can be handed back to MvkAccess::source() to press or
 * focus the thing itself. The tests follow that round trip: take a snapshot, look an item up by
 * name, act on its key, then read the effect from a new snapshot, the grid's counters or the
 * recorded clicks. Focus and naming hooks are global, so each test makes its own AccessScene,
 * which installs them and takes them away again.
 */
#include "mavik/access/MvkAccess.h"

#include <gtest/gtest.h>

#include "mavik/core/MvkCore.h"
#include "mavik/core/MvkScreen.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/ui/MvkFocus.h"
#include "mavik/ui/MvkPopup.h"
#include "support/Headless.h"
#include "support/Pictures.h"

namespace {

// A 3 × 2 grid with a hole at (1, 1), its places named by their column.
struct Grid : MvkFocusArea {
  explicit Grid(Node& node) : node(node) {}
  // Only sideways moves count, and a refused one still returns true. At (0, 1) a step right would
  // land on the hole at (1, 1), so c stays 0.
  bool onArrow(int dx, int) override {
    if (hasPlace(c + dx, r)) c += dx;
    return true;
  }
  void onPress() override { ++presses[c][r]; }
  Rect ringRect() const override { return placeRect(c, r); }
  std::string focusName() const override { return "place"; }
  int rows() const override { return 2; }
  int columns() const override { return 3; }
  std::string accessName() const override { return "Grid"; }
  bool hasPlace(int col, int row) const override {
    return col >= 0 && col < 3 && row >= 0 && row < 2 && !(col == 1 && row == 1);
  }
  std::string placeName(int col, int row) const override {
    return "p" + std::to_string(col) + std::to_string(row);
  }
  bool placeSelected(int col, int row) const override { return col == 2 && row == 0; }
  // Measured from the board's corner at the time of the call, so place (2, 1) lies 100 right of it
  // and 50 below.
  Rect placeRect(int col, int row) const override {
    Rect b = node.boundsIn(nullptr);
    return {b.x + col * 50, b.y + row * 50, 50, 50};
  }
  bool focusedPlace(int& col, int& row) const override {
    col = c, row = r;
    return true;
  }
  void focusPlace(int col, int row) override { c = col, r = row; }

  // A plain reference, so the node must outlive the grid. AccessScene keeps the board in a member
  // of its own.
  Node& node;
  int c = 0, r = 0;
  // Indexed by column first, then row: presses[2][1] belongs to the place named p21.
  int presses[3][2] = {};
};

struct AccessScene {
  AccessScene() {
    MvkFocus::install(h.stage());
    MvkAccess::title = "Game";
    // An empty answer means the game has no name for the node, and the button's label is used
    // instead.
    MvkAccess::namer = [](const Node& n) { return n.name == "btnIcon" ? "Named by the game" : ""; };
    screen = std::make_shared<MvkScreen>();
    MvkCore::switchToScreen(screen);
    icon = add(screen, "btnIcon", 40, 100);
    labelled = add(screen, "btnLabelled", 240, 100);
    labelled->addText("Go on", MvkButton::ALL, "_Heavitas", 20, 0xFFFFFF);
    board = std::make_shared<Node>();
    board->name = "board";
    board->x = 40, board->y = 300;
    // The plate gives the board its extent: 150 × 100 holds three columns and two rows of 50.
    auto plate = BitmapNode::create(picture(150, 100));
    board->addChild(plate);
    screen->addChild(board);
    grid = std::make_shared<Grid>(*board);
    MvkFocus::addArea(board, grid);
  }
  // The destructor body runs before any member is destroyed, so focus is uninstalled while the
  // stage still exists.
  ~AccessScene() {
    MvkFocus::uninstall();
    MvkAccess::namer = nullptr;
  }
  std::shared_ptr<MvkButton> add(const NodePtr& parent, const std::string& name, double x,
                                 double y) {
    auto b = MvkButton::create(picture(120, 60), picture(120, 60));
    b->name = name;
    b->x = x, b->y = y;
    // The handler keeps its own copy of the name but only a pointer to the scene, so no click may
    // arrive once the scene is gone.
    b->on(EventType::Click, [this, name](Event&) { clicks.push_back(name); });
    parent->addChild(b);
    return b;
  }
  // Returns the first match, or null. The pointer leads into the caller's snapshot and is good
  // only while that snapshot lives.
  const AccessItem* find(const AccessSnapshot& items, const std::string& name) {
    for (auto& i : items)
      if (i.name == name) return &i;
    return nullptr;
  }

  // Declared first, so the stage is ready before the constructor body uses it and goes last, after
  // the buttons and the board.
  Headless h;
  std::shared_ptr<MvkScreen> screen;
  std::shared_ptr<MvkButton> icon, labelled;
  NodePtr board;
  std::shared_ptr<Grid> grid;
  std::vector<std::string> clicks;
};

}  // namespace

TEST(MvkAccess, TheTreeIsTheFrameThenEveryFocusStopNamedAndPlaced) {
  AccessScene s;
  AccessSnapshot items = MvkAccess::snapshot();
  ASSERT_GE(items.size(), 1u);
  EXPECT_EQ(items[0].role, AccessRole::Frame);
  EXPECT_EQ(items[0].name, "Game");
  EXPECT_EQ(items[0].parent, -1);
  // The game's name, else the button's own label.
  const AccessItem* icon = s.find(items, "Named by the game");
  const AccessItem* labelled = s.find(items, "Go on");
  ASSERT_TRUE(icon && labelled);
  for (const AccessItem* b : {icon, labelled}) {
    EXPECT_EQ(b->role, AccessRole::PushButton);
    EXPECT_EQ(b->parent, 0);
    EXPECT_TRUE(b->pressable);
    EXPECT_EQ(b->states & AccessState::FOCUSED, 0u);
    EXPECT_TRUE(b->states & AccessState::FOCUSABLE);
  }
  Rect placed = labelled->extents, node = s.labelled->boundsIn(nullptr);
  EXPECT_DOUBLE_EQ(placed.x, node.x);
  EXPECT_DOUBLE_EQ(placed.width, node.width);

  // The grid: a table of its places, the hole left out, each with its row and column.
  const AccessItem* table = s.find(items, "Grid");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->role, AccessRole::Table);
  EXPECT_EQ(table->rows, 2);
  EXPECT_EQ(table->columns, 3);
  // Parents are indices into the same snapshot, so the table's own index comes from its distance
  // to the first item.
  int tableIndex = int(table - items.data());
  std::vector<std::string> cells;
  for (auto& i : items)
    if (i.parent == tableIndex) {
      EXPECT_EQ(i.role, AccessRole::TableCell);
      EXPECT_EQ(i.name, "p" + std::to_string(i.column) + std::to_string(i.row));
      EXPECT_EQ(bool(i.states & AccessState::SELECTED), i.column == 2 && i.row == 0) << i.name;
      cells.push_back(i.name);
    }
  // Places come row by row, the columns running within each row; p11 is missing because hasPlace
  // refuses it.
  EXPECT_EQ(cells, (std::vector<std::string>{"p00", "p10", "p20", "p01", "p21"}));
  // Keys stay the same object's from one snapshot to the next.
  AccessSnapshot again = MvkAccess::snapshot();
  // Must stop the test on a mismatch, since the loop below indexes both snapshots by the same k.
  ASSERT_EQ(again.size(), items.size());
  for (size_t k = 0; k < items.size(); ++k) EXPECT_EQ(again[k].key, items[k].key);
}

TEST(MvkAccess, TheFocusAndThePressesAreTheKeyboardsOwn) {
  AccessScene s;
  // Takes a new snapshot on every call and collects all focused items, so a second focused item
  // would fail the comparisons too.
  auto focusedNames = [&] {
    std::vector<std::string> out;
    for (auto& i : MvkAccess::snapshot())
      if (i.states & AccessState::FOCUSED) out.push_back(i.name);
    return out;
  };
  EXPECT_TRUE(focusedNames().empty());
  s.h.harness->key(KEY_TAB);  // the board takes the first key: its focused place
  EXPECT_EQ(focusedNames(), (std::vector<std::string>{"p00"}));
  s.h.harness->key(KEY_RIGHT);
  EXPECT_EQ(focusedNames(), (std::vector<std::string>{"p10"}));
  s.h.harness->key(KEY_TAB);
  EXPECT_EQ(focusedNames(), (std::vector<std::string>{"Named by the game"}));

  // A screen reader's press is a tap, its focus the keyboard's.
  AccessSnapshot items = MvkAccess::snapshot();
  AccessSource& source = MvkAccess::source();
  source.press(s.find(items, "Go on")->key);
  EXPECT_EQ(s.clicks, (std::vector<std::string>{"btnLabelled"}));
  // The arrow key left the grid at (1, 0), and onPress counts at the current place. A count at
  // [2][1] therefore shows that focusPlace(2, 1) came before the press.
  source.press(s.find(items, "p21")->key);
  EXPECT_EQ(s.grid->presses[2][1], 1);
  EXPECT_TRUE(source.grabFocus(s.find(items, "Go on")->key));
  EXPECT_EQ(focusedNames(), (std::vector<std::string>{"Go on"}));
  EXPECT_EQ(MvkFocus::focusedName(), "btnLabelled");
  // A button no longer shown is pressed by nobody.
  s.labelled->visible = false;
  // The key comes from the snapshot taken while the button was visible, so an old key has to be
  // checked against the present state.
  source.press(s.find(items, "Go on")->key);
  EXPECT_FALSE(source.grabFocus(s.find(items, "Go on")->key));
  EXPECT_EQ(s.clicks.size(), 1u);
}

TEST(MvkAccess, APopupIsADialogOfItsTextsAndButtons) {
  AccessScene s;
  auto popup = MvkPopup::create(picture(300, 200), 40, -1, -1, true, 0xCC000000);
  s.screen->addChild(popup);
  popup->addText(MvkPopup::CONTENT_TEXT, "Leave <b>the</b>\ngame?", "_Heavitas", 20, 300, 60,
                 0xFFFFFF, 0, 0, "middle", "center", true, true);
  auto yes = MvkButton::create(picture(100, 50), picture(100, 50));
  yes->addText("Yes", MvkButton::ALL, "_Heavitas", 20, 0xFFFFFF);
  popup->addButton(
      yes, [] {}, MvkPopup::BOTTOM_RIGHT);
  AccessSnapshot items = MvkAccess::snapshot();
  // The buttons and the grid behind the popup are left out while it is open. The checks below
  // index up to 3, hence the assertion.
  ASSERT_EQ(items.size(), 4u);  // the frame, the dialog, its text, its button
  EXPECT_EQ(items[1].role, AccessRole::Dialog);
  EXPECT_TRUE(items[1].states & AccessState::MODAL);
  // The line feed in the text becomes a space in the name.
  EXPECT_EQ(items[1].name, "Leave the game?");  // called by its first text, without markup
  EXPECT_EQ(items[2].role, AccessRole::Label);
  EXPECT_EQ(items[2].name, "Leave the game?");
  EXPECT_EQ(items[3].name, "Yes");
  EXPECT_EQ(items[2].parent, 1);
  EXPECT_EQ(items[3].parent, 1);
  // Gone, the screen's stops are back.
  popup->dispose();
  // The snapshot is a temporary, so the pointer found in it is only tested for null and not kept.
  EXPECT_TRUE(s.find(MvkAccess::snapshot(), "Grid"));
}
