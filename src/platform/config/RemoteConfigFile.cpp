#include "platform/config/RemoteConfigFile.h"

#include <cstdio>
#include <stdexcept>

#include "platform/store/KeyValueStore.h"

std::string RemoteConfigFile::defaultPath() {
  std::string folder = KeyValueStore::folder();
  return folder.empty() ? std::string() : folder + "/" + FILE_NAME;
}

std::optional<TextValues::Values> RemoteConfigFile::read(const std::string& path,
                                                         std::string& warning) {
  warning.clear();
  if (path.empty()) return std::nullopt;
  try {
    return TextValues::readFile(path);
  } catch (const std::exception& e) {
    warning = std::string(e.what()) + " (remote configuration ignored)";
    return std::nullopt;
  }
}

std::optional<TextValues::Values> RemoteConfigFile::readAtStart(const std::string& namedPath) {
  std::string warning;
  auto values = read(namedPath.empty() ? defaultPath() : namedPath, warning);
  if (!namedPath.empty() && !values && warning.empty())
    warning = namedPath + ": no such file (remote configuration ignored)";
  if (!warning.empty()) std::fprintf(stderr, "ondrix: %s\n", warning.c_str());
  return values;
}

std::string RemoteConfigFile::valueAsText(const TextValues::Values& values, const std::string& key,
                                          const std::string& byDefault) {
  auto it = values.find(key);
  return it == values.end() ? byDefault : it->second;
}
