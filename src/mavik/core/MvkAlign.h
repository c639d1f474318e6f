#pragma once

#include <string_view>

// The alignment words that screens, text fields and strips take, as their
// own constants (MvkScreen::CENTER, MvkText::TOP …).
struct MvkAlign {
  static constexpr std::string_view CENTER = "center";
  static constexpr std::string_view LEFT = "left";
  static constexpr std::string_view RIGHT = "right";
  static constexpr std::string_view TOP = "top";
  static constexpr std::string_view MIDDLE = "middle";
  static constexpr std::string_view BOTTOM = "bottom";
};
