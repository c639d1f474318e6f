#pragma once

#include <string_view>
#include <vector>

// The pieces of a text between separators, empty pieces kept ("a,,b" → a, "", b).
// An empty separator leaves the text whole.
inline std::vector<std::string_view> splitText(std::string_view text, std::string_view sep) {
  std::vector<std::string_view> parts;
  if (sep.empty()) {
    parts.push_back(text);
    return parts;
  }
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + sep.size();
  }
}
