/*
 * Turns a JSON text into a map of strings, refusing oversized input, malformed JSON, a top level
 * other than an object and values that are not strings. readFile checks that the path leads to a
 * regular file of allowed size, loads it whole and hands the bytes to parse, which tests the size
 * again because it can also be called directly. A missing file gives nullopt, while a fault found
 * in a file is thrown with the shortened path in front.
 */
#include "platform/config/TextValues.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/files/RegularFile.h"

namespace {

std::string kindOf(const nlohmann::json& v) {
  if (v.is_number()) return "a number";
  if (v.is_boolean()) return "true or false";
  if (v.is_null()) return "null";
  if (v.is_array()) return "a list";
  if (v.is_object()) return "an object";
  return "not a text";
}

}  // namespace

std::string TextValues::quoteKey(const std::string& key) { return "\"" + excerpt(key) + "\""; }

TextValues::Values TextValues::parse(std::string_view json, const std::string& source) {
  if (json.size() > MAX_BYTES)
    throw std::runtime_error(source + ": larger than " + std::to_string(MAX_BYTES / 1024) + " KB");
  // The last argument turns exceptions off: bad JSON comes back as a discarded value, which the
  // next line turns into an error naming the source.
  nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
  if (doc.is_discarded()) throw std::runtime_error(source + ": not JSON");
  if (!doc.is_object())
    throw std::runtime_error(source + ": not an object of texts (found " + kindOf(doc) + ")");
  Values values;
  for (auto& [key, value] : doc.items()) {
    if (!value.is_string())
      throw std::runtime_error(source + ": " + quoteKey(key) + " is " + kindOf(value) +
                               ", not a text");
    values[key] = value.get<std::string>();
  }
  return values;
}

std::optional<TextValues::Values> TextValues::readFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string named = excerpt(path, PATH_EXCERPT);
  fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) return std::nullopt;
  // Only a plain file is read: a FIFO or a device could block or never end.
  if (!fs::is_regular_file(status)) throw std::runtime_error(named + ": not a file");
  uintmax_t size = fs::file_size(path, ec);
  if (ec) throw std::runtime_error(named + ": can not read it");
  if (size > MAX_BYTES)
    throw std::runtime_error(named + ": larger than " + std::to_string(MAX_BYTES / 1024) + " KB");
  std::ifstream in(path, std::ios::binary);
  std::string text(static_cast<size_t>(size), '\0');
  // read() fails when fewer than size bytes arrive, so a file that shrank since file_size is an
  // error. An empty file passes here and ends in parse as not JSON.
  if (!in || !in.read(text.data(), static_cast<std::streamsize>(size)))
    throw std::runtime_error(named + ": can not read it");
  return parse(text, named);
}
