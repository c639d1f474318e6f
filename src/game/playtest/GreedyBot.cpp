/*
 * Ranks each legal move by its two tiles and keeps the first of the highest rank.
 */
#include "game/playtest/GreedyBot.h"

int GreedyBot::rank(const BoardState& board, const Move& move) {
  int a = board.at(move.i, move.j), b = board.at(move.toI, move.toJ);
  if (a == 10 && b == 10) return 300;
  if (a + b == 10) return 200;
  // 7 + 8 ranks 105, 4 + 5 ranks 109.
  return 100 + (a + b > 10 ? a + b - 10 : a + b);
}

Move GreedyBot::choose(const BoardState& board) {
  Move best;
  int bestRank = -1;
  for (const Move& m : board.legalMoves()) {
    int r = rank(board, m);
    if (r > bestRank) best = m, bestRank = r;
  }
  return best;
}
