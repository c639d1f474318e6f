#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class Node;

// One cell of a grid text: an integer ("int" reading), a text (any other
// reading), or nothing where a row was shorter than the first.
using MvkGridCell = std::variant<std::monostate, int, std::string>;
// Indexed [column][row]; every column has one entry per row of the text.
using MvkGrid = std::vector<std::vector<MvkGridCell>>;

// Static helpers shared by the framework and the game: grid texts, number
// and duration formats, distances and centring. No state.
class MvkU {
 public:
  // "_" separates rows, "," the cells of a row; the result is transposed to
  // [column][row], its width fixed by the first row.
  static MvkGrid stringToDoubleArray(std::string_view inputString,
                                     std::string_view contentType = "int");
  static std::string getComaFormat(int64_t value);
  static std::string getTimeFromMS(int64_t timeMS);
  static double getDistanceSquared(double sourceX, double sourceY, double destX, double destY);
  // Centres objectToAlign over alignTo; both are taken to share one parent.
  static void alignInto(Node& objectToAlign, const Node& alignTo);

  // A decimal number with optional blanks around it, a sign, a fraction and
  // an exponent; blank text reads as 0; anything else is nullopt.
  static std::optional<double> readNumber(std::string_view text);
  // Truncates toward zero into the 32-bit range (NaN gives 0).
  static int truncToInt(double v);
  // value + amount, kept within [lo, hi]: a sum that would pass a bound
  // stops at it, and nothing overflows on the way.
  static int addClamped(int value, int amount, int lo, int hi);
  // The cell as an integer; no value or a text gives fallback.
  static int cellInt(const MvkGridCell& cell, int fallback = 0);
};
