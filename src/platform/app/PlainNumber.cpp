/*
 * Checks the shape of numbers and sizes character by character before converting them, so
 * notations that strtod would also take, such as exponents, are refused.
 */
#include "platform/app/PlainNumber.h"

#include <cstdlib>
#include <string>

bool readPlainNumber(std::string_view text, double& out) {
  size_t k = 0;
  if (k < text.size() && (text[k] == '-' || text[k] == '+')) ++k;
  size_t digits = 0;
  while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k, ++digits;
  if (k < text.size() && text[k] == '.') {
    ++k;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k, ++digits;
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "-." doesn't.
  if (digits == 0 || k != text.size()) return false;
  // The shape is checked: strtod reads exactly it (its range errors are the
  // 0 and inf described above).
  out = std::strtod(std::string(text).c_str(), nullptr);
  return true;
}

bool readPlainSize(std::string_view text, int& width, int& height) {
  auto whole = [](std::string_view digits, int& out) {
    // Five digits keep v at 99999 or less, well within an int.
    if (digits.empty() || digits.size() > 5) return false;
    int v = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    out = v;
    return true;
  };
  size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  int w = 0, h = 0;
  if (!whole(text.substr(0, x), w) || !whole(text.substr(x + 1), h)) return false;
  width = w, height = h;
  return true;
}
