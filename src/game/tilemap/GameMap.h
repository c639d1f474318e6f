#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/tilemap/BoardRules.h"
#include "game/tilemap/Tile.h"
#include "mavik/core/MvkSprite.h"
#include "mavik/interfaces/IDisposable.h"
#include "platform/display/Node.h"

class BoardHost;
class MissionVO;

// The board on screen: the rules of play (BoardRules) on cells shown as
// tiles, the layout of those tiles, the touches that make moves and every
// animation that goes with a rule step. The rule steps run on the frame
// clock at the animations' documented ends, so they hold with or without
// the board view.
class GameMap : public Node, public IDisposable, public BoardRules {
 public:
  // The tutorial's grid with launchTuto, else the level's; a replayed
  // tutorial has no level.
  GameMap(bool launchTuto, const MissionVO* mission);
  explicit GameMap(bool launchTuto = false, Grid levelGrid = {});
  ~GameMap() override;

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
  const std::shared_ptr<MvkSprite>& brightSquare() const { return brightSquare_; }
  const std::shared_ptr<MvkSprite>& bigStar() const { return bigStar_; }

  // Touches, as the board view reports them.
  void pressTile(const std::shared_ptr<Tile>& tile, Point at = {});
  void dragTile(const std::shared_ptr<Tile>& neighbour);  // the pressed tile dragged toward it
  void releaseTile(const std::shared_ptr<Tile>& tile);
  std::shared_ptr<Tile> pressedTile() const { return tileOf(pressedCell()); }
  Point pressPoint() const { return pressPoint_; }
  std::shared_ptr<Tile> selectedTile() const { return tileOf(selectedCell()); }

  void update() {}
  // Cancels every rule step still waiting; the board is not used again.
  void dispose() override;

  std::string typeName() const override { return "GameMap"; }

 protected:
  void onAddedToStage() override;

  // The rules' steps, shown.
  Cell& makeCell(int i, int j) override;
  BoardHost* host() const override;
  std::weak_ptr<const void> stepGuard() const override { return weak_from_this(); }
  void playSound(const std::string& cue) override;
  void showMove(Cell& source, Cell& destination) override;
  void resetCell(Cell& cell, int value, int look) override;
  void showExplosion(Cell& star) override { playExplosion(*tileOf(&star)); }
  void showFragments(Cell& neighbour, Cell& star) override {
    burstFragments(*tileOf(&neighbour), *tileOf(&star));
  }
  void prepareShuffle() override { shuffleCentre_ = shuffleCentre(); }
  void showShuffleFlight(size_t index, Cell& from, Cell& to, int value, double delay) override;
  void showLanding(Cell& target) override;

 private:
  std::shared_ptr<Tile> tileOf(const Cell* cell) const {
    return cell ? tiles_[static_cast<size_t>(cell->index)] : nullptr;
  }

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
  // Steps of the view alone (effects that end, trails that fade).
  void later(double delay, std::function<void()> step);

  std::vector<std::shared_ptr<Tile>> tiles_;
  std::unordered_map<std::string, std::shared_ptr<Tile>> byName_;
  Point pressPoint_;
  Point shuffleCentre_;
  bool focusStop_ = false;  // registered with the keyboard's focus
  bool disposed_ = false;

  std::shared_ptr<MvkSprite> brightSquare_, bigStar_;
  std::unordered_map<const Cell*, std::shared_ptr<Tile>> copies_;  // shuffled copies, by target
  Point screenStart_;
  bool tracking_ = false;  // the finger of a press is watched for a drag
  ListenerId moveListener_ = 0, releaseListener_ = 0;
  std::weak_ptr<Node> stageRef_;
};
