/*
 * Loads the list of art symbols from JSON, checking every field it keeps, and states which symbols
 * and frame counts the game requires. entries() reads the file on first use and hands its text to
 * parse(), which either returns a complete list or throws at the first bad value. find() searches
 * that list, while needs() is built apart from it and compares nothing itself.
 */
#include "game/ArtCatalogue.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "game/Skin.h"
#include "platform/DataDir.h"
#include "platform/files/RegularFile.h"

std::vector<ArtCatalogue::Entry> ArtCatalogue::parse(const std::string& text,
                                                     const std::string& file) {
  // Every call throws, so the code after a failed check can take the checked condition as met.
  auto damaged = [&](const std::string& what) {
    throw std::runtime_error(excerpt(file, 200) + ": the art catalogue is damaged: " + what);
  };
  // With exceptions turned off the parser returns a discarded value for bad input, which lets the
  // error below name the file.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) damaged("it is not JSON");
  if (!doc.is_object() || !doc.contains("symbols") || !doc["symbols"].is_array())
    damaged("it has no list \"symbols\"");
  const auto& symbols = doc["symbols"];
  if (symbols.size() > MAX_SYMBOLS)
    damaged("it lists more than " + std::to_string(MAX_SYMBOLS) + " symbols");
  std::vector<Entry> list;
  for (size_t k = 0; k < symbols.size(); ++k) {
    const auto& s = symbols[k];
    std::string where = "symbol " + std::to_string(k + 1);
    if (!s.is_object()) damaged(where + " is not an object");
    // Only a missing optional key gives an empty text. A key that is present must be a string of
    // at most 1000 bytes, optional or not.
    auto text = [&](const char* key, bool required) {
      auto it = s.find(key);
      if (it == s.end() && !required) return std::string();
      if (it == s.end() || !it->is_string() || it->get_ref<const std::string&>().size() > 1000)
        damaged(where + ": \"" + key + "\" is not a text");
      return it->get<std::string>();
    };
    // A missing key counts as 0. A value that is not a number becomes NAN, which fails both
    // comparisons, so the negated test rejects it along with values out of range.
    auto number = [&](const char* key, double lo, double hi) {
      auto it = s.find(key);
      if (it == s.end()) return 0.0;
      double v = it->is_number() ? it->get<double>() : NAN;
      if (!(v >= lo && v <= hi))
        damaged(where + ": \"" + key + "\" is not a number from " + std::to_string(int(lo)) +
                " to " + std::to_string(int(hi)));
      return v;
    };
    Entry e;
    // The name is read first so that messages about the later fields can quote it beside the
    // symbol's position.
    e.name = text("name", true);
    where += " (" + excerpt(e.name) + ")";
    // Slashes, backslashes and dots are refused, so neither "a/b" nor "Star.svg" passes as a name.
    bool plain = !e.name.empty() && e.name.find_first_of("/\\.") == std::string::npos;
    if (!plain) damaged(where + ": the name is no symbol name");
    // The range is checked before the cast, so the value fits an int. The cast drops any fraction:
    // 2.5 becomes 2, differs from the second reading and is refused.
    e.frames = static_cast<int>(number("frames", 0, MAX_FRAMES));
    if (e.frames != number("frames", 0, MAX_FRAMES)) damaged(where + ": \"frames\" is not whole");
    e.width = number("width", 0, MAX_SIZE);
    e.height = number("height", 0, MAX_SIZE);
    e.role = text("role", false);
    list.push_back(e);
  }
  return list;
}

const std::vector<ArtCatalogue::Entry>& ArtCatalogue::entries() {
  // The list is filled once, by the first caller. If reading or parsing throws, the static stays
  // uninitialised and the next call tries again.
  static const std::vector<Entry> all = [] {
    std::string file = DataDir::path("art/catalogue.json"), text, error;
    if (!RegularFile::read(file, MAX_BYTES, text, error))
      throw std::runtime_error(excerpt(file, 200) + ": the art catalogue " + error);
    return parse(text, file);
  }();
  return all;
}

// A linear search that returns the first match if a name is listed twice, and null if it is
// absent. The pointer leads into the static list, which never changes once built, so callers may
// keep it.
const ArtCatalogue::Entry* ArtCatalogue::find(const std::string& name) {
  for (const auto& e : entries()) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

const std::vector<ArtCatalogue::Need>& ArtCatalogue::needs() {
  // The style counts are taken from Skin at the first call and then fixed, so Skin's lists must be
  // filled by then. With 4 tile styles, for instance, TileGray needs 12 frames.
  static const std::vector<Need> all = [] {
    const int numberStyles = static_cast<int>(Skin::skinName.size());
    const int tileStyles = static_cast<int>(Skin::tiles.size());
    std::vector<Need> list = {
        {"TileGray", 3 * tileStyles},   // normal, selected, empty per style
        {"Numbers", 9 * numberStyles},  // values 1 to 9 per style
        {"Colors", 1},                  // one palette at least; the profile keeps flags for six
        {"BGLandscape", 1},
        {"Flag", 12},  // language + 1
        {"IconGift0", 2},
        {"IconGift1", 2},
        {"IconGift2", 2},
    };
    // Buttons need a frame for each of their two states; the symbols in the next list need just
    // one.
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
