#include "platform/services/EventLog.h"

#include "platform/time/FrameClock.h"

EventLog::EventLog(const std::string& path) : out_(path, std::ios::app | std::ios::binary) {}

void EventLog::write(const std::string& kind, const nlohmann::json& fields) {
  if (!out_.good()) return;
  nlohmann::json line = {{"kind", kind}, {"fields", fields}, {"time", FrameClock::main().now()}};
  // Replacement keeps a stray byte of a text from making the whole line throw.
  out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  out_.flush();
}
