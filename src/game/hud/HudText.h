#pragma once

#include <memory>
#include <string>

#include "mavik/text/MvkText.h"

// The heads-up display's texts: white "_Heavitas", centred in its box, with
// the game's dark outline (black at 70 %, blur 3 points, strength 100).
namespace HudText {
std::shared_ptr<MvkText> make(int width, int height, const std::string& text, double size,
                              double blurPoints = 3);
}
