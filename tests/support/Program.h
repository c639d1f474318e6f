#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

// The program run as a player or QA would run it, from a test: its
// command, its files, and the comparison of what two runs left.
namespace program {

namespace fs = std::filesystem;

// This test's own folder under ONDRIX_TEST_TMP, emptied first.
inline fs::path scratch(const std::string& group) {
  auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  fs::path dir = fs::path(ONDRIX_TEST_TMP) / group / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline std::string e2e(const std::string& file) {
  return (fs::path(ONDRIX_SOURCE_DATA_DIR).parent_path() / "tests" / "e2e" / file).string();
}

inline std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the program with args (both streams into log); its exit status, -1
// when it did not exit. A window is SDL's dummy video driver's.
inline int run(const std::string& args, const fs::path& log) {
  std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(ONDRIX_BINARY) +
                    " " + args + " >" + log.string() + " 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline nlohmann::json readJson(const fs::path& file) {
  return nlohmann::json::parse(readText(file), nullptr, false);
}

// Two display-tree dumps (or any JSON) equal, numbers within tolerance;
// the first difference is named by its path.
inline testing::AssertionResult sameJson(const nlohmann::json& a, const nlohmann::json& b,
                                         double tolerance = 1e-6, const std::string& at = "") {
  if (a.is_number() && b.is_number()) {
    double x = a.get<double>(), y = b.get<double>();
    if (std::fabs(x - y) <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure() << at << ": " << x << " against " << y;
  }
  if (a.type() != b.type())
    return testing::AssertionFailure() << at << ": " << a << " against " << b;
  if (a.is_array()) {
    if (a.size() != b.size())
      return testing::AssertionFailure()
             << at << ": " << a.size() << " against " << b.size() << " items";
    for (size_t k = 0; k < a.size(); ++k) {
      // A node is named by its name where it has one.
      std::string step = a[k].is_object() && a[k].contains("name") && a[k]["name"] != ""
                             ? a[k]["name"].get<std::string>()
                             : std::to_string(k);
      auto r = sameJson(a[k], b[k], tolerance, at + "/" + step);
      if (!r) return r;
    }
    return testing::AssertionSuccess();
  }
  if (a.is_object()) {
    for (auto& [key, value] : a.items()) {
      if (!b.contains(key)) return testing::AssertionFailure() << at << "." << key << ": missing";
      auto r = sameJson(value, b[key], tolerance, at + "." + key);
      if (!r) return r;
    }
    if (a.size() != b.size()) return testing::AssertionFailure() << at << ": other keys";
    return testing::AssertionSuccess();
  }
  if (a == b) return testing::AssertionSuccess();
  return testing::AssertionFailure() << at << ": " << a << " against " << b;
}

inline testing::AssertionResult sameJsonFiles(const fs::path& a, const fs::path& b) {
  nlohmann::json x = readJson(a), y = readJson(b);
  if (x.is_discarded() || y.is_discarded())
    return testing::AssertionFailure() << "unreadable: " << a << " or " << b;
  return sameJson(x, y) << " (" << a.filename() << ")";
}

}  // namespace program
