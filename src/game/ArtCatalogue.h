#pragma once

#include <string>
#include <vector>

#include "mavik/utils/MvkArtClass.h"

// The art symbols the game asks for, by name, and the catalogue that comes
// with the art (data/art/catalogue.json: every symbol with its frame count
// and reference size, and why it has that size).
class ArtCatalogue {
 public:
  struct Entry {
    std::string name;
    int frames = 0;
    double width = 0, height = 0;
    std::string role;
  };

  // The catalogue as carried; throws std::runtime_error naming the file
  // when it cannot be read or is damaged.
  static const std::vector<Entry>& entries();
  // A catalogue's text: a regular file of at most MAX_BYTES listing at most
  // MAX_SYMBOLS symbols, each with a plain name, whole frames up to
  // MAX_FRAMES and a size up to MAX_SIZE points.
  static std::vector<Entry> parse(const std::string& text, const std::string& file);
  static constexpr size_t MAX_BYTES = 1u << 20;
  static constexpr size_t MAX_SYMBOLS = 1000;
  static constexpr int MAX_FRAMES = 1000;
  static constexpr double MAX_SIZE = 100000;
  static const Entry* find(const std::string& name);

  // What the code relies on: each symbol it asks for and the least number of
  // frames it needs.
  struct Need {
    std::string name;
    int frames;
  };
  static const std::vector<Need>& needs();

  static inline const MvkArtClass TileGray{"TileGray"};
  static inline const MvkArtClass Numbers{"Numbers"};
  static inline const MvkArtClass StarFor10{"StarFor10"};
  static inline const MvkArtClass FlatTileGray{"FlatTileGray"};
  static inline const MvkArtClass Star{"Star"};
  static inline const MvkArtClass Colors{"Colors"};
  static inline const MvkArtClass BGLandscape{"BGLandscape"};
  static inline const MvkArtClass BGGameMap{"BGGameMap"};
  static inline const MvkArtClass GameLogo{"GameLogo"};
  static inline const MvkArtClass BtnGoldXXL{"BtnGoldXXL"};
  static inline const MvkArtClass BtnBlack{"BtnBlack"};
  static inline const MvkArtClass BtnBlackAlphaLarge{"BtnBlackAlphaLarge"};
  static inline const MvkArtClass BtnClose{"BtnClose"};
  static inline const MvkArtClass BtnPopupBlue{"BtnPopupBlue"};
  static inline const MvkArtClass BtnPopupGreen{"BtnPopupGreen"};
  static inline const MvkArtClass BtnRewarded{"BtnRewarded"};
  static inline const MvkArtClass BtnSound{"BtnSound"};
  static inline const MvkArtClass BtnSquareGold{"BtnSquareGold"};
  static inline const MvkArtClass BtnSquareSilver{"BtnSquareSilver"};
  static inline const MvkArtClass BGPrice{"BGPrice"};
  static inline const MvkArtClass Coin{"Coin"};
  static inline const MvkArtClass FXCoin{"FXCoin"};
  static inline const MvkArtClass FXStarYellow{"FXStarYellow"};
  static inline const MvkArtClass IconTheme{"IconTheme"};
  static inline const MvkArtClass IconGift0{"IconGift0"};
  static inline const MvkArtClass IconGift1{"IconGift1"};
  static inline const MvkArtClass IconGift2{"IconGift2"};
  static inline const MvkArtClass IcoShuffle{"IcoShuffle"};
  static inline const MvkArtClass HUDHome{"HUDHome"};
  static inline const MvkArtClass HUDReplay{"HUDReplay"};
  static inline const MvkArtClass Flag{"Flag"};
  static inline const MvkArtClass BGScore{"BGScore"};
  static inline const MvkArtClass ObjectiveBarStart{"ObjectiveBarStart"};
  static inline const MvkArtClass ObjectiveBarEnd{"ObjectiveBarEnd"};
  static inline const MvkArtClass ObjectiveBarBG{"ObjectiveBarBG"};
  static inline const MvkArtClass ObjectiveBarFill{"ObjectiveBarFill"};
  static inline const MvkArtClass PopupEndGameGraph{"PopupEndGameGraph"};
  static inline const MvkArtClass PopupGraph{"PopupGraph"};
  static inline const MvkArtClass PopupSmallGraph{"PopupSmallGraph"};
  static inline const MvkArtClass BGSmallMessage{"BGSmallMessage"};
  static inline const MvkArtClass BGTutoBig{"BGTutoBig"};
  static inline const MvkArtClass BGTutoSmall{"BGTutoSmall"};
  static inline const MvkArtClass WhiteArrowTuto{"WhiteArrowTuto"};
  static inline const MvkArtClass ThreeDots{"ThreeDots"};
  static inline const MvkArtClass BlackSquare{"BlackSquare"};
  static inline const MvkArtClass SharedPicFromGame{"SharedPicFromGame"};
};
