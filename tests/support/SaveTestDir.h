/*
 * Gives a test its own directory, named after the running test and the process, and small helpers
 * to read and write whole files as raw bytes in it.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A fresh, empty folder for one test's save files, removed afterwards.
class SaveTestDir {
 public:
  SaveTestDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps two simultaneous runs of the same test apart.
    std::string leaf = std::string(info ? info->test_suite_name() : "suite") + "." +
                       (info ? info->name() : "test") + "-" + std::to_string(::getpid());
    // Parameterized tests have slashes in their names, so "Sizes/Save.Reads/0" becomes
    // "Sizes_Save.Reads_0", one folder instead of nested ones.
    for (char& c : leaf)
      if (c == '/') c = '_';
    path = std::string(ONDRIX_TEST_TMP) + "/save/" + leaf;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~SaveTestDir() {
    std::error_code ec;
    // The error_code form reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path, ec);
  }
  SaveTestDir(const SaveTestDir&) = delete;
  SaveTestDir& operator=(const SaveTestDir&) = delete;

  std::string file(const std::string& leaf) const { return path + "/" + leaf; }

  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void write(const std::string& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static bool exists(const std::string& p) { return std::filesystem::exists(p); }

  std::string path;
};
