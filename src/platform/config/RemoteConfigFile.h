#pragma once

#include <optional>
#include <string>

#include "platform/config/TextValues.h"

// The desktop's remote configuration: an optional JSON object of text
// values, remote-config.json in the save folder or a file named on the
// command line, delivered as one update at start-up. It is never a reason
// not to start.
class RemoteConfigFile {
 public:
  static constexpr const char* FILE_NAME = "remote-config.json";

  // remote-config.json in the save folder; "" when there is no save folder.
  static std::string defaultPath();

  // The values of the file at path. None when there is no file, or when it
  // can not be used: then warning says why in one line (which names the file).
  static std::optional<TextValues::Values> read(const std::string& path, std::string& warning);
  // At start-up: the file named on the command line (one that is missing is
  // worth a warning too), else the save folder's; a warning goes to stderr.
  static std::optional<TextValues::Values> readAtStart(const std::string& namedPath);
  // The value of key, or byDefault when the values have none.
  static std::string valueAsText(const TextValues::Values& values, const std::string& key,
                                 const std::string& byDefault);
};
