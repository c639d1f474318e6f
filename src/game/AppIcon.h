#pragma once

#include <string>

#include "platform/display/Bitmap.h"

// The program's icons, drawn from the game's own art: a symbol centred on a
// rounded square of the game's sky. The build installs them in the icon
// theme (tools/install/MakeIcon.cpp) and the window shows the program's.
class AppIcon {
 public:
  // An icon's name in the icon theme, its art symbol, and how much of the
  // square the symbol fills.
  struct Kind {
    const char* name;
    const char* symbol;
    double fill;
  };
  // The program's (the logo), and the notices' (the star a sum of ten
  // makes): the game's resource "ico_notif" under the program's own prefix.
  static constexpr Kind PROGRAM{"ondrix", "GameLogo", 0.86};
  static constexpr Kind NOTICES{"ondrix-ico_notif", "StarFor10", 0.74};

  // The icon of that kind, size pixels square, from the symbols of artDir;
  // throws when the art can not be read.
  static BitmapPtr draw(const Kind& kind, const std::string& artDir, int size);
};
