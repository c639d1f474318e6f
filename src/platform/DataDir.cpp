#include "platform/DataDir.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

namespace {
std::string& chosen() {
  static std::string dir;
  return dir;
}

std::string findRoot() {
  if (const char* env = std::getenv("ONDRIX_DATA_DIR"); env && *env) return env;
  if (char* base = SDL_GetBasePath()) {
    std::string beside = std::string(base) + "data";
    std::string shared = std::string(base) + "../share/ondrix";
    SDL_free(base);
    if (std::filesystem::exists(beside + "/levels.tsv")) return beside;
    if (std::filesystem::exists(shared + "/levels.tsv")) return shared;
  }
  return ONDRIX_SOURCE_DATA_DIR;
}
}  // namespace

const std::string& DataDir::root() {
  if (chosen().empty()) chosen() = findRoot();
  return chosen();
}

void DataDir::setRoot(std::string dir) { chosen() = std::move(dir); }

std::string DataDir::path(const std::string& relative) { return root() + "/" + relative; }
