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
  if (digits == 0 || k != text.size()) return false;
  // The shape is checked: strtod reads exactly it (its range errors are the
  // 0 and inf described above).
  out = std::strtod(std::string(text).c_str(), nullptr);
  return true;
}
