#pragma once

#include <string>
#include <string_view>

// Turns the small HTML subset the game's texts use into Pango markup:
// <font color='#rrggbb' size='+4' face='…'>, <u>, <b>, <i> and <br>. Every
// other character is escaped, unknown tags are dropped, stray '<' and '&'
// are shown as written, and the result is always well-formed markup.
class HtmlToPango {
 public:
  // baseSize is the field's font size in pixels; a font size attribute is in
  // points and is multiplied by pointScale (relative sizes add to the current one).
  static std::string convert(std::string_view html, double baseSize, double pointScale);

  // The text with the five markup characters escaped.
  static std::string escape(std::string_view text);
};
