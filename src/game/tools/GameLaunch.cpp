/*
 * Starts a numbered level or the tutorial through the screens' openGame, and registers two script
 * commands that set up a game in play. Both commands look up the current screen when they run, so
 * a GameScreen must be open by then. If it is not, or the arguments do not fit, they return false
 * with their usage text as the error.
 */
#include "game/tools/GameLaunch.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/Registry.h"
#include "game/meta/MissionVO.h"
#include "game/screens/GameScreen.h"
#include "game/screens/Screens.h"
#include "game/tilemap/GameMap.h"
#include "mavik/core/MvkCore.h"
#include "mavik/utils/MvkU.h"
#include "platform/app/Script.h"

namespace GameLaunch {

void openLevel(int n) { Screens::openGame(false, n, MissionVO::forLevel(*Registry::csvLevels, n)); }

void openTutorial() { Screens::openGame(true, 0, MissionVO::forLevel(*Registry::csvLevels, 0)); }

void addScriptFixtures() {
  Script::addFixture("setboard", [](const std::vector<std::string>& args, std::string& error) {
    error = "setboard V,V,..._V,V,... (a value 0 to 10 for each place of the board)";
    auto game = std::dynamic_pointer_cast<GameScreen>(MvkCore::currentScreen);
    if (args.size() != 1 || !game || !game->gameMap()) return false;
    GameMap& board = *game->gameMap();
    // The whole map is checked before the first cell is written, so a refused map leaves the board
    // as it was. values[i][j] belongs to column i, row j.
    MvkGrid values = MvkU::stringToDoubleArray(args[0]);
    if (int(values.size()) != board.GRID_WIDTH) return false;
    for (int i = 0; i < board.GRID_WIDTH; ++i) {
      if (int(values[i].size()) != board.GRID_HEIGHT) return false;
      for (int j = 0; j < board.GRID_HEIGHT; ++j) {
        int v = MvkU::cellInt(values[i][j], -1);
        if (v < 0 || v > 10) return false;
      }
    }
    for (int i = 0; i < board.GRID_WIDTH; ++i)
      for (int j = 0; j < board.GRID_HEIGHT; ++j)
        if (auto cell = board.getTile(i, j)) {
          int v = MvkU::cellInt(values[i][j]);
          // setValueWOScale ignores 0, so emptying a cell has to go through setValue. Values 1 to
          // 10 land without the growth animation.
          if (v == 0)
            cell->setValue(0);
          else
            cell->setValueWOScale(v);
        }
    return true;
  });
  Script::addFixture("setscore", [](const std::vector<std::string>& args, std::string& error) {
    error = "setscore N";
    auto game = std::dynamic_pointer_cast<GameScreen>(MvkCore::currentScreen);
    if (args.size() != 1 || !game) return false;
    auto n = MvkU::readNumber(args[0]);
    if (!n || *n < 0) return false;
    game->setCurrentScore(std::min(MvkU::truncToInt(*n), Player::MAX_SCORE));
    return true;
  });
}

}  // namespace GameLaunch
