#include "game/ArtCatalogue.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "game/Skin.h"
#include "platform/DataDir.h"

const std::vector<ArtCatalogue::Entry>& ArtCatalogue::entries() {
  static const std::vector<Entry> all = [] {
    std::string file = DataDir::path("art/catalogue.json");
    std::ifstream in(file);
    if (!in) throw std::runtime_error("Can not read the art catalogue: " + file);
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("symbols") || !doc["symbols"].is_array()) {
      throw std::runtime_error("The art catalogue is damaged: " + file);
    }
    std::vector<Entry> list;
    for (const auto& s : doc["symbols"]) {
      Entry e;
      e.name = s.value("name", "");
      e.frames = s.value("frames", 0);
      e.width = s.value("width", 0.0);
      e.height = s.value("height", 0.0);
      e.role = s.value("role", "");
      list.push_back(e);
    }
    return list;
  }();
  return all;
}

const ArtCatalogue::Entry* ArtCatalogue::find(const std::string& name) {
  for (const auto& e : entries()) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

const std::vector<ArtCatalogue::Need>& ArtCatalogue::needs() {
  static const std::vector<Need> all = [] {
    const int numberStyles = static_cast<int>(Skin::skinName.size());
    const int tileStyles = static_cast<int>(Skin::tiles.size());
    std::vector<Need> list = {
        {"TileGray", 3 * tileStyles},   // normal, selected, empty per style
        {"Numbers", 9 * numberStyles},  // values 1 to 9 per style
        {"Colors", 1},                  // one palette at least; the profile keeps flags for six
        {"BGLandscape", 1},
        {"Flag", 2},  // language + 1
        {"IconGift0", 2},
        {"IconGift1", 2},
        {"IconGift2", 2},
    };
    for (const char* button :
         {"BtnGoldXXL", "BtnBlack", "BtnBlackAlphaLarge", "BtnClose", "BtnPopupBlue",
          "BtnPopupGreen", "BtnRewarded", "BtnSound", "BtnSquareGold", "BtnSquareSilver"}) {
      list.push_back({button, 2});  // released, pressed
    }
    for (const char* single : {"StarFor10",
                               "FlatTileGray",
                               "Star",
                               "BGGameMap",
                               "GameLogo",
                               "BGPrice",
                               "Coin",
                               "FXCoin",
                               "FXStarYellow",
                               "IconTheme",
                               "IcoShuffle",
                               "HUDHome",
                               "HUDReplay",
                               "BGScore",
                               "ObjectiveBarStart",
                               "ObjectiveBarEnd",
                               "ObjectiveBarBG",
                               "ObjectiveBarFill",
                               "PopupEndGameGraph",
                               "PopupGraph",
                               "PopupSmallGraph",
                               "BGSmallMessage",
                               "BGTutoBig",
                               "BGTutoSmall",
                               "WhiteArrowTuto",
                               "ThreeDots",
                               "BlackSquare",
                               "SharedPicFromGame"}) {
      list.push_back({single, 1});
    }
    return list;
  }();
  return all;
}
