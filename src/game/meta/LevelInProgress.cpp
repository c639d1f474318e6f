/*
 * Copies a level in progress into the profile's fields and back. A present currentGrid marks that
 * a level is kept: keep() sets it, clear() empties it and read() looks at it first. On the way
 * back fault() checks the fields against the level's map while filling the result, and read()
 * hands that result out only if no fault was found.
 */
#include "game/meta/LevelInProgress.h"

#include <algorithm>

#include "game/meta/MissionVO.h"
#include "game/meta/Player.h"
#include "platform/files/RegularFile.h"
#include "platform/random/Random.h"

void LevelInProgress::keep(Player& player) const {
  MvkList grid;
  for (const auto& column : values) grid.push_back(MvkValue(column));
  player.currentGrid = std::move(grid);
  player.currentLevel = level;
  player.currentScore = score;
  player.currentMoves = moves;
  player.currentRewarded = rewarded;
  player.currentRandom = random;
}

void LevelInProgress::clear(Player& player) {
  player.currentGrid = std::nullopt;
  // Below the lowest level, so fault() would refuse it even if a grid were present.
  player.currentLevel = -1;
  player.currentScore = 0;
  player.currentMoves = 0;
  player.currentRewarded = false;
  player.currentRandom = std::nullopt;
}

namespace {

// Why the kept level can not be played, or empty when it can.
std::string fault(const Player& p, const MvkCSV& levels, LevelInProgress& out) {
  if (p.currentLevel < 0 || p.currentLevel > Player::MAX_LEVEL) return "no level";
  if (p.currentScore < 0 || p.currentMoves < 0) return "a negative count";
  // The state is tried on a temporary Random, and only its acceptance matters here.
  if (!p.currentRandom || !Random().setState(*p.currentRandom)) return "no random state";
  MissionVO mission = MissionVO::forLevel(levels, p.currentLevel);
  auto codes = mission.grid();
  int W = static_cast<int>(codes.size()), H = 0;
  // The tallest column sets the height; cells that a shorter column lacks count as holes below.
  for (const auto& column : codes) H = std::max(H, static_cast<int>(column.size()));
  // Relies on read() having returned already when there is no grid.
  const MvkList& grid = *p.currentGrid;
  if (static_cast<int>(grid.size()) != W) return "a board of another width";
  int empty = 0;
  for (int i = 0; i < W; ++i) {
    const MvkValue& column = grid[size_t(i)];
    if (!column.is_array() || static_cast<int>(column.size()) != H)
      return "a board of another height";
    std::vector<int> kept;
    for (int j = 0; j < H; ++j) {
      const MvkValue& v = column[size_t(j)];
      // The type is tested before the number is read, and the range is tested at 64 bits: narrowed
      // to int first, 4294967297 could pass as 1.
      if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 10)
        return "a cell no tile can hold";
      int value = static_cast<int>(v.get<int64_t>());
      bool hole =
          j >= static_cast<int>(codes[size_t(i)].size()) || codes[size_t(i)][size_t(j)] <= 0;
      if (hole && value != 0) return "a tile on a hole";
      // Holes also hold 0, so only empty playable cells are counted; otherwise a full board with
      // holes would look playable.
      if (!hole && value == 0) ++empty;
      kept.push_back(value);
    }
    // Columns are stored before the later checks, so after a fault the result is half filled and
    // read() drops it.
    out.values.push_back(std::move(kept));
  }
  // A full board, or the objective reached, would have ended the level.
  if (empty == 0) return "a full board";
  if (p.currentScore >= MissionVO::objective(&mission, W, H)) return "the objective reached";
  out.level = p.currentLevel;
  out.score = p.currentScore;
  out.moves = p.currentMoves;
  out.rewarded = p.currentRewarded;
  out.random = *p.currentRandom;
  return "";
}

}  // namespace

std::optional<LevelInProgress> LevelInProgress::read(Player& player, const MvkCSV& levels) {
  if (!player.currentGrid) return std::nullopt;
  LevelInProgress level;
  std::string why = fault(player, levels, level);
  if (why.empty()) return level;
  // Kept as it was, for whoever looks into the save; never read again.
  player.setAsideGame =
      MvkList{MvkValue(*player.currentGrid),
              MvkValue(player.currentLevel),
              MvkValue(player.currentScore),
              MvkValue(player.currentMoves),
              MvkValue(player.currentRewarded),
              player.currentRandom ? MvkValue(*player.currentRandom) : MvkValue(nullptr)};
  // Must follow the copy into setAsideGame, because it resets the very fields copied there.
  clear(player);
  errorLine("the level in progress in the save could not be resumed (" + why +
            "): set aside, the level starts afresh");
  return std::nullopt;
}
