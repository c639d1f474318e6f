// The board's view: layout, the finger's drag measurement through real
// pointer events, and the animations' timings.
#include <gtest/gtest.h>

#include "game/Skin.h"
#include "game/tilemap/BoardFixture.h"
#include "mavik/fx/MvkEmitter.h"
#include "platform/tween/Tweens.h"
#include "support/Headless.h"

namespace {

// A board on a host screen in a headless app, touched through the stage.
struct ViewBoard : Headless {
  std::shared_ptr<TestHost> host = std::make_shared<TestHost>();
  std::shared_ptr<GameMap> board;
  std::vector<std::string> cues;

  explicit ViewBoard(const std::string& map, int width = 480, int height = 800)
      : Headless(width, height) {
    MvkCore::switchToScreen(host);
    board = std::make_shared<GameMap>(false, gridOf(map));
    board->hooks.playSound = [this](const std::string& c) { cues.push_back(c); };
    board->x = 100, board->y = 100;
    host->board = board;
    host->addChild(board);
    harness->wait(1);  // the start spawns grow in
    for (auto& t : board->tiles()) t->setValue(0);
    harness->wait(1);
  }
  ~ViewBoard() { board->dispose(); }

  void fill(const std::string& picture) {
    int i = 0, j = 0;
    for (char c : picture) {
      if (c == '/') {
        ++j, i = 0;
        continue;
      }
      if (auto t = board->getTile(i, j)) t->setValue(c == '.' ? 0 : c == '*' ? 10 : c - '0');
      ++i;
    }
    harness->wait(1);
  }
  Point centre(int i, int j) { return board->getTile(i, j)->localToGlobal({0, 0}); }
  void press(Point p) { stage().pointerMove(p.x, p.y), stage().pointerDown(p.x, p.y); }
  void move(Point p) { stage().pointerMove(p.x, p.y); }
  void release(Point p) { stage().pointerUp(p.x, p.y); }
  int value(int i, int j) { return board->getTile(i, j)->value(); }
  int count(const std::string& name) {
    int n = 0;
    for (auto& c : board->children()) n += c->name == name;
    return n;
  }
};

TEST(BoardLayout, RatiosPlacesAndOrder) {
  struct Case {
    std::string map;
    double ratio;
  };
  for (auto c : {Case{"1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1", 1},
                 Case{"1,1,1,1,1_1,1,1,1,1_1,1,1,1,1_1,1,1,1,1", 0.8},
                 Case{"1,1,1_1,1,1_1,1,1_1,1,1_1,1,1_1,1,1", 2.0 / 3}}) {
    ViewBoard v(c.map);
    GameMap& b = *v.board;
    EXPECT_DOUBLE_EQ(b.ratio(), c.ratio) << c.map;
    double w = b.tiles()[0]->frames()[0]->width() * c.ratio;
    EXPECT_DOUBLE_EQ(b.cellSize(), w);
    auto last = b.tiles().back();
    EXPECT_DOUBLE_EQ(last->x, last->i * (w + 2));
    EXPECT_DOUBLE_EQ(last->y, last->j * (w + 2));
    EXPECT_DOUBLE_EQ(last->scaleX, c.ratio);
    // Tiles first, in creation order, then the bright square and the big star.
    size_t n = b.tiles().size();
    EXPECT_EQ(b.getChildAt(0), b.tiles()[0]);
    EXPECT_EQ(b.getChildAt(static_cast<int>(n)), b.brightSquare());
    EXPECT_EQ(b.getChildAt(static_cast<int>(n) + 1), b.bigStar());
    EXPECT_FALSE(b.brightSquare()->visible);
  }
}

TEST(BoardDrag, RecognisedAtTheMarginInTheTilesOwnCoordinates) {
  struct Case {
    std::string map;
    double below, atLeast;  // screen pixels of finger travel
  };
  for (auto c : {Case{"1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1", 34.9, 35},
                 Case{"1,1,1,1,1,1_1,1,1,1,1,1_1,1,1,1,1,1_1,1,1,1,1,1_1,1,1,1,1,1_1,1,1,1,1,1",
                      23.2, 23.4}}) {
    ViewBoard v(c.map);
    v.fill("12");
    Point p = v.centre(0, 0);
    v.press(p);
    v.move({p.x + c.below, p.y});
    EXPECT_EQ(v.board->selectedTile(), nullptr) << c.map;
    v.move({p.x + c.atLeast, p.y});
    EXPECT_EQ(v.board->selectedTile(), nullptr);  // the move started: nothing stays selected
    EXPECT_FALSE(v.board->canClick) << c.map;
    v.harness->wait(0.35);
    EXPECT_EQ(v.value(1, 0), 3) << c.map;
    v.release({p.x + c.atLeast, p.y});
  }
}

TEST(BoardDrag, ATieIsVerticalAndAnEmptyWayIsNotTaken) {
  ViewBoard v("1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1");
  v.fill("12/3");
  Point p = v.centre(0, 0);
  v.press(p);
  v.move({p.x + 30, p.y + 30});  // equal both ways: down, onto the 3
  v.harness->wait(0.35);
  EXPECT_EQ(v.value(0, 1), 4);
  v.release({p.x + 30, p.y + 30});
  v.harness->wait(0.5);

  v.fill("2./9");
  p = v.centre(0, 0);
  v.press(p);
  v.move({p.x + 50, p.y});  // toward the empty cell: not a drag
  v.harness->wait(0.35);
  EXPECT_EQ(v.value(0, 0), 2);
  EXPECT_TRUE(v.board->canClick);
  v.move({p.x + 5, p.y + 60});  // then toward the 9: the move is made
  v.harness->wait(0.35);
  EXPECT_EQ(v.value(0, 1), 1);
  v.release({p.x + 5, p.y + 60});
}

TEST(BoardDrag, APressEndsWhereverTheFingerIsLifted) {
  ViewBoard v("1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1");
  v.fill("12");
  Point p = v.centre(0, 0);
  v.press(p);
  v.release({5, 5});  // off the board
  v.move({p.x + 80, p.y});
  EXPECT_TRUE(v.board->canClick);
  EXPECT_EQ(v.value(1, 0), 2);
  v.harness->wait(0.4);
  EXPECT_EQ(v.value(0, 0), 1);
  // Taps still select: press and release on the same tile.
  v.press(p);
  v.release(p);
  EXPECT_EQ(v.board->selectedTile(), v.board->getTile(0, 0));
}

TEST(BoardMoveView, TrailsAndWhereTheSourceGoes) {
  struct Case {
    std::string picture;
    bool trailShown;
    int sourceAfter;
  };
  for (auto c : {Case{"4*", false, 4}, Case{"*4", true, 10}, Case{"45", true, 0}}) {
    ViewBoard v("1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1");
    v.fill(c.picture);
    auto source = v.board->getTile(0, 0);
    Point home{source->x, source->y};
    Point p = v.centre(0, 0);
    v.press(p);
    v.move({p.x + 60, p.y});
    EXPECT_EQ(v.board->getChildAt(1), source) << "the source slides under every tile";
    auto trail = std::dynamic_pointer_cast<MvkEmitter>(v.board->getChildAt(0));
    ASSERT_TRUE(trail) << c.picture;
    EXPECT_EQ(trail->visible, c.trailShown) << c.picture;
    v.harness->wait(0.15);
    EXPECT_GT(source->x, home.x);  // sliding
    v.harness->wait(0.2);
    EXPECT_EQ(trail->frequency, INT_MAX);  // stopped at the slide's end
    v.harness->wait(0.3);
    EXPECT_NEAR(source->x, home.x, 1e-9) << c.picture;  // back in its own place
    EXPECT_EQ(source->value(), c.sourceAfter) << c.picture;
    v.harness->wait(0.3);
    EXPECT_EQ(v.count("trail"), 0) << "freed 0.5 s after the slide";
    v.release({p.x + 60, p.y});
  }
}

TEST(BoardExplosionView, AChainShakesOnceAStarAndTimesItsDecorations) {
  ViewBoard v("1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1");
  v.fill("**../.*../..*");
  double screenX = v.host->x;
  std::vector<double> squareStarts;
  int shakes = 0;
  bool shaking = false;
  Point p = v.centre(0, 0);
  v.press(p);
  v.move({p.x + 60, p.y});
  double start = FrameClock::main().now();
  for (int k = 0; k < 240; ++k) {  // four seconds
    auto& square = *v.board->brightSquare();
    bool wasShown = square.visible && square.alpha > 0.05;
    v.harness->frames(1);
    // A new explosion brings the faded square back at once.
    if (!wasShown && square.visible && square.alpha > 0.5)
      squareStarts.push_back(FrameClock::main().now() - start);
    bool now = v.host->scaleX != 1;
    if (now && !shaking) ++shakes;
    shaking = now;
  }
  v.release({p.x + 60, p.y});
  EXPECT_EQ(v.host->score, 30);
  EXPECT_EQ(shakes, 3);
  ASSERT_EQ(squareStarts.size(), 3u);
  EXPECT_NEAR(squareStarts[1] - squareStarts[0], 0.9, 1.0 / 60 + 1e-9);
  EXPECT_NEAR(squareStarts[2] - squareStarts[1], 0.9, 1.0 / 60 + 1e-9);
  EXPECT_DOUBLE_EQ(v.host->scaleX, 1);  // the shake restores the screen
  EXPECT_DOUBLE_EQ(v.host->x, screenX);
  EXPECT_FALSE(v.board->bigStar()->visible);
  EXPECT_EQ(v.cues, (std::vector<std::string>{"sndExplosion", "sndExplosion", "sndExplosion"}));
}

TEST(BoardExplosionView, FragmentsFlyAwayFromTheStar) {
  ViewBoard v("1,1,1_1,1,1_1,1,1");
  v.fill(".../**7/.9.");
  Point p = v.centre(0, 1);
  v.press(p);
  v.move({p.x + 60, p.y});
  v.harness->wait(0.3 + 0.2 + 2.0 / 60);
  v.release({p.x + 60, p.y});
  std::vector<std::shared_ptr<MvkEmitter>> fragments;
  for (auto& c : v.board->children())
    if (c->name == "fragments") fragments.push_back(std::dynamic_pointer_cast<MvkEmitter>(c));
  ASSERT_EQ(fragments.size(), 2u);  // the 7 to the right, the 9 below
  auto star = v.board->getTile(1, 1);
  for (auto& f : fragments) {
    bool right = f->x > star->x + 1, below = f->y > star->y + 1;
    EXPECT_NE(right, below);
    for (auto& particle : f->particles()) {
      double along = right ? particle->xVelocity : particle->yVelocity;
      double across = right ? particle->yVelocity : particle->xVelocity;
      EXPECT_GE(along, 2.8 - 1e-9);
      EXPECT_LE(along, 4 + 1e-9);
      EXPECT_LE(std::abs(across), 4 + 1e-9);
    }
  }
  EXPECT_EQ(v.value(2, 1), 0);
  EXPECT_EQ(v.value(1, 2), 0);
  EXPECT_EQ(v.host->score, 10);
}

TEST(BoardLightSweep, AntiDiagonalsFromTheBottomRight) {
  ViewBoard v("1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1");
  v.fill("1111/1111/1111/1111");
  auto corner = v.board->getTile(3, 3), first = v.board->getTile(0, 0);
  double rest = corner->y, firstRest = first->y;
  v.board->shineAllTiles();
  v.harness->wait(0.2);
  EXPECT_DOUBLE_EQ(corner->y, rest);  // its delay is 0.2 s
  v.harness->wait(0.25);
  EXPECT_LT(corner->y, rest);
  EXPECT_GT(corner->colorTransform.redOffset, 0);  // washing to white
  EXPECT_DOUBLE_EQ(first->y, firstRest);           // (0, 0) waits 0.8 s
  v.harness->wait(0.6);
  EXPECT_LT(first->y, firstRest);
  v.harness->wait(0.8);  // 1.85 s: every cell is back
  EXPECT_NEAR(first->y, firstRest, 1e-9);
  EXPECT_TRUE(first->colorTransform.isIdentity());
  EXPECT_NEAR(corner->y, rest, 1e-9);
}

TEST(BoardShuffleView, CopiesFlyThroughTheCentreAndLandWithoutGrowing) {
  ViewBoard v("1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1");
  v.fill("12/34");
  v.board->shuffleAll();
  int copies = 0;
  for (auto& c : v.board->children()) copies += c->name.rfind("dupTile_", 0) == 0;
  EXPECT_EQ(copies, 4);
  EXPECT_NE(v.board->getChildByName("dupTile_0_0"), nullptr);  // index 0 in the tile list
  v.harness->wait(1.4);
  copies = 0;
  for (auto& c : v.board->children()) copies += c->name.rfind("dupTile_", 0) == 0;
  EXPECT_EQ(copies, 0);
  int sum = 0;
  for (auto& t : v.board->tiles()) {
    sum += t->value();
    if (t->value()) {
      EXPECT_DOUBLE_EQ(t->scaleX, v.board->ratio());  // landed at rest
    }
  }
  EXPECT_EQ(sum, 10);
}

// The flying copies are pictures, not cells: they take no touch, so a
// press where one flies reaches the cell beneath it, and a cell whose value
// has landed can be played while others are still in flight.
TEST(BoardShuffleView, FlyingCopiesLetTouchesThroughToTheCells) {
  ViewBoard v("1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1");
  v.fill("1234/5678");
  v.board->shuffleAll();
  bool landedPlayed = false;
  for (int frame = 0; frame < 84; ++frame) {  // the whole flight, 1.4 s
    v.harness->frames(1);
    for (auto& c : v.board->children()) {
      if (c->name.rfind("dupTile_", 0) != 0) continue;
      Point at = c->localToGlobal({0, 0});
      Node* hit = v.stage().hitTest(at);
      for (Node* n = hit; n; n = n->parent()) ASSERT_NE(n, c.get()) << c->name;
    }
    if (landedPlayed || frame < 60) continue;
    // One second in, some values have landed and some still fly.
    for (auto& t : v.board->tiles()) {
      if (t->value() == 0 || landedPlayed) continue;
      Point p = t->localToGlobal({0, 0});
      v.press(p);
      v.release(p);
      EXPECT_EQ(v.board->selectedTile(), t);
      landedPlayed = true;
    }
  }
  EXPECT_TRUE(landedPlayed);
}

TEST(TileLooks, FramesFollowTheSkinAtEachChange) {
  Headless h;
  auto t = std::make_shared<Tile>(0, 0, 1);
  EXPECT_EQ(t->faceFrame(), 2);  // empty
  EXPECT_FALSE(t->colorLayer()->visible);
  Skin::iTile = 2;
  Skin::setINumber(3);
  t->setValue(4);
  EXPECT_EQ(t->faceFrame(), 6);
  EXPECT_EQ(t->numberLayer()->currentFrame(), 30);
  EXPECT_TRUE(t->numberLayer()->visible);
  t->setSelected(true);
  EXPECT_EQ(t->faceFrame(), 7);
  EXPECT_EQ(t->colorLayer()->bitmap, t->frames()[1]);  // the colour layer keeps style 0's frames
  t->setValue(0);
  EXPECT_EQ(t->faceFrame(), 8);
  EXPECT_FALSE(t->numberLayer()->visible);
  EXPECT_EQ(t->colorLayer()->colorTransform, ColorTransform::fromColor(Tile::EMPTY_COLOR));
  Skin::iTile = 0;
  Skin::setINumber(0);
}

TEST(TileLooks, GrowthWashAndSelectedOffsets) {
  Headless h;
  auto t = std::make_shared<Tile>(0, 0, 0.8);
  t->scaleX = t->scaleY = 0.8;
  t->setValue(10);
  EXPECT_DOUBLE_EQ(t->scaleX, 0.2);  // a quarter of its rest scale
  EXPECT_TRUE(t->starLayer()->visible);
  EXPECT_FALSE(t->numberLayer()->visible);
  h.harness->wait(0.25);
  EXPECT_NE(t->colorLayer()->colorTransform, ColorTransform::fromColor(Tile::paletteColor(10)));
  h.harness->wait(0.4);
  EXPECT_NEAR(t->scaleX, 0.8, 1e-9);  // grown in within 0.4 s + up to 0.2 s
  EXPECT_EQ(t->colorLayer()->colorTransform, ColorTransform::fromColor(Tile::paletteColor(10)));
  double starRest = t->starLayer()->y, numberRest = t->numberLayer()->y;
  t->setSelected(true);
  EXPECT_DOUBLE_EQ(t->starLayer()->y - starRest, 12);
  EXPECT_DOUBLE_EQ(t->numberLayer()->y - numberRest, 10);
  t->setValue(3);
  EXPECT_TRUE(t->selected());  // a value write keeps the flag, with the normal face
  EXPECT_EQ(t->faceFrame(), 0);
  double before = t->scaleX;
  t->setValueWOScale(7);  // no growth
  EXPECT_DOUBLE_EQ(t->scaleX, before);
}

}  // namespace
