#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The program's command line.
struct Options {
  int width = 480, height = 800;
  bool sizeGiven = false;  // --size was given: the window keeps it on a portrait screen too
  std::string lang;        // the device language the game sees; empty: the system's
  std::optional<uint64_t> seed;
  std::string saveDir, dataDir;
  std::string remoteConfig;  // a file of remote configuration values; empty: the save folder's
  bool headless = false;
  std::optional<int> frames;
  std::string script, screenshot, dumpTree;
  std::string gallery, galleryUi, tileContrast;
  double galleryScale = 1;
  std::optional<int> sandbox;
  bool skins = false;               // opens the skin shop by itself
  std::string analyticsLog;         // where analytics events are appended; empty: recorded nowhere
  std::string ads = "none";         // the ad service: "none" or "simulated"
  std::optional<int> level;         // the game screen for this level row, without the tutorial
  bool tutorial = false;            // the guided first game
  bool verbose = false;             // says which renderer draws and when the first frame showed
  bool reduceMotion = false;        // no shake, flash or particles; slides and growths fade
  std::optional<double> displayHz;  // a simulated display's refresh rate, for QA and tests
  double displayJitter = 0;         // its periods off by up to this share of themselves
  std::string record;               // where the session is recorded as a QA script
  // The playtest: bots play the level rows asked for ("4,13,23", "0-30", "all").
  std::optional<std::string> playtest;
  std::optional<std::string> tune;  // the rows whose objectives are tuned toward target
  std::string target;               // "P1-P2": the tuner's win rates at the first and last row
  std::string levels;               // the level table played instead of the data folder's
  std::string compare;              // a second table played beside it
  std::string moves;                // the file every move of every game goes to
  std::optional<int> games;         // a row, for each bot
  std::string bot;          // the playtest's bot ("all" when empty), or the sandbox's player
  std::string report;       // the playtest's report folder
  std::optional<int> jobs;  // the playtest's worker processes
  bool help = false;

  static constexpr size_t MAX_PATH_CHARS = 4096;

  // Reads argv; on a bad option or value returns false with a one-line error
  // that quotes at most 80 characters of what was given.
  static bool parse(const std::vector<std::string>& args, Options& out, std::string& error);
  static std::string usage();
};
