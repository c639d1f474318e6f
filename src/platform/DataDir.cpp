#include "platform/DataDir.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

namespace {
std::string& chosen() {
  static std::string dir;
  return dir;
}

bool holdsData(const std::string& dir) {
  std::error_code ec;
  return std::filesystem::is_regular_file(dir + "/levels.tsv", ec);
}

std::string findRoot() {
  if (const char* env = std::getenv("ONDRIX_DATA_DIR"); env && *env) return env;
  // Relative to the program itself: a data folder beside it, or the data of
  // the prefix it was installed in, wherever that prefix now is.
  if (char* base = SDL_GetBasePath()) {
    std::string beside = std::string(base) + "data";
    std::string installed = std::string(base) + ONDRIX_DATA_FROM_BIN;
    SDL_free(base);
    if (holdsData(beside)) return beside;
    if (holdsData(installed)) return installed;
  }
  if (holdsData(ONDRIX_INSTALL_DATA_DIR)) return ONDRIX_INSTALL_DATA_DIR;
  return ONDRIX_SOURCE_DATA_DIR;  // a program run from its build folder
}
}  // namespace

const std::string& DataDir::root() {
  if (chosen().empty()) chosen() = findRoot();
  return chosen();
}

void DataDir::setRoot(std::string dir) { chosen() = std::move(dir); }

std::string DataDir::path(const std::string& relative) { return root() + "/" + relative; }
