#pragma once

#include <memory>
#include <string>

#include "mavik/utils/MvkArtClass.h"

class MvkButton;

// The buttons of the game's popups: frame 1 released, frame 2 pressed.
namespace PopupButtons {

inline constexpr unsigned GREEN_GLOW = 0x25AD5F;
inline constexpr unsigned BLUE_GLOW = 0x2780B7;

// A label in white "_Heavitas" with a glow of the button's colour (70 %,
// blur 4 points, strength 100); it sinks pressOffset points when pressed.
std::shared_ptr<MvkButton> label(const MvkArtClass& symbol, const std::string& text, double size,
                                 unsigned glowColor, double pressOffset, const std::string& name);
// A picture yOffset points from the centre; it sinks pressOffset points when pressed.
std::shared_ptr<MvkButton> icon(const MvkArtClass& symbol, const MvkArtClass& picture,
                                double yOffset, double pressOffset, const std::string& name);
// Only the two frames (the close cross, the sound switch).
std::shared_ptr<MvkButton> plain(const MvkArtClass& symbol, const std::string& name);

}  // namespace PopupButtons
