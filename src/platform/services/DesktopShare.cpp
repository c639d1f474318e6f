#include "platform/services/DesktopShare.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/display/Bitmap.h"
#include "platform/store/KeyValueStore.h"

namespace fs = std::filesystem;

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A folder we may write into: absolute, and there or made now.
bool usable(const std::string& dir) {
  if (dir.empty() || dir[0] != '/') return false;
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  return fs::create_directories(dir, ec) && !ec;
}

// XDG_PICTURES_DIR="$HOME/Pictures" in the user's folder list.
std::string fromUserDirs(const std::string& home) {
  std::string config = env("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') config = home.empty() ? "" : home + "/.config";
  if (config.empty()) return "";
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) {
      if (home.empty()) return "";
      v = home + v.substr(5);
    }
    // "$HOME/" alone means the user turned the folder off.
    if (fs::path(v).lexically_normal() == fs::path(home + "/").lexically_normal()) return "";
    return v;
  }
  return "";
}

}  // namespace

std::string DesktopShare::picturesFolder() {
  std::string home = env("HOME");
  if (std::string d = env("XDG_PICTURES_DIR"); usable(d)) return d;
  if (std::string d = fromUserDirs(home); usable(d)) return d;
  std::error_code ec;
  if (!home.empty() && fs::is_directory(home + "/Pictures", ec)) return home + "/Pictures";
  // A save folder given relative (--save-dir save) is where the program
  // started: the same folder, named so that a player can find it.
  std::string save = KeyValueStore::folder();
  if (!save.empty() && save[0] != '/') {
    fs::path absolute = fs::absolute(save, ec);
    save = ec ? "" : absolute.lexically_normal().string();
    while (save.size() > 1 && save.back() == '/') save.pop_back();
  }
  if (usable(save)) return save;
  return "";
}

std::string DesktopShare::freshPictureName(const std::string& folder) {
  for (int n = 1; n <= 9999; ++n) {
    std::string path = (fs::path(folder) / ("ondrix-share-" + std::to_string(n) + ".png")).string();
    std::error_code ec;
    if (!fs::exists(path, ec) && !ec) return path;
  }
  return "";
}

ShareOutcome DesktopShare::share(const std::string& text, const Bitmap& picture) {
  // The clipboard needs the video subsystem; headless runs simply skip it.
  if (!text.empty() && SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
  std::string folder = picturesFolder();
  if (folder.empty()) return {ShareOutcome::Unsaved, ""};
  std::string path = freshPictureName(folder);
  if (path.empty()) return {ShareOutcome::Unsaved, folder + "/ondrix-share.png"};
  if (!picture.writePng(path)) return {ShareOutcome::Unsaved, path};
  return {ShareOutcome::Saved, path};
}
