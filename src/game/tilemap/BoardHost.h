#pragma once

// What the board needs of the screen it plays on (the game screen): the
// score it adds to, the objective it checks, the end of the game and the
// shuffle button it enables again. The board finds its host as the current
// screen, so a board on a screen that is not current acts on nothing.
class BoardHost {
 public:
  virtual ~BoardHost() = default;

  virtual int currentScore() const = 0;
  virtual void setCurrentScore(int score) = 0;
  virtual int scoreObjective() const = 0;
  virtual void endGame() = 0;
  virtual void enableShuffleButton() = 0;
};
