/*
 * Writes each event as one line of JSON, stamped with the frame clock, to a file descriptor opened
 * at construction and closed at destruction.
 */
#include "platform/services/EventLog.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/RegularFile.h"
#include "platform/time/FrameClock.h"

EventLog::EventLog(const std::string& path) : path_(path) {
  fd_ = RegularFile::openForWriting(path, true, error_);
}

EventLog::~EventLog() {
  if (fd_ >= 0) ::close(fd_);
}

void EventLog::write(const std::string& kind, const nlohmann::json& fields) {
  if (!ok()) return;
  nlohmann::json line = {{"kind", kind}, {"fields", fields}, {"time", FrameClock::main().now()}};
  // Replacement keeps a stray byte of a text from making the whole line throw.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  size_t done = 0;
  // One call may take only part of the line, so the loop goes on from done; a call interrupted by
  // a signal is repeated.
  while (done < text.size()) {
    ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      // A return of 0 sets no errno, so a full disk is named instead.
      error_ = std::string("can not be written (") + std::strerror(n < 0 ? errno : ENOSPC) + ")";
      errorLine("the analytics log " + excerpt(path_, PATH_EXCERPT) + " " + error_ +
                "; no more events are recorded");
      return;
    }
    done += static_cast<size_t>(n);
  }
}
