#pragma once

#include <memory>
#include <string>

#include "mavik/utils/MvkArtClass.h"

class MvkButton;

// The buttons the hub's popups share: a popup button with a white label
// that sinks 10 points when pressed, glowing in its plate's colour, and the
// close cross.
namespace PopupButtons {

inline constexpr unsigned BLUE_GLOW = 0x2780B7;
inline constexpr unsigned GREEN_GLOW = 0x25AD5F;

// Frames 1 and 2 of art; the label in "_Heavitas" at size points.
std::shared_ptr<MvkButton> labelled(const MvkArtClass& art, const std::string& label, double size,
                                    unsigned glowColor, const std::string& name);
std::shared_ptr<MvkButton> close();

}  // namespace PopupButtons
