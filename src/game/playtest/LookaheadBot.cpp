#include "game/playtest/LookaheadBot.h"

#include <algorithm>

#include "game/playtest/GreedyBot.h"
#include "game/playtest/PlainBoard.h"

namespace {
// What a board offers, in points. The weights were tried on rows 0 to 3,
// 10 to 13 and 24 against each other; a star counts most.
constexpr double WIN = 1000, LOSS = -1000, STUCK = -100;
constexpr double STAR_PAIR = 10;  // any two stars side by side
constexpr double STAR = 4;        // each star
constexpr double TEN = 1;         // each pair that makes a star (three at most)
constexpr double ROOM = 0.5;      // each empty cell
constexpr double GREEDY = 0.001;  // per step of the greedy player's rank: only between equals

double offers(const BoardState& b) {
  int stars = 0, pairs = 0, tens = 0;
  for (int i = 0; i < b.width; ++i)
    for (int j = 0; j < b.height; ++j) {
      int v = b.at(i, j);
      if (v <= 0) continue;
      stars += v == 10;
      for (int w : {b.at(i + 1, j), b.at(i, j + 1)}) {
        if (v == 10 && w == 10) ++pairs;
        if (v < 10 && w > 0 && v + w == 10) ++tens;
      }
    }
  return STAR_PAIR * (pairs > 0) + STAR * stars + TEN * std::min(tens, 3) + ROOM * b.emptyCells();
}
}  // namespace

double LookaheadBot::valueAfter(const BoardState& before, const Move& first) {
  // The copy draws on from where the bot's source stands, and the bot's
  // source goes on from where the copy left it: every sample its own spawns.
  PlainBoard copy(before, random_);
  copy.play(first);
  random_ = copy.ownRandom();
  if (copy.ended()) return copy.won() ? WIN : LOSS;
  BoardState after = copy.state();
  if (!after.hasLegalMove()) return STUCK;
  return (after.score - before.score) + offers(after);
}

Move LookaheadBot::choose(const BoardState& board) {
  std::vector<Move> moves = board.legalMoves();
  if (moves.size() == 1) return moves.front();
  Move best = moves.front();
  double bestValue = 0;
  for (size_t k = 0; k < moves.size(); ++k) {
    double total = 0;
    for (int s = 0; s < SAMPLES; ++s) total += valueAfter(board, moves[k]);
    double value = total / SAMPLES + GREEDY * GreedyBot::rank(board, moves[k]);
    if (k == 0 || value > bestValue) best = moves[k], bestValue = value;
  }
  return best;
}
