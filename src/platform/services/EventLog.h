#pragma once

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

// Appends events to a file, one JSON object a line: {"kind", "fields",
// "time"}, time in seconds of the frame clock. A file that cannot be opened
// or written records nothing and fails nobody.
class EventLog {
 public:
  explicit EventLog(const std::string& path);

  bool ok() const { return out_.good(); }
  void write(const std::string& kind, const nlohmann::json& fields);

 private:
  std::ofstream out_;
};
