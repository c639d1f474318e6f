/*
 * Parses numbers and grid texts, formats counts and durations, and does small integer and layout
 * arithmetic, keeping nothing between calls. readNumber underlies the integer grids:
 * stringToDoubleArray splits the text, reads each cell with it and narrows the result through
 * truncToInt, and cellInt unwraps such a cell for a caller.
 */
#include "mavik/utils/MvkU.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "mavik/utils/SplitText.h"
#include "platform/display/Node.h"

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> MvkU::readNumber(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  if (b == e) return 0.0;
  std::string_view t = text.substr(b, e - b);

  // Check the shape first: from_chars alone would take "inf", "nan" and hex.
  size_t i = 0;
  bool negative = false;
  if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
  size_t mantissaStart = i;
  size_t intDigits = 0, fracDigits = 0;
  while (i < t.size() && isDigit(t[i])) ++i, ++intDigits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && isDigit(t[i])) ++i, ++fracDigits;
  }
  // A lone sign or point is no number, while 5. and .5 both pass with digits on one side.
  if (intDigits + fracDigits == 0) return std::nullopt;
  size_t mantissaEnd = i;
  long long exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) expNegative = t[i++] == '-';
    size_t expDigits = 0;
    while (i < t.size() && isDigit(t[i])) {
      // Past this limit digits are still consumed but no longer added, so a very long exponent
      // cannot overflow and still lies far outside the range of a double.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (t[i] - '0');
      ++i, ++expDigits;
    }
    if (expDigits == 0) return std::nullopt;
    if (expNegative) exponent = -exponent;
  }
  if (i != t.size()) return std::nullopt;

  // from_chars rejects a leading plus, so the sign is left out here and applied on return.
  std::string_view unsignedText = t.substr(mantissaStart);
  double value = 0;
  auto [ptr, ec] = std::from_chars(unsignedText.data(), unsignedText.data() + unsignedText.size(),
                                   value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: find the decimal magnitude of the
    // first significant digit to tell which.
    std::string_view mantissa = t.substr(mantissaStart, mantissaEnd - mantissaStart);
    long long position = 0, firstSignificant = -1;
    for (char c : mantissa) {
      if (c == '.') continue;
      if (c != '0' && firstSignificant < 0) firstSignificant = position;
      ++position;
    }
    if (firstSignificant < 0) {
      value = 0;
    } else {
      // This is the power of ten of the first significant digit. 1e400 gives 1 - 0 - 1 + 400 =
      // 400, so infinity; 0.001e-400 gives 1 - 3 - 1 - 400 = -403, so 0.
      long long magnitude = static_cast<long long>(intDigits) - firstSignificant - 1 + exponent;
      value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
  } else if (ec != std::errc() || ptr != unsignedText.data() + unsignedText.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

int MvkU::truncToInt(double v) {
  if (std::isnan(v)) return 0;
  // Casting a double outside the range of int is undefined, so both bounds, exact as doubles, are
  // tested before the cast.
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

int MvkU::addClamped(int value, int amount, int lo, int hi) {
  // With 2147483647 + 1 the 64-bit sum is 2147483648 and hi is returned, where an int addition
  // would be undefined.
  int64_t sum = int64_t(value) + amount;
  return static_cast<int>(sum < lo ? lo : sum > hi ? hi : sum);
}

int MvkU::cellInt(const MvkGridCell& cell, int fallback) {
  if (const int* v = std::get_if<int>(&cell)) return *v;
  return fallback;
}

MvkGrid MvkU::stringToDoubleArray(std::string_view inputString, std::string_view contentType) {
  bool asInt = contentType == "int";
  std::vector<std::vector<std::string_view>> rows;
  for (std::string_view rowText : splitText(inputString, "_"))
    rows.push_back(splitText(rowText, ","));

  // Cells beyond this width are dropped and missing ones stay without a value: 1,2_3 gives column
  // 0 the values 1 and 3, and column 1 a 2 and an empty cell.
  size_t width = rows.front().size();
  MvkGrid grid(width, std::vector<MvkGridCell>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < width && c < rows[r].size(); ++c) {
      std::string_view cell = rows[r][c];
      if (asInt) {
        std::optional<double> n = readNumber(cell);
        // An unreadable cell becomes 0 and can't be told from a written 0, unlike a missing one.
        grid[c][r] = n ? truncToInt(*n) : 0;
      } else {
        grid[c][r] = std::string(cell);
      }
    }
  }
  return grid;
}

std::string MvkU::getComaFormat(int64_t value) {
  // Only counts that are not negative are shown; a negative value keeps its
  // sign in front of the grouped digits.
  uint64_t magnitude = value < 0 ? uint64_t(0) - static_cast<uint64_t>(value) : uint64_t(value);
  std::string digits = std::to_string(magnitude);
  std::string out = value < 0 ? "-" : "";
  for (size_t k = 0; k < digits.size(); ++k) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets them at k = 1
    // and 4, giving 1,234,567.
    if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}

std::string MvkU::getTimeFromMS(int64_t timeMS) {
  if (timeMS < 0) timeMS = 0;  // the system formats no negative duration
  int64_t seconds = (timeMS / 1000) % 60;
  int64_t minutes = (timeMS / 60000) % 60;
  int64_t hours = timeMS / 3600000;
  auto two = [](int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  // From one hour on the seconds are dropped: 3725000 ms gives 1h02, while 65000 ms gives 1:05.
  if (hours > 0) return std::to_string(hours) + "h" + two(minutes);
  return std::to_string(minutes) + ":" + two(seconds);
}

double MvkU::getDistanceSquared(double sourceX, double sourceY, double destX, double destY) {
  double dx = destX - sourceX, dy = destY - sourceY;
  return dx * dx + dy * dy;
}

void MvkU::alignInto(Node& objectToAlign, const Node& alignTo) {
  double w = objectToAlign.width(), h = objectToAlign.height();
  objectToAlign.x = alignTo.x + (alignTo.width() - w) / 2;
  objectToAlign.y = alignTo.y + (alignTo.height() - h) / 2;
}
