#pragma once

#include <filesystem>
#include <string>

// A test's own folder, ONDRIX_TEST_TMP/group/leaf, emptied and made (with
// every folder above it: a fresh build tree has none).
inline std::filesystem::path scratchFolder(const std::string& group, const std::string& leaf) {
  std::filesystem::path dir = std::filesystem::path(ONDRIX_TEST_TMP) / group / leaf;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}
