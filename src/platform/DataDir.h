#pragma once

#include <string>

// Where the game's carried files (levels, art, fonts, sounds) are found:
// --data-dir, else $ONDRIX_DATA_DIR, else the data folder beside the
// executable, else share/ondrix of the prefix the executable stands in,
// else the install prefix's, else the source tree's data folder.
class DataDir {
 public:
  static const std::string& root();
  static void setRoot(std::string dir);
  // root() + "/" + relative
  static std::string path(const std::string& relative);
};
