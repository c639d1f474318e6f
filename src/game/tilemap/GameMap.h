#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/tilemap/BoardHooks.h"
#include "game/tilemap/Tile.h"
#include "mavik/core/MvkSprite.h"
#include "mavik/interfaces/IDisposable.h"
#include "platform/display/Node.h"

class BoardHost;
class MissionVO;

// The board: its cells, and the rules of play on them — selection and
// moves, merges and score, spawns, explosions and their chains, the
// shuffle and the end check. Rule steps that follow an animation run on
// the frame clock at the animation's documented end, so they hold with or
// without the board view.
class GameMap : public Node, public IDisposable {
 public:
  // Cell codes indexed [column][row]: 0 a hole, 1 an empty cell, 2 a star,
  // 3 and above that value. A column shorter than the others ends in holes.
  using Grid = std::vector<std::vector<int>>;
  static Grid tutorialGrid();  // 4 × 4, every cell empty

  // Seconds from the start of each step to the rule that follows it.
  static constexpr double MOVE_TIME = 0.3;               // a move's slide
  static constexpr double EXPLOSION_REACH_TIME = 0.2;    // the neighbourhood is resolved
  static constexpr double EXPLOSION_TIME = 0.9;          // the next star of a chain
  static constexpr double DEADLOCK_MESSAGE_TIME = 1.5;   // the message, then the shuffle
  static constexpr double SHUFFLE_FIRST_LANDING = 0.85;  // landings spread over 0.5 s after it
  static constexpr double SHUFFLE_LANDING_SPREAD = 0.5;
  static constexpr double SHUFFLE_BUTTON_TIME = 1.4;
  static constexpr int SHUFFLE_ATTEMPTS = 100;

  // The tutorial's grid with launchTuto, else the level's; a replayed
  // tutorial has no level.
  GameMap(bool launchTuto, const MissionVO* mission);
  explicit GameMap(bool launchTuto = false, Grid levelGrid = {});
  ~GameMap() override;

  int GRID_WIDTH = 4, GRID_HEIGHT = 4;
  bool canClick = true;
  bool isTuto;
  int tutoStep = 1;
  // Set by the game screen while its game is over: nothing but a rewarded
  // continue changes the board then, so a shuffle that comes due (the
  // deadlock's, one waiting for the board to be idle) does not run.
  bool gameEnded = false;
  BoardHooks hooks;

  const Grid& grid() const { return grid_; }
  // Every cell, column by column from column 0, each column from row 0 down.
  const std::vector<std::shared_ptr<Tile>>& tiles() const { return tiles_; }
  std::shared_ptr<Tile> getTileByName(const std::string& cellName) const;
  std::shared_ptr<Tile> getTile(int i, int j) const;  // null outside the grid or on a hole
  double ratio() const;                               // the cells' rest scale
  double ratioH() const { return 4.0 / GRID_WIDTH; }
  double ratioV() const { return 4.0 / GRID_HEIGHT; }
  // The displayed width of a cell, and where cell (i, j) has its centre;
  // the board's origin is the centre of cell (0, 0).
  double cellSize() const;
  Point cellPosition(int i, int j) const;
  // The drag margin, in the pressed tile's own coordinates.
  static double MOVE_MARGING();

  // Off: no child node of the board takes touches. On: every cell takes them again.
  void setChildrenTouchable(bool on);

  // The light sweep at the end of a game.
  void shineAllTiles();
  // Ends a press that no cell took (lifted over a hole, a gap, an empty cell or off the board).
  void cancelPress() { pressed_ = nullptr; }
  const std::shared_ptr<MvkSprite>& brightSquare() const { return brightSquare_; }
  const std::shared_ptr<MvkSprite>& bigStar() const { return bigStar_; }

  // Touches, as the board view reports them.
  void pressTile(const std::shared_ptr<Tile>& tile, Point at = {});
  void dragTile(const std::shared_ptr<Tile>& neighbour);  // the pressed tile dragged toward it
  void releaseTile(const std::shared_ptr<Tile>& tile);
  std::shared_ptr<Tile> pressedTile() const { return pressed_; }
  Point pressPoint() const { return pressPoint_; }
  std::shared_ptr<Tile> selectedTile() const { return selected_; }

