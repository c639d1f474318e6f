#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// A JSON file that holds one object whose values are all texts, by key: the
// build's configuration and the desktop's remote configuration. It is read
// whole and bounded in size; every fault is a std::runtime_error that names
// the file and, where there is one, the key.
class TextValues {
 public:
  using Values = std::map<std::string, std::string>;

  static constexpr size_t MAX_BYTES = 64 * 1024;

  // The values of a JSON text; source names it in errors.
  static Values parse(std::string_view json, const std::string& source);
  // The values of the file at path; none when there is no file there.
  static std::optional<Values> readFile(const std::string& path);
  // A key as an error line quotes it: in quotes, at most about 80
  // characters, control bytes written out.
  static std::string quoteKey(const std::string& key);
};
