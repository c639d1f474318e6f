/*
 * Settles which folder saves go to and turns a store name into a store. The setters leave their
 * values in process-wide statics that open() reads on each call, so a change reaches only stores
 * opened afterwards. open() keeps no list of what it made: without a factory, opening one name
 * twice gives two stores with separate records.
 */
#include "platform/store/KeyValueStore.h"

#include <SDL.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/store/FileKeyValueStore.h"

namespace {
std::string& chosenFolder() {
  static std::string dir;
  return dir;
}
KeyValueStore::Factory& factory() {
  static KeyValueStore::Factory f;
  return f;
}
std::shared_ptr<SaveFolder>& sharedFolder() {
  static std::shared_ptr<SaveFolder> f;
  return f;
}
}  // namespace

void KeyValueStore::setFolder(std::string dir) { chosenFolder() = std::move(dir); }

std::string KeyValueStore::folder() {
  if (!chosenFolder().empty()) return chosenFolder();
  if (const char* env = std::getenv("ONDRIX_SAVE_DIR"); env && *env) return env;
  // The XDG rule: a relative (or empty) XDG_DATA_HOME is ignored, or the
  // save would move with the current folder. SDL would take it as it is.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg != '/') {
    // The password entry is consulted only when HOME is unset; a HOME that is empty or relative
    // gives no folder.
    const char* home = std::getenv("HOME");
    const passwd* user = home ? nullptr : ::getpwuid(::getuid());
    std::string dir = home ? home : user && user->pw_dir ? user->pw_dir : "";
    if (dir.empty() || dir[0] != '/') return {};
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir + "/.local/share/Ondrix/Ondrix";  // SDL's folder under the XDG default
  }
  // Works without SDL_Init; creates the folder.
  if (char* pref = SDL_GetPrefPath("Ondrix", "Ondrix")) {
    std::string dir = pref;
    SDL_free(pref);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
  }
  return {};
}

void KeyValueStore::setFactory(Factory f) { factory() = std::move(f); }

void KeyValueStore::useFolder(std::shared_ptr<SaveFolder> folder) {
  sharedFolder() = std::move(folder);
}

bool KeyValueStore::isValidName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  // With no "." or "/" let through, a name like "../x" can't lead out of the folder.
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::shared_ptr<KeyValueStore> KeyValueStore::open(const std::string& name) {
  if (!isValidName(name)) return nullptr;
  // Asked before the folder is looked up, so a factory works without one.
  if (factory()) return factory()(name);
  std::string dir = folder();
  if (dir.empty()) return nullptr;
  // Paths are compared as text: "/a/b/" doesn't match "/a/b", and the store then opens its own
  // handle.
  if (auto shared = sharedFolder(); shared && shared->path() == dir)
    return std::make_shared<FileKeyValueStore>(shared, name);
  return std::make_shared<FileKeyValueStore>(dir, name);
}
