/*
 * Finds and reads the optional configuration file, turning exceptions into a warning and no
 * values, so that a bad file does not stop start-up.
 */
#include "platform/config/RemoteConfigFile.h"

#include <stdexcept>

#include "platform/files/RegularFile.h"
#include "platform/store/KeyValueStore.h"

std::string RemoteConfigFile::defaultPath() {
  std::string folder = KeyValueStore::folder();
  // Without the check, an empty folder would give a path at the file system's root.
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
  // No values and no warning from read means there was no file: worth a line for a path the user
  // named, but silent for the default one.
  if (!namedPath.empty() && !values && warning.empty())
    warning = excerpt(namedPath, PATH_EXCERPT) + ": no such file (remote configuration ignored)";
  if (!warning.empty()) errorLine(warning);
  return values;
}

std::string RemoteConfigFile::valueAsText(const TextValues::Values& values, const std::string& key,
                                          const std::string& byDefault) {
  auto it = values.find(key);
  return it == values.end() ? byDefault : it->second;
}
