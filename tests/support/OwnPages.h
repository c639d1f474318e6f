#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

// The file a file address names: "file://" and an absolute path, its
// percent-escapes decoded; empty for any other address.
inline std::string filePathOf(const std::string& url) {
  const std::string scheme = "file://";
  if (url.rfind(scheme + "/", 0) != 0) return "";
  std::string path;
  for (size_t k = scheme.size(); k < url.size(); ++k) {
    if (url[k] == '%' && k + 2 < url.size()) {
      path += char(std::stoi(url.substr(k + 1, 2), nullptr, 16));
      k += 2;
    } else {
      path += url[k];
    }
  }
  return path;
}

// Whether url opens the game's own page pages/<file> of the data folder, a
// page in that language.
inline testing::AssertionResult isOwnPage(const std::string& url, const std::string& file,
                                          const std::string& lang) {
  std::string path = filePathOf(url);
  if (path.empty()) return testing::AssertionFailure() << "not a file address";
  std::string tail = "/pages/" + file;
  if (path.size() < tail.size() || path.compare(path.size() - tail.size(), tail.size(), tail) != 0)
    return testing::AssertionFailure() << path << " is not " << tail;
  std::ifstream in(path);
  std::string text(std::istreambuf_iterator<char>(in), {});
  if (text.find("<html lang=\"" + lang + "\">") == std::string::npos)
    return testing::AssertionFailure() << path << " is not a page in " << lang;
  return testing::AssertionSuccess();
}
