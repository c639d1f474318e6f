/*
 * Parses delimited text into a header and rows of typed cells, then answers lookups by scanning
 * those rows. The constructor passes each cell to convert, which picks number, list or text.
 * numberIn turns whatever is not a number into NaN, so the lookups pass over such cells without a
 * test of their own.
 */
#include "mavik/utils/MvkCSV.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "mavik/utils/MvkU.h"
#include "mavik/utils/SplitText.h"

MvkCSV::MvkCSV(std::string_view text, std::string_view separator) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (c != '\r') clean += c;

  std::vector<std::string_view> lines = splitText(clean, "\n");
  // splitText returns at least one piece, so front() is valid even for empty text, which gives one
  // column with an empty name.
  for (std::string_view name : splitText(lines.front(), separator)) header.emplace_back(name);

  for (size_t k = 1; k < lines.size(); ++k) {
    if (lines[k].empty()) break;  // the table ends at the first empty line
    std::vector<std::string_view> cells = splitText(lines[k], separator);
    MvkRow row;
    for (size_t c = 0; c < header.size() && c < cells.size(); ++c)
      row.insert_or_assign(header[c], convert(cells[c]));
    rows.emplace("line" + std::to_string(k - 1), std::move(row));
  }
}

MvkCell MvkCSV::convert(std::string_view cellText) {
  // Numbers are tried first, so a blank cell becomes 0 and not an empty text, while 1,5 fails as a
  // number and becomes a list of two texts.
  if (std::optional<double> n = MvkU::readNumber(cellText)) return *n;
  if (cellText.find(',') != std::string_view::npos) {
    std::vector<std::string> pieces;
    for (std::string_view piece : splitText(cellText, ",")) pieces.emplace_back(piece);
    return pieces;
  }
  return std::string(cellText);
}

double MvkCSV::numberIn(const MvkRow& row, const std::string& fieldName) {
  auto it = row.find(fieldName);
  if (it == row.end()) return std::numeric_limits<double>::quiet_NaN();
  if (const double* n = std::get_if<double>(&it->second)) return *n;
  return std::numeric_limits<double>::quiet_NaN();
}

std::string MvkCSV::textOf(const MvkCell& cell) {
  if (const std::string* s = std::get_if<std::string>(&cell)) return *s;
  if (const auto* list = std::get_if<std::vector<std::string>>(&cell)) {
    std::string out;
    for (size_t k = 0; k < list->size(); ++k) out += (k ? "," : "") + (*list)[k];
    return out;
  }
  double n = std::get<double>(cell);
  if (n == 0) return "0";  // -0 too
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

MvkRow MvkCSV::getLineAt(const std::string& fieldName, double fieldValue) const {
  // Keys sort as text, line10 before line2, so of several matches the one returned need not be the
  // earliest line.
  for (const auto& [key, row] : rows)
    if (numberIn(row, fieldName) == fieldValue) return row;  // NaN equals nothing
  return {};
}

double MvkCSV::getMaxInField(const std::string& fieldName) const {
  double max = 0;
  for (const auto& [key, row] : rows) {
    double v = numberIn(row, fieldName);
    if (v > max) max = v;  // NaN is greater than nothing
  }
  return max;
}
