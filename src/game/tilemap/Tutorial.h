#pragma once

#include <memory>

#include "platform/display/Event.h"
#include "platform/display/Geometry.h"

class GameMap;
class Node;
class TutoBubble;

// The guided first game on a tutorial board: seven steps of forced tiles,
// one touchable cell and a speech bubble in the board's coordinates; three
// steps go on by a drag-made move, three by a tap anywhere, and the last
// hands the board over to the normal rules. It hooks itself into the board's
// displayTuto and lives as long as the board.
class Tutorial {
 public:
  static constexpr int LAST_STEP = 7;

  // Installs itself as the board's displayTuto.
  static void attach(GameMap& board);
  // On a board made again with the cells and step of one under way (a
  // display rebuilt at a new size): attaches and shows that step as it
  // stood, its tiles already in place and its bubble already shown.
  static void resume(GameMap& board);

  explicit Tutorial(GameMap& board) : board_(board) {}
  ~Tutorial();
  Tutorial(const Tutorial&) = delete;
  Tutorial& operator=(const Tutorial&) = delete;

  // Shows the board's current step.
  void displayTuto();
  // The tap handler: the next step.
  void nextTuto();

  const std::shared_ptr<TutoBubble>& bubble() const { return bubble_; }
  bool listensForTap() const { return pressListener_ != 0; }
  // Stops listening and frees the bubble (the board is going away).
  void dispose();

 private:
  void show(bool again);
  void removeBubble();
  void listenForTap();
  void stopListening();

  GameMap& board_;
  std::shared_ptr<TutoBubble> bubble_;
  std::weak_ptr<Node> stageRef_;
  ListenerId pressListener_ = 0, releaseListener_ = 0;
  bool pressed_ = false;
  Point pressedAt_;
};
