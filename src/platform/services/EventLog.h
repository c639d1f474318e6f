#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Appends events to a file, one JSON object a line: {"kind", "fields",
// "time"}, time in seconds of the frame clock. The file is a new one or a
// regular file already there: a folder, a FIFO or a device is refused when
// the log opens, never waited on. A write that fails (a full disk) is said
// once on standard error; the game goes on.
class EventLog {
 public:
  explicit EventLog(const std::string& path);
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // Open and no write has failed.
  bool ok() const { return fd_ >= 0 && !failed_; }
  // Why the file can not be used or was not fully written ("is a folder, not a file").
  const std::string& error() const { return error_; }
  void write(const std::string& kind, const nlohmann::json& fields);

 private:
  std::string path_;
  int fd_ = -1;
  bool failed_ = false;
  std::string error_;
};