  // With a column: forces that cell's value (the tutorial); a shuffled value
  // still flying to that cell lands in the nearest free cell instead. Without:
  // spawns one tile.
  void addTile(int i = -1, int j = -1, int forcedValue = -1, bool lastTile = false);
  // Waits for the board to be idle when a move, a chain or a shuffle is under way.
  void shuffleAll();
  bool checkEndGame();  // true when it ended the game
  void endGame();
  void displayTuto();

  // No move sliding, no chain exploding, no shuffled value still flying.
  bool isIdle() const { return slidingMoves_ == 0 && !exploding_ && flyingValues_ == 0; }
  // The value a cell holds, or will hold when its shuffled copy lands.
  int heldValue(const Tile& tile) const;

  // Before the board is attached: these values ([column][row]; holes and
  // cells past the grid ignored) and this selection instead of the first
  // tiles (the board made again for a display of a new size).
  void restoreCells(const Grid& values, int selectedI, int selectedJ);

  void update() {}
  // Cancels every rule step still waiting; the board is not used again.
  void dispose() override;

  std::string typeName() const override { return "GameMap"; }

 protected:
  void onAddedToStage() override;

 private:
  void makeMove(const std::shared_ptr<Tile>& source, const std::shared_ptr<Tile>& destination);
  void resolveMove(const std::shared_ptr<Tile>& source, const std::shared_ptr<Tile>& destination);
  void explodeTiles(const std::shared_ptr<Tile>& star);
  void removeTilesFromExplosion(const std::shared_ptr<Tile>& star);
  void afterExplosion();
  void spawnTile(bool lastTile);
  bool hasQualifyingNeighbour(const Tile& tile, bool lastTile) const;
  bool starPairTest() const;
  void displayMsgAndShuffle();
  void runShuffle();
  std::vector<std::shared_ptr<Tile>> drawArrangement(size_t count);
  void landShuffled(const std::shared_ptr<Tile>& target, int value);
  void runPendingShuffles();
  void clearSelection();

  // The view: layout, touches and the animations that go with the rules.
  void buildView();
  void listenToTouches();
  void onFingerMove(Point stagePoint);
  void animateMove(const std::shared_ptr<Tile>& source, const std::shared_ptr<Tile>& destination);
  void playExplosion(const Tile& star);
  void burstFragments(const Tile& neighbour, const Tile& star);
  std::shared_ptr<class MvkEmitter> burst(const BitmapPtr& image, Point at,
                                          const struct ParticleProperties& p);
  void flyCopy(size_t index, const std::shared_ptr<Tile>& from, const std::shared_ptr<Tile>& to,
               int value, double delay, Point centre);
  Point shuffleCentre() const;

  bool owns(const std::shared_ptr<Tile>& tile) const;
  void later(double delay, std::function<void()> step);
  BoardHost* host() const;
  void addScore(int points);
  void playSound(const std::string& cue);

  Grid grid_;
  std::vector<std::shared_ptr<Tile>> tiles_;
  std::unordered_map<std::string, std::shared_ptr<Tile>> byName_;

  std::shared_ptr<Tile> pressed_;
  Point pressPoint_;
  std::shared_ptr<Tile> selected_;

  std::deque<std::shared_ptr<Tile>> explosionQueue_;
  std::unordered_map<const Tile*, int> landing_;  // shuffled values still flying, by target
  int slidingMoves_ = 0;
  bool exploding_ = false;
  int flyingValues_ = 0;
  int pendingShuffles_ = 0;
  bool started_ = false;
  bool focusStop_ = false;  // registered with the keyboard's focus
  bool disposed_ = false;

  std::shared_ptr<MvkSprite> brightSquare_, bigStar_;
  std::unordered_map<const Tile*, std::shared_ptr<Tile>> copies_;  // shuffled copies, by target
  Point screenStart_;
  bool tracking_ = false;  // the finger of a press is watched for a drag
  ListenerId moveListener_ = 0, releaseListener_ = 0;
  std::weak_ptr<Node> stageRef_;
};
