#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The program's command line.
struct Options {
  int width = 480, height = 800;
  std::string lang;  // the device language the game sees; empty: the system's
  std::optional<uint64_t> seed;
  std::string saveDir, dataDir;
  std::string remoteConfig;  // a file of remote configuration values; empty: the save folder's
  bool headless = false;
  std::optional<int> frames;
  std::string script, screenshot, dumpTree;
  std::string gallery, galleryUi;
  double galleryScale = 1;
  std::optional<int> sandbox;
  bool help = false;

  // Reads argv; on a bad option or value returns false with a one-line error.
  static bool parse(const std::vector<std::string>& args, Options& out, std::string& error);
  static std::string usage();
};
