#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A cell of a table: a number, a list of the texts between its commas, or a text.
using MvkCell = std::variant<double, std::vector<std::string>, std::string>;
// A row: column name → cell; a column past the end of a short line has no entry.
using MvkRow = std::map<std::string, MvkCell>;

// Reader of a table kept as delimited text: a header line naming the
// columns, then one row per line, up to the first empty line. Built once,
// never changed afterwards.
class MvkCSV {
 public:
  explicit MvkCSV(std::string_view text, std::string_view separator = ";");

  // The row whose cell in fieldName, read as a number, equals fieldValue;
  // an empty row when none does.
  MvkRow getLineAt(const std::string& fieldName, double fieldValue) const;
  // The largest number in fieldName over all rows, never below 0.
  double getMaxInField(const std::string& fieldName) const;
  void dispose() {}

  // The column names, verbatim from the first line.
  std::vector<std::string> header;
  // "line0", "line1", … for the data lines in order; lookups visit them in no
  // particular order.
  std::map<std::string, MvkRow> rows;

  // A cell's text read as a cell value (numbers, comma lists, texts).
  static MvkCell convert(std::string_view cellText);
  // A cell read as a number: a number is itself; a text, a list or a missing
  // entry is NaN.
  static double numberIn(const MvkRow& row, const std::string& fieldName);
  // A cell's text form: a list joined again with commas, a number in its
  // shortest decimal form (7, -7, 1.5).
  static std::string textOf(const MvkCell& cell);
};
